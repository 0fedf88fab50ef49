/*
 * A QTreeView that hands keys, Tab, editor opening and closing, and side-part refreshes to the
 * GridContext it was given. It paints group rows itself, across the whole viewport. A single click
 * on the already current, selected cell starts a one-shot timer, and the cell's editor opens only
 * if no double click or key press cancels it within the double-click interval. With the header
 * hidden, the right edges of columns can be dragged inside the viewport to resize them. An editor
 * holding refused text stays open unless finishEditing closes it with dropping_ set.
 */
#include "grid/ui/GridView.h"

#include "grid/ItemRoles.h"
#include "base/Format.h"
#include "grid/ui/GridColumn.h"
#include "grid/ui/GridContext.h"
#include "grid/ui/GridSettings.h"
#include "grid/ui/GridDelegate.h"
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
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace datagrid {

GridView::GridView(QWidget* parent, GridContext& grid) : QTreeView(parent), grid_(&grid)
{
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setIndentation(16);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The current row is shown by the row indicator and the selection, not by a focus frame.
    setAllColumnsShowFocus(false);
    setFrameShape(QFrame::NoFrame);
    setExpandsOnDoubleClick(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    // The timer is a child of the view, so the view deletes it; being single-shot, one armed click
    // opens at most one editor.
    clickEdit_ = new QTimer(this);
    clickEdit_->setSingleShot(true);
    connect(clickEdit_, &QTimer::timeout, this, &GridView::openClickedEditor);
}

// Opens the editor only if the clicked cell is still current and no editor was opened in the
// meantime, for example by a typed key; clicked_ is cleared either way.
void GridView::openClickedEditor()
{
    if (clicked_.isValid() && clicked_ == currentIndex() && !isEditing())
        edit(QModelIndex(clicked_));
    clicked_ = QPersistentModelIndex();
}

bool GridView::isEditing() const
{
    return state() == EditingState;
}

// Only group rows are painted here; they fill from x 0 to the viewport width, ignoring columns.
// For example, a 22 px row with a 1 px separator gets a 21 px fill, and the separator band starts
// at row.bottom()+1, which is y+21.
void GridView::drawRow(QPainter* p, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const
{
    if (kindOf(index) != RowKind::Group) {
        QTreeView::drawRow(p, option, index);
        return;
    }
    const int sep = grid_->settings().separatorWidth;
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height() - sep);
    const bool selected =
        selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    p->fillRect(row, selected ? palette().color(QPalette::Highlight) : kGroupBackground);
    if (sep > 0)
        p->fillRect(QRect(row.x(), row.bottom() + 1, row.width(), sep),
                    grid_->settings().separatorColor);
    const QColor ink = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    drawTriangle(p, QRect(row.x(), row.y(), kGroupArrowWidth, row.height()), isExpanded(index),
                 ink);
    // save() and restore() bracket the font and pen changes, so later rows are painted with the
    // painter's previous state.
    QFont bold = font();
    bold.setBold(true);
    p->save();
    p->setFont(bold);
    p->setPen(ink);
    // The caption starts after the arrow strip plus 2 px, keeps 4 px clear on the right, and is
    // elided to fit that width.
    const QRect text = row.adjusted(kGroupArrowWidth + 2, 0, -4, 0);
    p->drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    // When the settings give no valid grid colour, the palette's Mid colour is used for the bottom
    // line.
    p->setPen(grid_->settings().gridColor.isValid() ? grid_->settings().gridColor
                                                    : palette().color(QPalette::Mid));
    p->drawLine(row.bottomLeft(), row.bottomRight());
    p->restore();
}

// Answers true when no editor is open or none is found. Otherwise the text is committed first when
// keep is set, and if the delegate marks it refused the editor stays open and false is returned.
// dropping_ lets closeEditor pass its refusal check, so keep=false can discard even refused text.
bool GridView::finishEditing(bool keep)
{
    if (!isEditing())
        return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    if (keep) {
        commitData(editor);
        if (GridDelegate::isRefused(editor))
            return false;
    }
    dropping_ = true;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    dropping_ = false;
    return true;
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    // A key press cancels any pending click-to-edit, so the timer cannot open a second editor
    // after the key has already opened one.
    clickEdit_->stop();
    clicked_ = QPersistentModelIndex();
    if (!grid_->handleKey(e))
        QTreeView::keyPressEvent(e);
}

// The grid gets the first say on Tab and Shift+Tab; only when it declines does focus move to
// another widget.
bool GridView::focusNextPrevChild(bool next)
{
    if (grid_->tabKey(next))
        return true;
    return QTreeView::focusNextPrevChild(next);
}

// Left empty so the view's built-in type-ahead search never moves the current row.
void GridView::keyboardSearch(const QString&)
{
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The grid is told only on the change from not editing to editing, so an edit() call on an
    // already open editor does not notify it twice.
    const bool wasEditing = isEditing();
    if (!QTreeView::edit(index, trigger, event))
        return false;
    if (!wasEditing && isEditing())
        grid_->editorOpened(index);
    return true;
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // Only horizontal moves on data rows, when cells can hold the focus, are handled here. They
    // walk the header's visual order, skipping hidden sections, and stay put at the last visible
    // column instead of wrapping. Example: visual order is logical 3, 0, 2, with 0 hidden, and
    // column 3 is current; MoveRight checks 0 (hidden), then returns column 2.
    if (!grid_->settings().rowSelectOnly && current.isValid() &&
        (action == MoveLeft || action == MoveRight || action == MoveNext ||
         action == MovePrevious) &&
        kindOf(current) == RowKind::Data) {
        const int step = action == MoveLeft || action == MovePrevious ? -1 : 1;
        QHeaderView* h = header();
        for (int v = h->visualIndex(current.column()) + step; v >= 0 && v < h->count(); v += step) {
            const int logical = h->logicalIndex(v);
            if (!h->isSectionHidden(logical))
                return current.siblingAtColumn(logical);
        }
        return current;
    }
    return QTreeView::moveCursor(action, modifiers);
}

void GridView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // With no header to drag, a left press within kResizeGrip of a column's right edge starts a
    // resize. resizeStart_ is x minus the current width, so the width tracks the pointer: width
    // 100 pressed at x=250 gives 150, and moving to x=270 gives width 120.
    if (e->button() == Qt::LeftButton && header()->isHidden()) {
        const int edge = columnEdgeAt(pos.x());
        if (edge >= 0) {
            resizing_ = edge;
            resizeStart_ = pos.x() - header()->sectionSize(edge);
            return;
        }
    }
    const QModelIndex index = indexAt(pos);
    clickEdit_->stop();
    // This is recorded before QTreeView handles the press, because the base press may change the
    // current index.
    pressOnCurrent_ = e->button() == Qt::LeftButton && index.isValid() && index == currentIndex() &&
                      selectionModel()->isSelected(index);
    // A click in the arrow strip of a group row toggles the group's column-0 index and skips the
    // default handling, so the selection does not move.
    if (e->button() == Qt::LeftButton && index.isValid() && kindOf(index) == RowKind::Group &&
        pos.x() < kGroupArrowWidth) {
        const QModelIndex group = index.siblingAtColumn(0);
        setExpanded(group, !isExpanded(group));
        return;
    }
    QTreeView::mousePressEvent(e);
}

void GridView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (resizing_ >= 0) {
        // While a column is being resized, the width never drops below 8 px and the view gets no
        // move events.
        header()->resizeSection(resizing_, std::max(8, pos.x() - resizeStart_));
        return;
    }
    // The resize cursor is only offered when no button is held, so a drag-select does not flicker
    // it.
    if (header()->isHidden() && !(e->buttons() & Qt::LeftButton))
        viewport()->setCursor(columnEdgeAt(pos.x()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
    QTreeView::mouseMoveEvent(e);
}

void GridView::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing the button ends a column resize and swallows the release.
    if (resizing_ >= 0) {
        resizing_ = -1;
        return;
    }
    QTreeView::mouseReleaseEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    // The timer is armed only when press and release both land on the current, selected cell, the
    // view allows the DoubleClicked edit trigger, and no editor is open.
    if (pressOnCurrent_ && e->button() == Qt::LeftButton && index == currentIndex() &&
        (editTriggers() & DoubleClicked) && !isEditing()) {
        clicked_ = index;
        clickEdit_->start(QApplication::doubleClickInterval());
    }
    pressOnCurrent_ = false;
}

void GridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click cancels the pending single-click edit; the base handler then opens the editor
    // through the DoubleClicked trigger.
    clickEdit_->stop();
    clicked_ = QPersistentModelIndex();
    QTreeView::mouseDoubleClickEvent(e);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Leaving or abandoning one cell neither posts nor cancels the whole row: the row is
    // posted when the record set moves and cancelled by Esc outside an editor.
    // A refused text stays in its open editor, as the panel's boxes keep theirs, until the user
    // mends it, presses Esc or cancels the row.
    if (!dropping_ && hint != QAbstractItemDelegate::RevertModelCache &&
        GridDelegate::isRefused(editor))
        return;
    // Turning both cache hints into NoHint keeps QAbstractItemView::closeEditor from calling
    // submit() or revert() on the model.
    if (hint == QAbstractItemDelegate::SubmitModelCache ||
        hint == QAbstractItemDelegate::RevertModelCache)
        hint = QAbstractItemDelegate::NoHint;
    QTreeView::closeEditor(editor, hint);
    // The grid hears of the close only once no editor remains open.
    if (!isEditing())
        grid_->editorClosed();
}

void GridView::paintEvent(QPaintEvent* e)
{
    QTreeView::paintEvent(e);
    // The side parts are refreshed after every repaint and every scroll of the view, so they stay
    // in line with its rows.
    grid_->refreshSideParts();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    grid_->refreshSideParts();
}

// Walks sections in visual order, skipping hidden ones, and returns the logical index of the first
// one whose right edge in viewport coordinates lies within kResizeGrip of x; if two edges are that
// close, the leftmost wins. Returns -1 when there is none.
int GridView::columnEdgeAt(int x) const
{
    QHeaderView* h = header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        const int right = h->sectionViewportPosition(logical) + h->sectionSize(logical);
        if (std::abs(x - right) <= kResizeGrip)
            return logical;
    }
    return -1;
}

}  // namespace datagrid
