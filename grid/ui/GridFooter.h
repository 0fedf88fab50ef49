#pragma once
#include <QWidget>

class DataGrid;

namespace datagrid {

// The view's footer: one cell under each column, with the column's sum when it has one.
class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid);

    void updateHeight();

protected:
    void paintEvent(QPaintEvent*) override;

    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    DataGrid* grid_;
};

}  // namespace datagrid
