#pragma once
#include "accounts/import/ImportSession.h"

#include <QDialog>

#include <memory>

class Accounts;
class DataModule;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class ReviewFilter;

// "Importar extrato": a bank file read, its account found or chosen, and the one review screen
// ("Conferência") where every line shows what the import proposes (settle a bill, a new entry, a
// fee, a transfer, already imported, ignored) with its confidence and the reasons in words. The
// keyboard does it all: Enter accepts the proposal and goes to the next row that needs
// attention, Space ticks, 1 to 3 choose another possibility, N a new entry, I ignores, Ctrl+Enter
// applies. "Aplicar" writes everything at once (ImportApply) or nothing.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(DataModule& dm, Accounts& accounts, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Reads the file and brings the dialog to its first step; answers false, the reason already
    // told, when there is nothing to review.
    bool openFile(const QString& path);

    // Asks for a file ("Importar extrato…") and runs the dialog on it; answers whether the
    // import was applied.
    static bool chooseAndRun(DataModule& dm, Accounts& accounts, QWidget* parent = nullptr);
    // Runs the dialog on a file (a file dropped on the main window).
    static bool run(DataModule& dm, Accounts& accounts, const QString& path,
                    QWidget* parent = nullptr);
    // The files a drop may bring: .ofx, .ofc, .qfx, .csv, .txt.
    static bool importable(const QString& path);

    // The verbs of the screen's buttons and keys.
    void btnContinuarClick();
    void btnAplicarClick();
    void acceptCurrent();
    void toggleCurrent();
    void chooseAlternative(int number);
    void newEntry();
    void ignoreCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFilePage();
    void buildAccountPage();
    void buildReviewPage();
    bool readAgain();
    void showFileStep();
    bool goToAccount();
    bool goToReview(int account);
    void showGroup(int group);
    void refresh();
    void showCurrent();
    int currentRow() const;
    void selectRow(int sourceRow);

    DataModule& dm_;
    Accounts& accounts_;
    ImportSession session_;
    QString path_;
    StatementFile::Options options_;
    std::unique_ptr<ReviewFilter> filter_;

    QStackedWidget* pages;
    // Arquivo
    QLabel* lblArquivo;
    QWidget* pnlPerguntas;
    QList<QComboBox*> questionBoxes_;
    QPushButton* btnContinuar;
    // Conta
    QLabel* lblConta;
    QComboBox* cbConta;
    QPushButton* btnConta;
    // Conferência
    QLabel* lblTitulo;
    QLabel* lblPeriodo;
    QButtonGroup* filters_;
    QList<QToolButton*> filterButtons_;
    QComboBox* cbCodificacao;
    QTableView* grdLinhas;
    QLabel* lblPorQue;
    QLabel* lblOutras;
    QComboBox* cbFornecedor;
    QLabel* lblAtalhos;
    QLabel* lblResumo;
    QPushButton* btnAplicar;
    QPushButton* btnCancelar;
};
