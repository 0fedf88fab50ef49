#pragma once
#include <QObject>

class Accounts;
class DataGrid;
class LinkLabel;
class QLabel;
class QWidget;
class RecordNavigator;
class TfrmPrincipalTesourim;

// The "Banco" page: the editable list of bank accounts and cash boxes, and under it the read-only
// statement of the current account with its sums, to compare with the bank's statement; links
// to the transfer and fee dialogs.
class BankPage : public QObject {
    Q_OBJECT
public:
    BankPage(TfrmPrincipalTesourim& w, Accounts& accounts);

    // "Transferencia entre Bancos" and "Nova Tarifa".
    void cxLabel9Click();
    void cxLabel11Click();
    // Fits the statement's columns to its rows; runs whenever the statement is read again.
    void fitStatement();

    RecordNavigator* DBNavigator4;
    QLabel* title;
    LinkLabel* cxLabel10;
    DataGrid* cxGrid3;
    QWidget* pnlAviso;
    QLabel* lblAviso;
    LinkLabel* cxLabel9;
    LinkLabel* cxLabel11;
    DataGrid* cxGrid1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildAccountsGrid();
    void fitAccountsHeight();
    void buildStatementGrid();

    TfrmPrincipalTesourim& w_;
    Accounts& accounts_;
};
