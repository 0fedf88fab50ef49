#pragma once
#include <QWidget>

class Accounts;
class DataGrid;
class DataModule;
class LinkLabel;
class PageHeading;
class QLabel;
class RecordNavigator;

// The "Banco" page: the editable list of bank accounts and cash boxes, and under it the read-only
// statement of the current account with its sums, to compare with the bank's statement; links
// to the transfer and fee dialogs.
class BankPage : public QWidget {
    Q_OBJECT
public:
    BankPage(DataModule& dm, Accounts& accounts, QWidget* parent = nullptr);

    // "Transferencia entre Bancos" and "Nova Tarifa".
    void cxLabel9Click();
    void cxLabel11Click();
    // "Importar extrato": a bank file read and reviewed.
    void importStatementClick();
    // Fits the statement's columns to its rows; runs whenever the statement is read again.
    void fitStatement();
    // The navigator's captions and look (`TraduzirNavegador`).
    void translateNavigator();

    // The page's two reports: the statement of the selected account and the list of accounts.
    enum class Report { None, Statement, Accounts };
    // Offers the two reports under the "Imprimir" link; None when the user chose neither.
    Report chooseReport();
    // The grids the two reports print.
    DataGrid* statementGrid() const { return cxGrid1; }
    DataGrid* accountsGrid() const { return cxGrid3; }

signals:
    void printRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageHeading* heading_;
    RecordNavigator* DBNavigator4;
    DataGrid* cxGrid3;
    QWidget* pnlAviso;
    QLabel* lblAviso;
    LinkLabel* cxLabel9;
    LinkLabel* cxLabel11;
    LinkLabel* lnkImportar;
    DataGrid* cxGrid1;

    void buildAccountsGrid();
    void fitAccountsHeight();
    void buildStatementGrid();

    DataModule& dm_;
    Accounts& accounts_;
};
