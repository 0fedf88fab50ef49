#pragma once
#include <QWidget>

class DataGrid;
class DataModule;
class LinkLabel;
class QLabel;
class RecordNavigator;

// The "Fornecedor/Cliente" page: suppliers and customers in one editable list, in name order.
class CounterpartyPage : public QWidget {
    Q_OBJECT
public:
    explicit CounterpartyPage(DataModule& dm, QWidget* parent = nullptr);

    RecordNavigator* DBNavigator2;
    QLabel* title;
    LinkLabel* cxLabel7;
    DataGrid* cxGrid2;

signals:
    void printRequested();

private:
    DataModule& dm_;
};
