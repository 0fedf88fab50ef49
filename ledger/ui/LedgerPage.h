#pragma once
#include <QObject>

class DataGrid;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class Ledger;
class LinkLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;
class RecordNavigator;
class TfrmPrincipalTesourim;

// The "Mensal" page: the entries of the selected month in a grid grouped by type, the entry
// editor panel, the navigator and the month's balance summary; and the header's filters, month
// steps, grouping switch and bulk settlement.
class LedgerPage : public QObject {
    Q_OBJECT
public:
    LedgerPage(TfrmPrincipalTesourim& w, Ledger& ledger);

    void cxButton3Click();
    void CheckBox1Click();
    // The ledger view after each reload: every group expanded, the columns fitted.
    void afterReload();

    RecordNavigator* DBNavigator1;
    LinkLabel* cxLabel3;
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

private:
    void buildGrid();
    void buildEditor();
    void connectHeader();
    void showMonth();
    void showBalance();

    TfrmPrincipalTesourim& w_;
    Ledger& ledger_;
};
