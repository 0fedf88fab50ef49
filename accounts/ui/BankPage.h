#pragma once
#include <QWidget>

class Accounts;
class DataGrid;
class DataModule;
class LinkLabel;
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

signals:
    void printRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildAccountsGrid();
    void fitAccountsHeight();
    void buildStatementGrid();

    DataModule& dm_;
    Accounts& accounts_;
};
