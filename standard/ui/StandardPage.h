#pragma once
#include <QWidget>

class DataGrid;
class DataModule;
class Ledger;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;
class StandardEntries;

// The "Lançamento Padrão" page: the standard entries with their instalment plans in an editable
// grid, the navigator, and the hidden month boxes the new-month replication reads. The header
// link "Novo Mês" and the hidden button "Replicar Mes" both run the replication.
class StandardPage : public QWidget {
    Q_OBJECT
public:
    StandardPage(DataModule& dm, Ledger& ledger, StandardEntries& standard,
                 QWidget* parent = nullptr);

    // Replicates every standard entry into the selected month, after the user confirms.
    void BitBtn3Click();
    // Fits every column of the grid to its content.
    void fitColumns();
    // The navigator's captions and look (`TraduzirNavegador`).
    void translateNavigator();
    // The grid the standard entries' report prints.
    DataGrid* grid() const { return cxGrid4; }

signals:
    void printRequested();

private:
    RecordNavigator* DBNavigator3;
    QLabel* lblMes;
    QLabel* lblBarra;
    QPushButton* BitBtn3;
    QLineEdit* edtMes;
    QLineEdit* etdAno;
    DataGrid* cxGrid4;

    void buildGrid();
    void showMonth();

    DataModule& dm_;
    Ledger& ledger_;
    StandardEntries& standard_;
};
