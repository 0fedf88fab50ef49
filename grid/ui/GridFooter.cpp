/*
 * Paints the footer strip under the view and offers a menu to sum a column. Every cell's place and
 * width are read from the grid's header at paint time, so the footer lines up with the columns as
 * they scroll, resize or move. Texts come from the grid's footerText, and the menu edits the
 * footer's summary list through getSummaries and setSummaries on the grid.
 */
#include "grid/ui/GridFooter.h"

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

GridFooter::GridFooter(QWidget* parent, GridContext& grid) : QWidget(parent), grid_(&grid)
{
    updateHeight();
}

void GridFooter::updateHeight()
{
    // Two pixels above and below the row, matching the cells painted at y 2 with height minus 4.
    setFixedHeight(grid_->settings().rowHeight + 4);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    QHeaderView* h = grid_->header();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    // Walked in visual order so moved columns paint where they are shown; hidden and off-screen
    // sections are skipped.
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical))
            continue;
        const QRect cell(h->sectionViewportPosition(logical), 2, h->sectionSize(logical),
                         height() - 4);
        if (cell.right() < 0 || cell.left() > width())
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(1, 0, -2, -1));
        const QString text = grid_->footerText(logical);
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::ButtonText));
        // Elided on the left so the last digits stay visible; the width minus 10 matches the 4 and
        // 6 pixel insets, e.g. an 80-pixel section leaves 70.
        p.drawText(cell.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideLeft, cell.width() - 10));
    }
}

void GridFooter::contextMenuEvent(QContextMenuEvent* e)
{
    QHeaderView* h = grid_->header();
    // A click right of the last section gives -1 and no menu.
    const int logical = h->logicalIndexAt(e->pos().x());
    if (logical < 0)
        return;
    const QString field = grid_->fieldOfModelColumn(logical);
    QStringList sums = grid_->summaries(GridContext::Placement::Footer);
    QMenu menu(this);
    QAction* sum = menu.addAction(QStringLiteral("Soma"));
    sum->setCheckable(true);
    sum->setChecked(sums.contains(field));
    QAction* none = menu.addAction(QStringLiteral("Nenhum"));
    none->setCheckable(true);
    none->setChecked(!sums.contains(field));
    QAction* chosen = menu.exec(e->globalPos());
    // Choosing the sum when already summed, or closing the menu without a choice, changes nothing.
    if (chosen == sum && !sums.contains(field))
        sums << field;
    else if (chosen == none)
        sums.removeAll(field);
    else
        return;
    grid_->setSummaries(GridContext::Placement::Footer, sums);
}

}  // namespace datagrid
