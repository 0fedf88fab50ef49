#pragma once
#include "base/ui/PageControl.h"
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QDate;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class BankPage;
class ChartsPage;
class ConfigurationPage;
class ComponentPrinter;
class CounterpartyPage;
class ForecastPage;
class OnlinePage;
class Core;
class HeaderPanel;
class LedgerPage;
class StandardPage;
class ContasAVencer;
class ReminderBanner;
class ReminderService;

// 1 lets a close request end the program; 0 turns it into hiding the main window.
extern int FecharPermitido;

// The main window: the header panel with the month selector and quick links, the pages, the main
// menu and the tray icon, over the program's core, which outlives it. It builds the pages from
// the core and connects the header's requests to them.
class Reconnection;
class SelectedMonth;
class TfrmPrincipalTesourim : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmPrincipalTesourim(Core& core, QWidget* parent = nullptr);
    ~TfrmPrincipalTesourim() override;

    // The initialisation, run at creation and again after a backup or a restore. Answers false
    // when the database could not be opened: the program must end.
    bool FormCreate();
    // True when the last initialisation was stopped by an error (a refused bootstrap statement).
    bool initialisationStopped() const { return stopped_; }

    Core& core() { return core_; }
    HeaderPanel* header() const { return Panel4; }
    LedgerPage* ledgerPage() const { return ledgerPage_; }
    StandardPage* standardPage() const { return standardPage_; }
    BankPage* bankPage() const { return bankPage_; }
    CounterpartyPage* counterpartyPage() const { return counterpartyPage_; }
    ChartsPage* chartsPage() const { return chartsPage_; }
    ForecastPage* forecastPage() const { return forecastPage_; }
    ConfigurationPage* configurationPage() const { return configurationPage_; }
    OnlinePage* onlinePage() const { return onlinePage_; }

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
    // "Desfazer …" (Ctrl+Z where no editor takes it): takes back the newest mass change or
    // delete.
    void Desfazer1Click();
    // The caption "Desfazer …" names the action it would take back now.
    QString undoCaption() const;
    // "Importar extrato…" (Ctrl+I) and a bank file dropped on the window: the import's dialog on
    // the file (asked for when `path` is empty).
    void importStatement(const QString& path);
    void FazerBackup1Click();
    void RestaurarBackup1Click() { FazerBackup1Click(); }
    void Dicas1Click();
    void SobreTesourim1Click();
    // Shows an address: a page shipped with the program on the "On-line" page, any other in the
    // system's web browser.
    void showAddress(const QUrl& address);
    void cxLabel5Click();
    // "Imprimir" of each page: the page's report link becomes the current one, then its preview
    // opens. The bank page's link offers its two reports: the statement of the selected account
    // and the list of accounts.
    void cxLabel3Click();
    void cxLabel7Click();
    void cxLabel8Click();
    void cxLabel10Click();
    // The file the ledger's export writes to: the save dialog unless replaced; empty cancels.
    std::function<QString()> chooseExportFile;
    // Shows the login window instead of the main window when the password gate is on.
    std::function<bool()> passwordGateOn;
    std::function<void()> showLoginWindow;

    // --- reminders of bills due ----------------------------------------------------------------
    // Wires `service` to the tray icon (its badge, tooltip and the items "Contas a vencer…" and
    // "Silenciar avisos até amanhã"), the "Arquivo" menu, the banner, the list of bills and the
    // notification's buttons, and tells it of every committed entry. It must outlive the window.
    void setReminders(ReminderService& service);
    // Starts the reminders on the database open now, once the start-up has ended and again after
    // a backup or a restore; stopReminders lets go of the database first.
    void startReminders();
    void stopReminders();
    // "Contas a vencer…" of the tray and the "Arquivo" menu, the banner's "Ver contas" and a
    // notification's "Abrir" naming no bill: the list of bills, through the password gate.
    void ContasAVencer1Click();
    // A notification's "Abrir" and the list's "Abrir no mês" and "Quitar…": the main window on the
    // month of `due` with the entry current (ready to settle with `settle`), through the gate.
    void openEntry(int entry, const QDate& due, bool settle = false);
    void SilenciarAvisos1Click();

signals:
    // Emitted when the program is to end (after pending work is committed by the caller).
    void endRequested();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    PageControl* cxpagecontrol2;
    ComponentPrinter* dxComponentPrinter2 = nullptr;
    QMenu* PopupMenu1;
    QAction* FinalisarMenu1;  // only on desktops without a notification area

    void buildPages();
    void buildMenus();
    void buildTray();
    void connectPages();
    void buildReportLinks();
    void printLink(const char* name);
    void endProgram();

    Core& core_;
    HeaderPanel* Panel4;
    LedgerPage* ledgerPage_;
    BankPage* bankPage_;
    CounterpartyPage* counterpartyPage_;
    StandardPage* standardPage_;
    ChartsPage* chartsPage_;
    ForecastPage* forecastPage_;
    ConfigurationPage* configurationPage_;
    OnlinePage* onlinePage_;

    QAction* Desfazer1;
    QAction* ImportarExtrato1;  // "Importar extrato…"
    QAction* FazerBackup1;
    QAction* RestaurarBackup1;
    QAction* Sair1;
    QAction* FinalisarSeparador1;
    QAction* Gelo1;
    QAction* Fogo1;
    QAction* Tecnologico1;
    QAction* GuiaTesourim1;
    QAction* Dicas1;
    QAction* SobreTesourim1;

    QSystemTrayIcon* TrayIcon1;
    QAction* AbrirSistema1;
    QAction* FecharSistema1;
    QAction* FinalisarSistema1;

    void placePageListButton();
    // The initialisation on `month`: the current one at creation, the one the user was on when
    // connecting again.
    bool initialise(const SelectedMonth& month);

    std::unique_ptr<QObject> marker_;  // held while the window exists
    std::unique_ptr<Reconnection> reconnection_;
    bool stopped_ = false;
    bool ending_ = false;

    // Through the password gate when it is on: answers whether the main window may be used.
    bool passGate();
    QPointer<ReminderService> reminders_;
    ReminderBanner* reminderBanner_;
    ContasAVencer* contasAVencer_ = nullptr;
    QAction* ContasAVencer1 = nullptr;      // tray
    QAction* SilenciarAvisos1 = nullptr;    // tray
    QAction* ContasAVencerMenu1 = nullptr;  // "Arquivo"
};
