/*
 * Column header that lets a section be dragged down or up out of it to the group-by area, and
 * takes back the group-by area's box to end grouping. A left press remembers the section and
 * point; moving more than 4 pixels beyond the header's top or bottom while the group area is shown
 * ends the header's own press with a made-up release and starts a QDrag carrying the column. A
 * drop carrying the group mime type clears the grid's group column; any other drag and drop goes
 * to QHeaderView.
 */
#include "grid/ui/GridHeader.h"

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

GridHeader::GridHeader(QWidget* parent, GridContext& grid)
    : QHeaderView(Qt::Horizontal, parent), grid_(&grid)
{
    setSectionsMovable(true);
    setStretchLastSection(false);
    // The header only requests a context menu; it builds none itself.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);
    setHighlightSections(false);
}

int GridHeader::contentsWidth(int logical) const
{
    return sectionSizeFromContents(logical).width();
}

QMimeData* GridHeader::mimeFor(int logical)
{
    // The logical index travels as decimal text, e.g. 3 as "3"; the QDrag that receives it takes
    // ownership.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kColumnMimeType), QByteArray::number(logical));
    return mime;
}

void GridHeader::mousePressEvent(QMouseEvent* e)
{
    // A press of any other button records -1, so no drag can start from it.
    pressed_ = e->button() == Qt::LeftButton ? logicalIndexAt(e->position().toPoint()) : -1;
    pressPos_ = e->position().toPoint();
    QHeaderView::mousePressEvent(e);
}

void GridHeader::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // Example: with a header 24 high, y 29 is past 28 and starts the drag, while y 27 stays a
    // normal move.
    if (pressed_ >= 0 && (e->buttons() & Qt::LeftButton) && grid_->settings().groupAreaVisible &&
        (pos.y() < -4 || pos.y() > height() + 4)) {
        const int section = pressed_;
        // Reset first, so moves after the drag cannot start a second one.
        pressed_ = -1;
        // End the header's own press (a section move) before the drag takes over.
        QMouseEvent release(QEvent::MouseButtonRelease, pressPos_, e->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        auto* drag = new QDrag(this);
        drag->setMimeData(mimeFor(section));
        // Blocks until the drop or cancel.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(e);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* e)
{
    pressed_ = -1;
    QHeaderView::mouseReleaseEvent(e);
}

void GridHeader::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasFormat(QString::fromLatin1(kGroupMimeType)))
        e->acceptProposedAction();
    else
        QHeaderView::dragEnterEvent(e);
}

void GridHeader::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasFormat(QString::fromLatin1(kGroupMimeType)))
        e->acceptProposedAction();
    else
        QHeaderView::dragMoveEvent(e);
}

void GridHeader::dropEvent(QDropEvent* e)
{
    if (e->mimeData()->hasFormat(QString::fromLatin1(kGroupMimeType))) {
        e->acceptProposedAction();
        // An empty field ends the grouping.
        grid_->setGroupColumn(QString());
        return;
    }
    QHeaderView::dropEvent(e);
}

}  // namespace datagrid
