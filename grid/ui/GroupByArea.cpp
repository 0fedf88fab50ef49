/*
 * A strip above the view that accepts column drags (kColumnMimeType, the model column number as
 * text) and asks the grid to group by that column. When nothing is grouped it shows a hint.
 * Otherwise it shows a chip with the group column's caption, which can be dragged out carrying the
 * group field under kGroupMimeType. Grouping state is read from the grid's settings on every paint
 * and press, and the context menu routes ungroup, expand, collapse and hide back to the grid.
 */
#include "grid/ui/GroupByArea.h"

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

GroupByArea::GroupByArea(QWidget* parent, GridContext& grid) : QWidget(parent), grid_(&grid)
{
    setAcceptDrops(true);
    // chipRect derives the chip's height from this fixed height.
    setFixedHeight(34);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// The chip is the caption's text width plus 20 px, at 8 px from the left and 6 px from the top,
// and 12 px shorter than the strip. At height 34 with an 80 px caption that gives 100×22. When
// ungrouped the caption is empty, so the rect is 20 px wide.
QRect GroupByArea::chipRect() const
{
    const QString caption = grid_->settings().groupField.isEmpty() ? QString() : chipCaption();
    const int w = fontMetrics().horizontalAdvance(caption) + 20;
    return QRect(8, 6, w, height() - 12);
}

QString GroupByArea::chipCaption() const
{
    const int m = grid_->groupColumn();
    const QString c = grid_->captionOf(m);
    // A column without a caption shows the raw group field name instead.
    return c.isEmpty() ? grid_->settings().groupField : c;
}

void GroupByArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid).lighter(130));
    if (grid_->settings().groupField.isEmpty()) {
        p.setPen(palette().color(QPalette::Dark).darker(150));
        p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Arraste o cabeçalho de uma coluna aqui para agrupar por "
                                  "essa coluna"));
        return;
    }
    const QRect chip = chipRect();
    p.fillRect(chip, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(chip.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(chip, Qt::AlignCenter, chipCaption());
}

void GroupByArea::dragEnterEvent(QDragEnterEvent* e)
{
    // The move handler below repeats this test; without it the drop would not stay accepted while
    // the pointer moves over the strip.
    if (e->mimeData()->hasFormat(QString::fromLatin1(kColumnMimeType)))
        e->acceptProposedAction();
}

void GroupByArea::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasFormat(QString::fromLatin1(kColumnMimeType)))
        e->acceptProposedAction();
}

void GroupByArea::dropEvent(QDropEvent* e)
{
    const QByteArray data = e->mimeData()->data(QString::fromLatin1(kColumnMimeType));
    bool ok = false;
    // A payload that is not an integer is ignored, and the drop is left unaccepted.
    const int column = data.toInt(&ok);
    if (!ok)
        return;
    e->acceptProposedAction();
    grid_->groupByModelColumn(column);
}

void GroupByArea::mousePressEvent(QMouseEvent* e)
{
    // Only a left press on the chip while grouped can start a drag; the press position is kept in
    // every case.
    dragFrom_ = e->button() == Qt::LeftButton && !grid_->settings().groupField.isEmpty() &&
                chipRect().contains(e->position().toPoint());
    pressPos_ = e->position().toPoint();
}

void GroupByArea::mouseMoveEvent(QMouseEvent* e)
{
    // The drag begins once the pointer has moved the platform's start distance (manhattan length).
    // dragFrom_ is cleared first, so one press yields at most one drag.
    if (!dragFrom_ ||
        (e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragFrom_ = false;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The mime data is handed to the QDrag, which owns it; exec() blocks until the drop or cancel.
    mime->setData(QString::fromLatin1(kGroupMimeType), grid_->settings().groupField.toUtf8());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void GroupByArea::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    if (!grid_->settings().groupField.isEmpty()) {
        // Each action captures the grid pointer and calls back into the grid; the menu is local
        // and exec() runs it modally.
        menu.addAction(QStringLiteral("Desagrupar"), this,
                       [g = grid_] { g->setGroupColumn(QString()); });
        menu.addAction(QStringLiteral("Expandir todos"), this, [g = grid_] { g->expandAll(); });
        menu.addAction(QStringLiteral("Recolher todos"), this, [g = grid_] { g->collapseAll(); });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("Ocultar área de agrupamento"), this,
                   [g = grid_] { g->setGroupByAreaVisible(false); });
    menu.exec(e->globalPos());
}

}  // namespace datagrid
