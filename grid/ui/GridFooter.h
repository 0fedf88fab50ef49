#pragma once
#include <QWidget>

namespace datagrid {

class GridContext;

// The view's footer: one cell under each column, with the column's sum when it has one.
class GridFooter : public QWidget {
public:
    GridFooter(QWidget* parent, GridContext& grid);

    void updateHeight();

protected:
    void paintEvent(QPaintEvent*) override;

    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    GridContext* grid_;
};

}  // namespace datagrid
