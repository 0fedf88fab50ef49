#pragma once
#include <QObject>

class DataGrid;
class LinkLabel;
class QLabel;
class RecordNavigator;
class TfrmPrincipalTesourim;

// The "Fornecedor/Cliente" page: suppliers and customers in one editable list, in name order.
class CounterpartyPage : public QObject {
    Q_OBJECT
public:
    explicit CounterpartyPage(TfrmPrincipalTesourim& w);

    RecordNavigator* DBNavigator2;
    QLabel* title;
    LinkLabel* cxLabel7;
    DataGrid* cxGrid2;

private:
    TfrmPrincipalTesourim& w_;
};
