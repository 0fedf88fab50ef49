#pragma once
#include "storage/DataModule.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class QTabWidget;
class QToolButton;
class Accounts;
class BankPage;
class CounterpartyPage;
class Ledger;
class LedgerPage;
class LinkLabel;
class StandardEntries;
class StandardPage;

// 1 lets a close request end the program; 0 turns it into hiding the main window.
extern int FecharPermitido;

// The main window: owns the connection and the record sets for the whole run, carries the header
// panel with the month selector and quick links, the pages, the main menu and the tray icon.
// The pages' own contents are built by their subsystems over the controls and record sets
// exposed here.
class TfrmPrincipalTesourim : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipalTesourim(QWidget* parent = nullptr);
    ~TfrmPrincipalTesourim() override;

    // The initialisation, run at creation and again after a backup or a restore. Answers false
    // when the database could not be opened: the program must end.
    bool FormCreate();
    // True when the last initialisation was stopped by an error (a refused bootstrap statement).
    bool initialisationStopped() const { return stopped_; }

    DataModule& dados() { return *dados_; }
    Ledger& ledger() { return *ledger_; }
    StandardEntries& standardEntries() { return *standard_; }
    Accounts& accounts() { return *accounts_; }
    LedgerPage* ledgerPage() const { return ledgerPage_; }
    StandardPage* standardPage() const { return standardPage_; }
    BankPage* bankPage() const { return bankPage_; }
    CounterpartyPage* counterpartyPage() const { return counterpartyPage_; }

    // Steps of the initialisation that belong to the pages; each page sets its own.
    struct Initialisation {
        std::function<void()> selectCurrentMonth;   // the selected month := the current month
        std::function<void()> applyLedgerFilter;    // reload the ledger (opens IbLancamentos)
        std::function<void()> copyMonthLabel;       // lblMES2 := lblMES
        std::function<void()> fillBalanceSummary;   // the month's balance text
        std::function<void()> translateNavigators;  // captions of the four navigators
        std::function<void()> fitStandardGrid;      // best fit of the standard-entries grid
        std::function<void()> registerAutostart;    // start with the user's session
    } initialisation;

    // Whether the desktop has a notification area to hide the window in.
    bool hasNotificationArea() const;

    // --- the window's handlers ---------------------------------------------------------------
    void FormActivate();
    void FormDeactivate();
    void FormShow();
    void FormHide();
    void WMEndSession();
    void Sair1Click();
    void TrayIcon1Click();
    void AbrirSistema1Click() { TrayIcon1Click(); }
    void FecharSistema1Click();
    void FinalisarSistema1Click();
    // Shows the login window instead of the main window when the password gate is on.
    std::function<bool()> passwordGateOn;
    std::function<void()> showLoginWindow;

    // --- controls other parts reach directly -------------------------------------------------
    QWidget* Panel4;
    QCheckBox* cbPendentes;
    QCheckBox* ckEfetivados;
    QCheckBox* cbTudo;
    QCheckBox* CheckBox1;
    LinkLabel* cxLabel4;
    LinkLabel* cxLabel2;
    QToolButton* cxButton1;
    QLabel* lblMES;
    QToolButton* cxButton2;
    LinkLabel* cxLabel5;
    LinkLabel* cxLabel6;
    LinkLabel* cxLabel1;
    QGroupBox* rgpagar;
    QRadioButton* rgpagarTodos;
    QRadioButton* rgpagarPagar;
    QRadioButton* rgpagarReceber;
    QLabel* Image1;

    QTabWidget* cxpagecontrol2;
    QWidget* cxTabSheet9;
    QWidget* cxTabSheet1;
    QWidget* cxTabSheet11;
    QWidget* cxTabSheet10;
    QWidget* cxTabSheet4;
    QWidget* cxTabSheet7;
    QWidget* cxTabSheet711;
    QWidget* cxTabSheet18;  // never shown as a tab: carries the period pickers
    QDateEdit* dtINI;
    QDateEdit* dtfim;
    QPushButton* btnAplicar;

    QAction* FazerBackup1;
    QAction* RestaurarBackup1;
    QAction* Sair1;
    QAction* FinalisarSeparador1;
    QAction* FinalisarMenu1;  // only on desktops without a notification area
    QAction* Gelo1;
    QAction* Fogo1;
    QAction* Tecnologico1;
    QAction* Dicas1;
    QAction* SobreTesourim1;

    QSystemTrayIcon* TrayIcon1;
    QMenu* PopupMenu1;
    QAction* AbrirSistema1;
    QAction* FecharSistema1;
    QAction* FinalisarSistema1;

    // The server field of the configuration page: names the database when not blank.
    QLineEdit* edtServidor;

signals:
    // Emitted when the program is to end (after pending work is committed by the caller).
    void endRequested();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void buildHeader();
    void buildPages();
    void buildMenus();
    void buildTray();
    void endProgram();

    void buildSubsystems();

    std::unique_ptr<DataModule> dados_;
    std::unique_ptr<Ledger> ledger_;
    std::unique_ptr<StandardEntries> standard_;
    std::unique_ptr<Accounts> accounts_;
    LedgerPage* ledgerPage_ = nullptr;
    StandardPage* standardPage_ = nullptr;
    BankPage* bankPage_ = nullptr;
    CounterpartyPage* counterpartyPage_ = nullptr;
    std::unique_ptr<QObject> marker_;  // held while the window exists
    bool stopped_ = false;
    bool ending_ = false;
};
