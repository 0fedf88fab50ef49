/*
 * Small drawing helpers shared by the grid's parts: the row kind read from the grouping model's
 * role, a value as trimmed text, and the triangle marker.
 */
#include "grid/ui/GridLook.h"

#include <QPainter>
#include <QPainterPath>

namespace datagrid {

RowKind kindOf(const QModelIndex& index)
{
    // An index without the role gives toInt 0, the kind whose value is 0.
    return RowKind(index.data(GroupingModel::RowKindRole).toInt());
}

QString trimmedText(const QVariant& v)
{
    return v.toString().trimmed();
}

void drawTriangle(QPainter* p, const QRect& r, bool down, const QColor& color)
{
    QPainterPath path;
    const QPointF c = QRectF(r).center();
    // Both triangles centre on the rect: down is 8 wide and 5 high, right is 5 wide and 8 high.
    if (down) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x() + 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 3);
    } else {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 3, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    }
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, color);
    p->restore();
}

}  // namespace datagrid
