#pragma once
#include "grid/ui/GridContext.h"

#include <QHeaderView>
#include <QTreeView>
#include <QWidget>

namespace datagrid {

// The row indicator beside the view: marks the current row (browse, edit or insert) and lets the
// user drag a row's lower edge to change the height of every row.
class RowIndicator : public QWidget {
public:
    RowIndicator(QWidget* parent, GridContext& grid);

protected:
    QTreeView* view() const;

    // Visible rows as (top, height, is current) in this widget's coordinates.
    template <typename F>
    void forEachVisibleRow(F f) const
    {
        QTreeView* v = view();
        const int top =
            v->viewport()->mapTo(this->parentWidget(), QPoint(0, 0)).y() - this->pos().y();
        const int x = v->header()->sectionViewportPosition(grid_->firstVisibleColumn()) + 1;
        QModelIndex idx = v->indexAt(QPoint(std::max(x, 1), 1));
        const QModelIndex current = v->currentIndex();
        const int h = v->viewport()->height();
        int guard = 0;
        while (idx.isValid() && guard++ < 2000) {
            const QRect r = v->visualRect(idx);
            if (r.top() >= h)
                break;
            const bool isCurrent =
                current.isValid() && current.row() == idx.row() && current.parent() == idx.parent();
            f(top + r.top(), r.height(), isCurrent, idx);
            idx = v->indexBelow(idx);
        }
    }

    void paintEvent(QPaintEvent*) override;

    int edgeAt(int y, int* rowTop) const;

    void mousePressEvent(QMouseEvent* e) override;

    void mouseMoveEvent(QMouseEvent* e) override;

    void mouseReleaseEvent(QMouseEvent*) override;

private:
    GridContext* grid_;
    int resizingFrom_ = -1;
};

}  // namespace datagrid
