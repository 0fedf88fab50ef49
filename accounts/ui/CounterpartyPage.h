#pragma once
#include <QWidget>

class DataGrid;
class DataModule;
class RecordNavigator;

// The "Fornecedor/Cliente" page: suppliers and customers in one editable list, in name order.
class CounterpartyPage : public QWidget {
    Q_OBJECT
public:
    explicit CounterpartyPage(DataModule& dm, QWidget* parent = nullptr);

    // The navigator's captions and look (`TraduzirNavegador`).
    void translateNavigator();
    // The grid the counterparties' report prints.
    DataGrid* grid() const { return cxGrid2; }

signals:
    void printRequested();

private:
    RecordNavigator* DBNavigator2;
    DataGrid* cxGrid2;

    DataModule& dm_;
};
