/*
 * A narrow strip beside the view that marks the current data row by the grid's row state: an
 * asterisk for insert, a pencil stroke for edit, and a triangle otherwise. It draws a line under
 * each visible row. Rows come from forEachVisibleRow, which maps the view's rows into this
 * widget's coordinates. Dragging a row's lower edge sets one height for all rows through the grid;
 * resizingFrom_ holds the dragged row's top, or -1 when no drag is in progress.
 */
#include "grid/ui/RowIndicator.h"

#include "grid/ItemRoles.h"
#include "base/Format.h"
#include "grid/ui/GridColumn.h"
#include "grid/ui/GridContext.h"
#include "grid/ui/GridSettings.h"
#include "grid/ui/GridLook.h"
#include "grid/ui/LookupCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>

namespace datagrid {

RowIndicator::RowIndicator(QWidget* parent, GridContext& grid) : QWidget(parent), grid_(&grid)
{
    setFixedWidth(kIndicatorWidth);
    setMouseTracking(true);
}

void RowIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    QTreeView* v = view();
    // The viewport's top is mapped through the common parent, so the offset covers the header
    // above the rows. The clip keeps row marks out of that band.
    const int top = v->viewport()->mapTo(parentWidget(), QPoint(0, 0)).y() - pos().y();
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(width() - 1, 0, width() - 1, height());
    if (top > 0)
        p.drawLine(0, top - 1, width(), top - 1);
    p.setClipRect(QRect(0, top, width(), height() - top));
    const RowState state = grid_->currentRowState();
    forEachVisibleRow([&](int y, int h, bool isCurrent, const QModelIndex& idx) {
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, y + h - 1, width() - 2, y + h - 1);
        if (!isCurrent || kindOf(idx) != RowKind::Data)
            return;
        const QRect cell(0, y, width() - 1, h - 1);
        const QColor ink = palette().color(QPalette::ButtonText);
        if (state == RowState::Insert) {
            p.setPen(ink);
            p.drawText(cell, Qt::AlignCenter, QStringLiteral("*"));
        } else if (state == RowState::Edit) {
            // A small pencil: the row is being changed.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(ink, 2));
            const QPointF c = QRectF(cell).center();
            p.drawLine(QPointF(c.x() - 3, c.y() + 4), QPointF(c.x() + 3, c.y() - 4));
            p.restore();
        } else {
            drawTriangle(&p, cell, false, ink);
        }
    });
}

// Returns the bottom y of the first visible row whose lower edge lies within kResizeGrip of y,
// writing that row's top to rowTop; returns -1 and leaves rowTop untouched when none does.
int RowIndicator::edgeAt(int y, int* rowTop) const
{
    int found = -1;
    forEachVisibleRow([&](int top, int h, bool, const QModelIndex&) {
        if (found < 0 && std::abs(y - (top + h)) <= kResizeGrip) {
            found = top + h;
            *rowTop = top;
        }
    });
    return found;
}

void RowIndicator::mousePressEvent(QMouseEvent* e)
{
    int top = 0;
    if (e->button() == Qt::LeftButton && edgeAt(e->position().toPoint().y(), &top) >= 0) {
        resizingFrom_ = top;
        return;
    }
    resizingFrom_ = -1;
}

void RowIndicator::mouseMoveEvent(QMouseEvent* e)
{
    const int y = e->position().toPoint().y();
    if (resizingFrom_ >= 0) {
        // The new height is the pointer's y minus the row's top minus the separator width, never
        // below 12. Example: top 40, y 65, separator 1 gives 24.
        grid_->setRowHeight(std::max(12, y - resizingFrom_ - grid_->settings().separatorWidth));
        return;
    }
    int top = 0;
    setCursor(edgeAt(y, &top) >= 0 ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void RowIndicator::mouseReleaseEvent(QMouseEvent*)
{
    resizingFrom_ = -1;
}

QTreeView* RowIndicator::view() const
{
    return grid_->view();
}

}  // namespace datagrid
