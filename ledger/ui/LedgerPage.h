#pragma once
#include <QWidget>

class DataGrid;
class DataModule;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class Ledger;
class QDate;
class QDateEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class RecordNavigator;
class RecordSetModel;
struct LedgerFilter;

// The "Mensal" page: the entries of the selected month in a grid grouped by type, the entry
// editor panel, the navigator and the month's balance summary. It also carries the period
// pickers the ledger filters on, which are never shown.
class LedgerPage : public QWidget {
    Q_OBJECT
public:
    LedgerPage(DataModule& dm, Ledger& ledger, QWidget* parent = nullptr);

    void cxButton3Click();
    void btnAplicarClick();
    // The ledger view after each reload: every group expanded, the columns fitted.
    void afterReload();

    // What the header panel asks of the ledger.
    void applyFilter(const LedgerFilter& filter);
    void stepMonth(int months);
    void settleAll();
    void showGroupByArea(bool on);
    // The entry `code`, due on `due`, current in its month; with `settle`, the panel open and the
    // focus in its settled amount, for the user to settle it there.
    void showEntry(const QDate& due, int code, bool settle);

    // The navigator's captions and look (`TraduzirNavegador`).
    void translateNavigator();
    // The grid the ledger's report prints.
    DataGrid* grid() const { return cxGrid; }

signals:
    void printRequested();

protected:
    // The row of grid and panel is resized: the grid takes every pixel the panel leaves.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordNavigator* DBNavigator1;
    DataGrid* cxGrid;
    QWidget* pnlEdita;
    QPushButton* cxButton3;
    DbLookupCombo* tipoEdit;
    DbLookupCombo* fornecedorEdit;
    DbEdit* dataEdit;
    DbEdit* pagoEdit;
    DbEdit* recebidoEdit;
    DbEdit* liquidadoEdit;
    DbMemo* historicoEdit;
    QPlainTextEdit* memSaldo;
    QSplitter* splitter;
    QWidget* cxTabSheet18;
    QDateEdit* dtINI;
    QDateEdit* dtfim;
    QPushButton* btnAplicar;

    void fitPanel();

    void buildGrid();
    void buildEditor();
    void buildPeriod();
    void showMonth();
    void showBalance();

    DataModule& dm_;
    Ledger& ledger_;
    RecordSetModel* model_ = nullptr;
};
