/*
 * Builds a grid widget on a tree view over a GroupingModel that wraps the caller's source model,
 * with a header, a group-by area, a row indicator and a footer laid out around it. Columns are
 * declared by field name and found again among the model's columns on every reset, so captions,
 * widths, hidden state, grouping and sums follow fields rather than positions. The current row is
 * kept in step with the source's own selection model through a CurrentRowLink, and the view's
 * submit on row change is cut. Drags between the header and the group-by area carry a column
 * number or the grouped field under two private MIME types.
 */
#include "base/ui/DataGrid.h"

#include "base/CurrentRowLink.h"
#include "base/Format.h"
#include "base/ItemRoles.h"
#include "base/Prompter.h"
#include "base/ui/LookupCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

// The payload is the model column number as decimal text. The group-by area reads it back with
// toInt and ignores a drop whose payload does not parse.
const char* const DataGrid::kColumnMimeType = "application/x-tesourim-grid-column";
// The payload is the grouped field as UTF-8. The header only checks for this format and ends the
// grouping; it never reads the payload.
const char* const DataGrid::kGroupMimeType = "application/x-tesourim-grid-group";

namespace {

// Rows measured by a best fit: all of a short list, an even spread of a long one.
constexpr int kFitAllRows = 500;
// Above kFitAllRows rows, bestFitWidth measures this many rows spread evenly. With 3000 rows the
// step is 10, so it measures rows 0, 10, …, 2990 and then the last row.
constexpr int kFitSample = 300;
// Caps how many group sums are measured: with 1000 groups the step is 1000 / 200 = 5, so every
// fifth group is read.
constexpr int kFitGroups = 200;
constexpr int kIndicatorWidth = 14;
// Width of the arrow strip at the left of a group row. The arrow is drawn in this strip, and a
// left click inside it toggles the group in GridView::mousePressEvent.
constexpr int kGroupArrowWidth = 18;
// Pixels on either side of a row's lower edge or a column's right edge that count as grabbing that
// edge for a resize.
constexpr int kResizeGrip = 3;

const QColor kGroupBackground(0xE4, 0xE9, 0xF1);
const QColor kFooterBackground(0xF0, 0xF0, 0xF0);

using RowKind = GroupingModel::RowKind;

// Rows are told apart by the int that GroupingModel puts under RowKindRole: data, group or group
// footer.
RowKind kindOf(const QModelIndex& index)
{
    return RowKind(index.data(GroupingModel::RowKindRole).toInt());
}

// Check and image values are compared as trimmed text, so an int 1, the string "1" and "1 " all
// match each other.
QString trimmedText(const QVariant& v)
{
    return v.toString().trimmed();
}

// Points down for an open group, and right for a closed group or for the current row. The shape is
// about 8 by 5 pixels around the rect's centre, drawn antialiased between save and restore so the
// caller's painter hints survive.
void drawTriangle(QPainter* p, const QRect& r, bool down, const QColor& color)
{
    QPainterPath path;
    const QPointF c = QRectF(r).center();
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

}  // namespace

namespace datagrid {

// ---------------------------------------------------------------------------------------------
// Cells: colours, check boxes, pictures, grid lines and the in-place editors.

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // Paints one cell in layers. The separator band is cut off the bottom first, so nothing else
    // draws over it. Then the cell is drawn according to its row kind and column editor, then the
    // grid lines on the right and bottom edges, and last the focus frame.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const int sep = grid_->separatorWidth_;
        if (sep > 0) {
            // With a separator of 2 on a 22-pixel row, the band fills the bottom 2 pixels and
            // everything after it is drawn in the top 20.
            const QRect band(opt.rect.x(), opt.rect.bottom() - sep + 1, opt.rect.width(), sep);
            p->fillRect(band, grid_->separatorColor_);
            opt.rect.setHeight(opt.rect.height() - sep);
        }
        // Read before the state flags are cleared below. In row-select mode no single cell shows a
        // frame, only the row's selection.
        const bool focusCell = (opt.state & QStyle::State_HasFocus) && !grid_->rowSelectOnly_;
        // Rows are not lit under the mouse: a cell shows its own colours until it is selected.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);

        const RowKind kind = kindOf(index);
        DataGrid::Column* col = grid_->columnOfModel(index.column());
        // Group footer rows ignore column colours and the selection. They are always drawn bold on
        // the fixed footer grey.
        if (kind == RowKind::GroupFooter) {
            opt.backgroundBrush = kFooterBackground;
            opt.font.setBold(true);
            opt.state &= ~QStyle::State_Selected;
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        } else {
            QColor background, text;
            if (col) {
                background = col->background_;
                text = col->text_;
                // The hook receives the source row and may change both colours, starting from the
                // column's fixed ones. A colour left invalid keeps the style's own.
                if (col->hook_)
                    col->hook_(index.data(GroupingModel::SourceRowRole).toInt(), index.column(),
                               background, text);
            }
            if (background.isValid())
                opt.backgroundBrush = background;
            if (text.isValid())
                opt.palette.setColor(QPalette::Text, text);
            if (col && col->editor_ == DataGrid::Column::Editor::CheckBox)
                paintCheckBox(p, opt, style, index, *col);
            else if (col && col->editor_ == DataGrid::Column::Editor::ImageCombo)
                paintImage(p, opt, style, index, *col);
            else
                style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        }
        // The constructor makes this a light grey. setGridLines with an invalid colour turns both
        // lines off.
        if (grid_->gridColor_.isValid()) {
            p->save();
            p->setPen(grid_->gridColor_);
            p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
            p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
            p->restore();
        }
        // Only data rows get the cell frame. It is drawn darker than the highlight so it still
        // shows on a selected row.
        if (focusCell && kind == RowKind::Data) {
            p->save();
            p->setPen(QPen(opt.palette.color(QPalette::Highlight).darker(130), 1));
            p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
    }

    // Every row asks for the same height, rowHeight_ plus the separator. The view's uniform row
    // heights rely on this, and setRowHeight and setRowSeparator emit sizeHintChanged so the view
    // asks again.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(40, grid_->rowHeight_ + grid_->separatorWidth_);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // Read-only grids, group rows and footer rows get no editor at all. A check box column is
        // toggled in editorEvent instead of through an editor.
        if (grid_->readOnly_ || kindOf(index) != RowKind::Data)
            return nullptr;
        DataGrid::Column* col = grid_->columnOfModel(index.column());
        if (col && col->editor_ == DataGrid::Column::Editor::CheckBox)
            return nullptr;
        if (col && col->editor_ == DataGrid::Column::Editor::ImageCombo) {
            auto* combo = new QComboBox(parent);
            for (const auto& item : std::as_const(col->images_))
                combo->addItem(item.icon, item.description, item.value);
            commitOnChoice(combo);
            return combo;
        }
        // A column whose header data carries a LookupList model is edited by picking a row of that
        // list, not by typing.
        if (QAbstractItemModel* list = lookupList(index)) {
            auto* combo = new LookupCombo(parent);
            combo->setLookupModel(list);
            commitOnChoice(combo);
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant value = index.data(Qt::EditRole);
        // LookupCombo is passed to commitOnChoice as a QComboBox, so it is one. It must be tested
        // first, or it would be filled as a plain combo.
        if (auto* lookup = qobject_cast<LookupCombo*>(editor)) {
            lookup->showValue(index.data(ItemRole::Key));
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            DataGrid::Column* col = grid_->columnOfModel(index.column());
            if (col && col->editor_ == DataGrid::Column::Editor::ImageCombo) {
                // The last item whose value matches as trimmed text is chosen. If nothing matches,
                // the combo keeps no choice (-1), and setModelData then writes nothing.
                int at = -1;
                for (int i = 0; i < combo->count(); ++i)
                    if (trimmedText(combo->itemData(i)) == trimmedText(value))
                        at = i;
                combo->setCurrentIndex(at);
            }
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            QString text;
            // Doubles and dates are shown in the program's own formats. setModelData rebuilds this
            // same text to tell whether the user changed anything.
            switch (value.typeId()) {
                case QMetaType::Double:
                    text = Format::number(value.toDouble());
                    break;
                case QMetaType::QDate:
                    text = Format::date(value.toDate());
                    break;
                default:
                    text = value.toString();
                    break;
            }
            edit->setText(text);
            edit->selectAll();
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* lookup = qobject_cast<LookupCombo*>(editor)) {
            // A lookup choice is the chosen row's key, so rows of the same name stay apart.
            const QVariant key = lookup->keyAt(lookup->currentIndex());
            // A choice equal to the current key writes nothing, so leaving a lookup cell untouched
            // never reaches the model.
            if (lookup->currentIndex() >= 0 && key != index.data(ItemRole::Key))
                model->setData(index, key, ItemRole::Key);
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // -1 means nothing was chosen, for example when the stored value matched no image
            // item. The cell then keeps its value.
            if (combo->currentIndex() < 0)
                return;
            const QVariant v = combo->currentData();
            if (v != index.data(Qt::EditRole))
                model->setData(index, v, Qt::EditRole);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // The cell's original text is rebuilt through setEditorData on a throwaway edit. A
            // value is written only when the user's text differs from it, so a formatted double or
            // date left alone is not written back as a string.
            QLineEdit probe;
            setEditorData(&probe, index);
            if (probe.text() != edit->text())
                model->setData(index, edit->text(), Qt::EditRole);
        }
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        QRect r = option.rect;
        // The editor leaves the separator band visible below it, matching the cell as drawn by
        // paint.
        r.setHeight(r.height() - grid_->separatorWidth_);
        editor->setGeometry(r);
    }

    // The check box answers a click (on release, so the press first makes the row current) and
    // the space bar by writing the other of its two values.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        DataGrid::Column* col = grid_->columnOfModel(index.column());
        if (!col || col->editor_ != DataGrid::Column::Editor::CheckBox ||
            kindOf(index) != RowKind::Data || grid_->readOnly_ ||
            !(model->flags(index) & Qt::ItemIsEditable))
            return false;
        // A double click is swallowed, so on a check box cell it neither opens the view's
        // double-click edit nor does anything else. Toggling happens only on the releases.
        switch (event->type()) {
            case QEvent::MouseButtonDblClick:
                return true;
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(event);
                // Only a left release inside this cell's rect toggles. A release after the mouse
                // left the cell does nothing.
                if (me->button() != Qt::LeftButton ||
                    !option.rect.contains(me->position().toPoint()))
                    return false;
                break;
            }
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key != Qt::Key_Space && key != Qt::Key_Select)
                    return false;
                break;
            }
            default:
                return false;
        }
        // Any value other than the checked one, null included, counts as unchecked. The first
        // toggle of such a cell therefore writes checked_.
        const bool checked = col->isChecked(index.data(Qt::EditRole));
        model->setData(index, checked ? col->unchecked_ : col->checked_, Qt::EditRole);
        return true;
    }

private:
    static QAbstractItemModel* lookupList(const QModelIndex& index)
    {
        // The list comes from the model's horizontal header data, so the model decides column by
        // column. A column without a list yields null and gets a line edit.
        return index.model()
            ->headerData(index.column(), Qt::Horizontal, ItemRole::LookupList)
            .value<QAbstractItemModel*>();
    }

    void commitOnChoice(QComboBox* combo) const
    {
        // The method is const, but commitData is a signal of the delegate. The cast lets the
        // lambda emit it as soon as the user picks an item, not only when the editor closes.
        auto* self = const_cast<GridDelegate*>(this);
        connect(combo, &QComboBox::activated, self,
                [self, combo] { emit self->commitData(combo); });
    }

    void paintCheckBox(QPainter* p, QStyleOptionViewItem& opt, QStyle* style,
                       const QModelIndex& index, const DataGrid::Column& col) const
    {
        // The style draws the cell's background and selection without text. The indicator is then
        // drawn on top, centred in the cell.
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        QStyleOptionButton box;
        const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, opt.widget);
        box.rect = QRect(0, 0, size, size);
        box.rect.moveCenter(opt.rect.center());
        box.state =
            QStyle::State_Enabled |
            (col.isChecked(index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off);
        box.palette = QApplication::palette();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, opt.widget);
    }

    void paintImage(QPainter* p, QStyleOptionViewItem& opt, QStyle* style, const QModelIndex& index,
                    const DataGrid::Column& col) const
    {
        const DataGrid::ImageItem* item = col.imageFor(index.data(Qt::EditRole));
        // With descriptions on, the item's text and a 16-pixel icon go through the normal item
        // drawing. An unknown value shows an empty cell.
        if (col.showDescription_) {
            opt.text = item ? item->description : QString();
            if (item && !item->icon.isNull()) {
                opt.icon = item->icon;
                opt.features |= QStyleOptionViewItem::HasDecoration;
                opt.decorationSize = QSize(16, 16);
            }
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
            return;
        }
        // Without descriptions only the icon is drawn, centred, over the cell's own background and
        // selection.
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        if (item && !item->icon.isNull()) {
            QRect r(0, 0, 16, 16);
            r.moveCenter(opt.rect.center());
            item->icon.paint(p, r);
        }
    }

    DataGrid* grid_;
};

// ---------------------------------------------------------------------------------------------
// The column header: a column dragged down out of it goes to the group-by area.

class GridHeader : public QHeaderView {
public:
    explicit GridHeader(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setSectionsMovable(true);
        setStretchLastSection(false);
        setContextMenuPolicy(Qt::CustomContextMenu);
        setAcceptDrops(true);
        setHighlightSections(false);
    }

    // Exposes the protected measure of a section's caption. bestFitWidth uses it as the least
    // width of a column while the header is shown.
    int contentsWidth(int logical) const { return sectionSizeFromContents(logical).width(); }

    static QMimeData* mimeFor(int logical)
    {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(DataGrid::kColumnMimeType), QByteArray::number(logical));
        return mime;
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Remembers which section a left press landed on. Any other button arms no drag.
        pressed_ = e->button() == Qt::LeftButton ? logicalIndexAt(e->position().toPoint()) : -1;
        pressPos_ = e->position().toPoint();
        QHeaderView::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        // A drag to the group-by area starts only while that area is shown and the mouse is more
        // than 4 pixels above or below the header. Moving sideways stays an ordinary section move.
        if (pressed_ >= 0 && (e->buttons() & Qt::LeftButton) && grid_->groupAreaVisible_ &&
            (pos.y() < -4 || pos.y() > height() + 4)) {
            const int section = pressed_;
            pressed_ = -1;
            // End the header's own press (a section move) before the drag takes over.
            QMouseEvent release(QEvent::MouseButtonRelease, pressPos_, e->globalPosition(),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            // QDrag::exec below blocks until the drop, so the header's own press is ended first
            // and the header is not left in the middle of a section move.
            QHeaderView::mouseReleaseEvent(&release);
            auto* drag = new QDrag(this);
            drag->setMimeData(mimeFor(section));
            drag->exec(Qt::MoveAction);
            return;
        }
        QHeaderView::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Clearing the press means a later move with the button up can never start a drag.
        pressed_ = -1;
        QHeaderView::mouseReleaseEvent(e);
    }

    // The group box dragged back onto the header ends the grouping.
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasFormat(QString::fromLatin1(DataGrid::kGroupMimeType)))
            e->acceptProposedAction();
        else
            QHeaderView::dragEnterEvent(e);
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->mimeData()->hasFormat(QString::fromLatin1(DataGrid::kGroupMimeType)))
            e->acceptProposedAction();
        else
            QHeaderView::dragMoveEvent(e);
    }
    void dropEvent(QDropEvent* e) override
    {
        if (e->mimeData()->hasFormat(QString::fromLatin1(DataGrid::kGroupMimeType))) {
            e->acceptProposedAction();
            // Dropping the group chip here clears the grouping through the grid, which also
            // updates the area and emits groupingChanged.
            grid_->setGroupColumn(QString());
            return;
        }
        QHeaderView::dropEvent(e);
    }

private:
    DataGrid* grid_;
    int pressed_ = -1;
    QPoint pressPos_;
};

// ---------------------------------------------------------------------------------------------
// The group-by area above the view.

class GroupByArea : public QWidget {
public:
    explicit GroupByArea(DataGrid* grid) : QWidget(grid), grid_(grid)
    {
        setAcceptDrops(true);
        setFixedHeight(34);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

    // The chip is the caption's width plus 20 pixels, placed at (8, 6) and as tall as the area
    // less 12: 22 pixels for the fixed height of 34.
    QRect chipRect() const
    {
        const QString caption = grid_->groupField_.isEmpty() ? QString() : chipCaption();
        const int w = fontMetrics().horizontalAdvance(caption) + 20;
        return QRect(8, 6, w, height() - 12);
    }

protected:
    QString chipCaption() const
    {
        const int m = grid_->grouping_->groupColumn();
        const QString c = grid_->captionOf(m);
        // Falls back to the field name when the grouped column has no caption. For example, a
        // field that no longer resolves gives groupColumn() -1 and an empty caption.
        return c.isEmpty() ? grid_->groupField_ : c;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Mid).lighter(130));
        // With no grouping the area shows a hint instead of a chip.
        if (grid_->groupField_.isEmpty()) {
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

    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasFormat(QString::fromLatin1(DataGrid::kColumnMimeType)))
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->mimeData()->hasFormat(QString::fromLatin1(DataGrid::kColumnMimeType)))
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        // Only the column payload is read. A drop carrying anything else fails toInt and is
        // ignored without being accepted.
        const QByteArray data = e->mimeData()->data(QString::fromLatin1(DataGrid::kColumnMimeType));
        bool ok = false;
        const int column = data.toInt(&ok);
        if (!ok)
            return;
        e->acceptProposedAction();
        grid_->groupByModelColumn(column);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        // A drag can start only from the chip, and only while a grouping exists.
        dragFrom_ = e->button() == Qt::LeftButton && !grid_->groupField_.isEmpty() &&
                    chipRect().contains(e->position().toPoint());
        pressPos_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Nothing happens until the mouse has moved startDragDistance from the press. Then one
        // drag starts, and dragFrom_ is cleared so the same press cannot start a second one.
        if (!dragFrom_ || (e->position().toPoint() - pressPos_).manhattanLength() <
                              QApplication::startDragDistance())
            return;
        dragFrom_ = false;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(DataGrid::kGroupMimeType), grid_->groupField_.toUtf8());
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
    }

    // The grouping actions appear only while grouped. Hiding the area is always offered, and the
    // header's menu can show it again.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QMenu menu(this);
        if (!grid_->groupField_.isEmpty()) {
            menu.addAction(QStringLiteral("Desagrupar"), grid_,
                           [g = grid_] { g->setGroupColumn(QString()); });
            menu.addAction(QStringLiteral("Expandir todos"), grid_,
                           [g = grid_] { g->expandAll(); });
            menu.addAction(QStringLiteral("Recolher todos"), grid_,
                           [g = grid_] { g->collapseAll(); });
            menu.addSeparator();
        }
        menu.addAction(QStringLiteral("Ocultar área de agrupamento"), grid_,
                       [g = grid_] { g->setGroupByAreaVisible(false); });
        menu.exec(e->globalPos());
    }

private:
    DataGrid* grid_;
    bool dragFrom_ = false;
    QPoint pressPos_;
};

// ---------------------------------------------------------------------------------------------
// The row indicator beside the view: marks the current row (browse, edit or insert) and lets the
// user drag a row's lower edge to change the height of every row.

class RowIndicator : public QWidget {
public:
    explicit RowIndicator(DataGrid* grid) : QWidget(grid), grid_(grid)
    {
        setFixedWidth(kIndicatorWidth);
        setMouseTracking(true);
    }

protected:
    QTreeView* view() const;

    // Visible rows as (top, height, is current) in this widget's coordinates.
    template <typename F>
    void forEachVisibleRow(F f) const
    {
        // Walks the rows from the one at the top of the viewport down to the viewport's bottom. It
        // probes at the first visible column's x, since a point over a hidden or narrow first
        // column might find no index. The guard stops the walk after 2000 rows.
        QTreeView* v = view();
        // The viewport's top in this widget's coordinates, so the row marks line up with the
        // view's rows below the header.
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
            // Compared by row and parent rather than by index, so whichever column is current, the
            // whole row counts.
            const bool isCurrent =
                current.isValid() && current.row() == idx.row() && current.parent() == idx.parent();
            f(top + r.top(), r.height(), isCurrent, idx);
            idx = v->indexBelow(idx);
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QTreeView* v = view();
        const int top = v->viewport()->mapTo(parentWidget(), QPoint(0, 0)).y() - pos().y();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(width() - 1, 0, width() - 1, height());
        // A line closes the corner beside the header when the viewport starts below the
        // indicator's top.
        if (top > 0)
            p.drawLine(0, top - 1, width(), top - 1);
        // The clip keeps rows partly scrolled above the viewport from drawing into the corner
        // beside the header.
        p.setClipRect(QRect(0, top, width(), height() - top));
        const RowState state = grid_->currentRowState();
        forEachVisibleRow([&](int y, int h, bool isCurrent, const QModelIndex& idx) {
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(0, y + h - 1, width() - 2, y + h - 1);
            // Only the current data row gets a mark. Group and footer rows get just their lower
            // line.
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

    // Returns the y of the first lower row edge within kResizeGrip pixels of y, and that row's top
    // through rowTop. It returns -1 when no edge is near, leaving rowTop untouched.
    int edgeAt(int y, int* rowTop) const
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

    void mousePressEvent(QMouseEvent* e) override
    {
        int top = 0;
        if (e->button() == Qt::LeftButton && edgeAt(e->position().toPoint().y(), &top) >= 0) {
            // The drag keeps the top of the grabbed row, so the new height is the mouse's distance
            // from that top.
            resizingFrom_ = top;
            return;
        }
        resizingFrom_ = -1;
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int y = e->position().toPoint().y();
        if (resizingFrom_ >= 0) {
            // The height runs from the row top to the mouse, less the separator that sizeHint adds
            // back, and never goes under 12. With the top at 40, the mouse at 66 and a separator
            // of 2, every row becomes 24 pixels.
            grid_->setRowHeight(std::max(12, y - resizingFrom_ - grid_->separatorWidth_));
            return;
        }
        int top = 0;
        // The vertical-resize cursor is shown only while the mouse is within grabbing distance of
        // a row's lower edge.
        setCursor(edgeAt(y, &top) >= 0 ? Qt::SizeVerCursor : Qt::ArrowCursor);
    }

    void mouseReleaseEvent(QMouseEvent*) override { resizingFrom_ = -1; }

private:
    DataGrid* grid_;
    int resizingFrom_ = -1;
};

// ---------------------------------------------------------------------------------------------
// The view's footer: one cell under each column, with the column's sum when it has one.

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) { updateHeight(); }

    // Four pixels taller than a row. setRowHeight calls this again whenever the row height
    // changes.
    void updateHeight() { setFixedHeight(grid_->rowHeight_ + 4); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView* h = grid_->header();
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        // Goes through the sections in visual order, using the header's positions and sizes. The
        // cells therefore follow moved, hidden, resized and horizontally scrolled columns even
        // when the header itself is hidden.
        for (int visual = 0; visual < h->count(); ++visual) {
            const int logical = h->logicalIndex(visual);
            if (h->isSectionHidden(logical))
                continue;
            const QRect cell(h->sectionViewportPosition(logical), 2, h->sectionSize(logical),
                             height() - 4);
            // Sections scrolled entirely out of sight are skipped.
            if (cell.right() < 0 || cell.left() > width())
                continue;
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(1, 0, -2, -1));
            const QString text = grid_->footerText(logical);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::ButtonText));
            // Elided on the left, so the last digits of a long sum stay visible.
            p.drawText(cell.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(text, Qt::ElideLeft, cell.width() - 10));
        }
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        QHeaderView* h = grid_->header();
        // The header's mapping gives -1 past the last section, and the menu is then not shown.
        const int logical = h->logicalIndexAt(e->pos().x());
        if (logical < 0)
            return;
        // Sums are kept by field name, so the choice survives the columns being resolved again
        // after a reset.
        const QString field = grid_->fieldOfModelColumn(logical);
        QStringList sums = grid_->summaries(DataGrid::Placement::Footer);
        QMenu menu(this);
        QAction* sum = menu.addAction(QStringLiteral("Soma"));
        sum->setCheckable(true);
        sum->setChecked(sums.contains(field));
        QAction* none = menu.addAction(QStringLiteral("Nenhum"));
        none->setCheckable(true);
        none->setChecked(!sums.contains(field));
        QAction* chosen = menu.exec(e->globalPos());
        // Closing the menu, or picking Soma when the column already has a sum, changes nothing and
        // skips setSummaries.
        if (chosen == sum && !sums.contains(field))
            sums << field;
        else if (chosen == none)
            sums.removeAll(field);
        else
            return;
        grid_->setSummaries(DataGrid::Placement::Footer, sums);
    }

private:
    DataGrid* grid_;
};

// ---------------------------------------------------------------------------------------------
// The view: group rows drawn across the whole width, keys for incremental search, inserting and
// deleting, and column resizing by the lines between cells when there is no header.

class GridView : public QTreeView {
public:
    explicit GridView(DataGrid* grid) : QTreeView(grid), grid_(grid)
    {
        // Uniform heights hold because the delegate gives every row the same size hint.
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
    }

    bool isEditing() const { return state() == EditingState; }

protected:
    // A group row is painted as one band across the viewport, ignoring the columns. It gets the
    // highlight or group background, the separator band, the open or closed arrow, its bold title
    // elided on the right, and a bottom line.
    void drawRow(QPainter* p, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override
    {
        if (kindOf(index) != RowKind::Group) {
            QTreeView::drawRow(p, option, index);
            return;
        }
        const int sep = grid_->separatorWidth_;
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height() - sep);
        const bool selected =
            selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
        p->fillRect(row, selected ? palette().color(QPalette::Highlight) : kGroupBackground);
        if (sep > 0)
            p->fillRect(QRect(row.x(), row.bottom() + 1, row.width(), sep), grid_->separatorColor_);
        const QColor ink = palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
        drawTriangle(p, QRect(row.x(), row.y(), kGroupArrowWidth, row.height()), isExpanded(index),
                     ink);
        QFont bold = font();
        bold.setBold(true);
        p->save();
        p->setFont(bold);
        p->setPen(ink);
        const QRect text = row.adjusted(kGroupArrowWidth + 2, 0, -4, 0);
        p->drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        // Without grid lines, the group's bottom line falls back to the palette's Mid colour, so
        // groups stay apart.
        p->setPen(grid_->gridColor_.isValid() ? grid_->gridColor_ : palette().color(QPalette::Mid));
        p->drawLine(row.bottomLeft(), row.bottomRight());
        p->restore();
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // The grid's own keys (insert, delete, search, Esc) are tried first. Anything the grid
        // declines goes to the tree view.
        if (!grid_->handleKey(e))
            QTreeView::keyPressEvent(e);
    }

    // Without a cell focus, left and right only scroll; with it they walk the visible columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex current = currentIndex();
        if (!grid_->rowSelectOnly_ && current.isValid() &&
            (action == MoveLeft || action == MoveRight || action == MoveNext ||
             action == MovePrevious) &&
            kindOf(current) == RowKind::Data) {
            const int step = action == MoveLeft || action == MovePrevious ? -1 : 1;
            QHeaderView* h = header();
            // Walks the visual order skipping hidden sections. At the first or last visible column
            // the cursor stays where it is instead of wrapping to another row.
            for (int v = h->visualIndex(current.column()) + step; v >= 0 && v < h->count();
                 v += step) {
                const int logical = h->logicalIndex(v);
                if (!h->isSectionHidden(logical))
                    return current.siblingAtColumn(logical);
            }
            return current;
        }
        return QTreeView::moveCursor(action, modifiers);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        // Without a header, the lines between cells are the only way to resize a column, so a
        // press near one of them starts a resize instead of selecting.
        if (e->button() == Qt::LeftButton && header()->isHidden()) {
            const int edge = columnEdgeAt(pos.x());
            if (edge >= 0) {
                resizing_ = edge;
                // resizeStart_ keeps the offset between the mouse and the width. A section 100
                // wide whose edge is at 250, pressed at 252, gives 152; moving to 300 makes it
                // 148.
                resizeStart_ = pos.x() - header()->sectionSize(edge);
                return;
            }
        }
        const QModelIndex index = indexAt(pos);
        // A left click on a group row's arrow strip opens or closes the group. Expansion belongs
        // to the first column's index, hence the sibling.
        if (e->button() == Qt::LeftButton && index.isValid() && kindOf(index) == RowKind::Group &&
            pos.x() < kGroupArrowWidth) {
            const QModelIndex group = index.siblingAtColumn(0);
            setExpanded(group, !isExpanded(group));
            return;
        }
        QTreeView::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pos = e->position().toPoint();
        if (resizing_ >= 0) {
            // A column dragged narrower stops at 8 pixels.
            header()->resizeSection(resizing_, std::max(8, pos.x() - resizeStart_));
            return;
        }
        // The cursor changes only when there is no header and no button is held, so a drag in
        // progress keeps its cursor.
        if (header()->isHidden() && !(e->buttons() & Qt::LeftButton))
            viewport()->setCursor(columnEdgeAt(pos.x()) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        QTreeView::mouseMoveEvent(e);
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The press that started the resize never reached the base class, so its release is kept
        // from it too.
        if (resizing_ >= 0) {
            resizing_ = -1;
            return;
        }
        QTreeView::mouseReleaseEvent(e);
    }

    // Posting is the record set's business when the grid leaves a row (the move posts), so an
    // editor closing does not post a second time.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Leaving or abandoning one cell neither posts nor cancels the whole row: the row is
        // posted when the record set moves and cancelled by Esc outside an editor.
        if (hint == QAbstractItemDelegate::SubmitModelCache ||
            hint == QAbstractItemDelegate::RevertModelCache)
            hint = QAbstractItemDelegate::NoHint;
        QTreeView::closeEditor(editor, hint);
    }

    void paintEvent(QPaintEvent* e) override
    {
        QTreeView::paintEvent(e);
        // The side parts draw from the view's geometry, so every repaint or scroll of the view
        // asks them to repaint. refreshSideParts skips parts that are hidden.
        grid_->refreshSideParts();
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTreeView::scrollContentsBy(dx, dy);
        grid_->refreshSideParts();
    }

private:
    // Returns the logical index of the first visible column, in visual order, whose right edge is
    // within kResizeGrip of x, or -1 when there is none.
    int columnEdgeAt(int x) const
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

    DataGrid* grid_;
    int resizing_ = -1;
    int resizeStart_ = 0;
};

QTreeView* RowIndicator::view() const
{
    return grid_->view();
}

}  // namespace datagrid

using namespace datagrid;

// ---------------------------------------------------------------------------------------------
// Columns

QString DataGrid::Column::caption() const
{
    // An explicit caption wins. Otherwise the caption is whatever the grouping model's header
    // gives for the resolved column.
    if (caption_)
        return *caption_;
    return grid_->captionOf(modelColumn_);
}

DataGrid::Column& DataGrid::Column::setCaption(const QString& caption)
{
    caption_ = caption;
    // When the column is not resolved yet, applyColumnLook does nothing; the caption is applied at
    // the next resolveColumns.
    grid_->applyColumnLook(*this);
    return *this;
}

DataGrid::Column& DataGrid::Column::setWidth(int pixels)
{
    width_ = pixels;
    // The width is applied once, at the first resolve where the column exists, and after that
    // belongs to the user. widthPending_ marks a width not applied yet.
    widthPending_ = true;
    grid_->applyColumnLook(*this);
    return *this;
}

DataGrid::Column& DataGrid::Column::setCheckBox(const QVariant& checked, const QVariant& unchecked)
{
    editor_ = Editor::CheckBox;
    checked_ = checked;
    unchecked_ = unchecked;
    // The editor kind is read while painting, so a repaint is enough to apply it.
    grid_->view_->viewport()->update();
    return *this;
}

DataGrid::Column& DataGrid::Column::setImageCombo(const QList<ImageItem>& items,
                                                  bool showDescription)
{
    editor_ = Editor::ImageCombo;
    images_ = items;
    showDescription_ = showDescription;
    grid_->view_->viewport()->update();
    return *this;
}

DataGrid::Column& DataGrid::Column::setColorHook(CellColorHook hook)
{
    hook_ = std::move(hook);
    grid_->view_->viewport()->update();
    return *this;
}

DataGrid::Column& DataGrid::Column::setColors(const QColor& background, const QColor& text)
{
    background_ = background;
    text_ = text;
    grid_->view_->viewport()->update();
    return *this;
}

DataGrid::Column& DataGrid::Column::setHidden(bool hidden)
{
    hidden_ = hidden;
    grid_->applyColumnLook(*this);
    return *this;
}

bool DataGrid::Column::isHidden() const
{
    // Once the column is resolved, the view's state is the truth, since the header's column menu
    // can change it. An unresolved column answers from its declared flag.
    return modelColumn_ >= 0 ? grid_->view_->isColumnHidden(modelColumn_) : hidden_;
}

// Returns the first item whose value matches as trimmed text, or null when none does. A null item
// is drawn as an empty cell.
const DataGrid::ImageItem* DataGrid::Column::imageFor(const QVariant& value) const
{
    const QString v = trimmedText(value);
    for (const auto& item : images_)
        if (trimmedText(item.value) == v)
            return &item;
    return nullptr;
}

bool DataGrid::Column::isChecked(const QVariant& value) const
{
    return trimmedText(value) == trimmedText(checked_);
}

// ---------------------------------------------------------------------------------------------
// The grid

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    grouping_ = new GroupingModel(this);
    view_ = new GridView(this);
    header_ = new GridHeader(this);
    view_->setHeader(header_);
    delegate_ = new GridDelegate(this);
    view_->setItemDelegate(delegate_);
    view_->setModel(grouping_);
    groupArea_ = new GroupByArea(this);
    indicator_ = new RowIndicator(this);
    footer_ = new GridFooter(this);
    // Grid lines are on by default, in light grey.
    gridColor_ = QColor(0xD4, 0xD4, 0xD4);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // Three rows: the group area across both layout columns on top, the indicator left of the
    // view, and the footer under the view only.
    layout->addWidget(groupArea_, 0, 0, 1, 2);
    layout->addWidget(indicator_, 1, 0);
    layout->addWidget(view_, 1, 1);
    layout->addWidget(footer_, 2, 1);

    // A view submits its model whenever its current row changes. Here the record set is moved
    // instead, which posts a pending change itself; a submit on top would also post the row a
    // page has just begun, before the user has typed anything into it.
    QObject::disconnect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, grouping_,
                        &QAbstractItemModel::submit);
    // Both forms of the connection are cut, the pointer-based one above and the string-based one
    // here, so the submit is gone whichever form the view used.
    QObject::disconnect(view_->selectionModel(),
                        SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), grouping_,
                        SLOT(submit()));
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::viewCurrentChanged);
    connect(grouping_, &QAbstractItemModel::modelAboutToBeReset, this,
            &DataGrid::rememberExpansion);
    connect(grouping_, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpansion);
    connect(grouping_, &GroupingModel::summariesChanged, footer_, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    // Moved or resized sections shift the footer cells and the indicator's probe column, so both
    // repaint.
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(header_, signal, this, [this] { refreshSideParts(); });
    connect(header_, &QHeaderView::geometriesChanged, this, [this] { refreshSideParts(); });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    // Focus changes anywhere in the application decide whether the selection shows and when a
    // search ends.
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::focusChanged);
    // Applies the default mode: every side part shown, single selection and the editing triggers.
    applyMode();
}

DataGrid::~DataGrid()
{
    // The application-wide focus connection and the grouping model's signals are cut before the
    // children go, and the source is taken out of the grouping model, so no late signal reaches a
    // grid being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(grouping_, nullptr, this, nullptr);
    grouping_->setSourceModel(nullptr);
}

QTreeView* DataGrid::view() const
{
    return view_;
}

QHeaderView* DataGrid::header() const
{
    return header_;
}

QWidget* DataGrid::groupByArea() const
{
    return groupArea_;
}

QWidget* DataGrid::footer() const
{
    return footer_;
}

QWidget* DataGrid::rowIndicator() const
{
    return indicator_;
}

// --- data --------------------------------------------------------------------------------------

void DataGrid::setSourceModel(QAbstractItemModel* model, QItemSelectionModel* currentRow)
{
    // The link to any earlier selection model is dropped first. A new one is made only when both a
    // model and its current-row selection are given; otherwise the grid follows no source row.
    delete link_;
    link_ = nullptr;
    currentRow_ = currentRow;
    bindSource(model);
    if (currentRow && model) {
        link_ = new CurrentRowLink(currentRow, view_->selectionModel(), this);
        link_->setDeferredReturn(true);
        // The link shows rows through showRow, which opens the row's group before making it
        // current.
        link_->setShowRow([this](const QModelIndex& idx) { showRow(idx); });
        // The row state lives in the model's vertical header data, so a change there repaints the
        // indicator's mark.
        connect(model, &QAbstractItemModel::headerDataChanged, indicator_,
                [this](Qt::Orientation o) {
                    if (o == Qt::Vertical)
                        indicator_->update();
                });
        // Shows the source's current row right away, without waiting for it to move.
        followSource();
    }
}

void DataGrid::setSumFormatter(GroupingModel::SumFormatter formatter)
{
    sumFormatter_ = std::move(formatter);
}

void DataGrid::bindSource(QAbstractItemModel* model)
{
    // Only the grid's own connections to the previous model are cut; other connections to it are
    // left alone.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = model;
    // Set again on each bind. The lambda reads sumFormatter_ when it is called, so a
    // setSumFormatter after binding still applies.
    grouping_->setSumFormatter([this](int column, double sum) {
        return sumFormatter_ ? sumFormatter_(column, sum) : Format::number(sum);
    });
    grouping_->setSourceModel(model);
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::resolveColumns);
    resolveColumns();
}

// --- columns -----------------------------------------------------------------------------------

DataGrid::Column& DataGrid::addColumn(const QString& field)
{
    // Every added column sets off a full applyColumns, so declaring n columns resolves n times.
    columns_.push_back(std::unique_ptr<Column>(new Column(this, field)));
    applyColumns();
    return *columns_.back();
}

DataGrid::Column& DataGrid::addColumn(const QString& field, const QString& caption)
{
    Column& c = addColumn(field);
    c.setCaption(caption);
    return c;
}

DataGrid::Column* DataGrid::column(const QString& field) const
{
    // Field names match case-insensitively, and the first declared column with that field is
    // returned.
    for (const auto& c : columns_)
        if (c->field_.compare(field, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// Returns the column already bound to that model column, declared or not. Otherwise it makes an
// undeclared one fixed to that number, which resolveColumns never looks up by field again.
DataGrid::Column& DataGrid::column(int modelColumn)
{
    if (Column* c = columnOfModel(modelColumn))
        return *c;
    modelColumns_.push_back(std::unique_ptr<Column>(new Column(this, QString())));
    Column& c = *modelColumns_.back();
    c.modelColumn_ = modelColumn;
    return c;
}

DataGrid::Column* DataGrid::columnAt(int i) const
{
    return i >= 0 && i < int(columns_.size()) ? columns_[size_t(i)].get() : nullptr;
}

DataGrid::Column* DataGrid::columnOfModel(int modelColumn) const
{
    // Declared columns are searched before the ones made by number, so a declared field owns its
    // model column.
    if (modelColumn < 0)
        return nullptr;
    for (const auto& c : columns_)
        if (c->modelColumn_ == modelColumn)
            return c.get();
    for (const auto& c : modelColumns_)
        if (c->modelColumn_ == modelColumn)
            return c.get();
    return nullptr;
}

void DataGrid::applyColumns()
{
    QStringList fields;
    for (const auto& c : columns_)
        fields << c->field_;
    // A model that makes its columns from the declared fields may reset here, which resolves
    // the columns again.
    emit columnsDeclared(fields);
    resolveColumns();
}

// Finds each declared column's model column again (a record set's fields may come and go with
// its statement) and applies captions, hidden columns, widths, grouping and sums.
void DataGrid::resolveColumns()
{
    // Each declared field gets its model column again; a field the model no longer has gets -1.
    for (const auto& c : columns_)
        c->modelColumn_ = modelColumnOfField(c->field_);
    // Model columns with no Column are given a null header value, so no caption from an earlier
    // resolve stays on them.
    const int count = grouping_->columnCount();
    for (int m = 0; m < count; ++m)
        if (!columnOfModel(m))
            grouping_->setHeaderData(m, Qt::Horizontal, QVariant());
    for (const auto& c : columns_)
        applyColumnLook(*c);
    for (const auto& c : modelColumns_)
        applyColumnLook(*c);
    // The grouping is looked up again by its field. A field that no longer resolves turns the
    // grouping off in the model but stays in groupField_ for later resets.
    const auto& fieldColumns = modelColumnsOf(QStringList{groupField_});
    grouping_->setGroupColumn(
        groupField_.isEmpty() || fieldColumns.isEmpty() ? -1 : fieldColumns.front());
    grouping_->setSummaries(Placement::GroupRow, modelColumnsOf(sums_[0]));
    grouping_->setSummaries(Placement::GroupFooter, modelColumnsOf(sums_[1]));
    grouping_->setSummaries(Placement::Footer, modelColumnsOf(sums_[2]));
    groupArea_->update();
    footer_->update();
}

void DataGrid::applyColumnLook(Column& c)
{
    const int m = c.modelColumn_;
    // An unresolved or out-of-range column gets nothing, and a pending width stays pending for a
    // later resolve.
    if (m < 0 || m >= grouping_->columnCount())
        return;
    // A column with no caption of its own writes a null value, so the model's own header shows
    // through.
    grouping_->setHeaderData(m, Qt::Horizontal, c.caption_ ? QVariant(*c.caption_) : QVariant());
    view_->setColumnHidden(m, c.hidden_);
    if (c.widthPending_ && c.width_ > 0) {
        header_->resizeSection(m, c.width_);
        c.widthPending_ = false;
    }
}

// Each field is looked up under FieldName first. Failing that, a number in range is taken as the
// column itself, and then a caption is matched. Fields that resolve to nothing are dropped, so the
// result can be shorter than the input: "2" on a five-column model gives column 2.
QList<int> DataGrid::modelColumnsOf(const QStringList& fields) const
{
    QList<int> out;
    for (const QString& f : fields) {
        int m = modelColumnOfField(f);
        if (m < 0 && source_) {
            // A plain model names its columns by their captions, or by number.
            bool isNumber = false;
            const int n = f.toInt(&isNumber);
            if (isNumber && n >= 0 && n < source_->columnCount())
                m = n;
            for (int c = 0; m < 0 && c < source_->columnCount(); ++c)
                if (source_->headerData(c, Qt::Horizontal).toString() == f)
                    m = c;
        }
        if (m >= 0)
            out << m;
    }
    return out;
}

QString DataGrid::fieldOfModelColumn(int modelColumn) const
{
    if (source_ && modelColumn >= 0) {
        const QString name =
            source_->headerData(modelColumn, Qt::Horizontal, ItemRole::FieldName).toString();
        if (!name.isEmpty())
            return name;
    }
    // Without a field name, the column's number is returned as text; modelColumnsOf reads that
    // text back as the same column.
    return modelColumn >= 0 ? QString::number(modelColumn) : QString();
}

QString DataGrid::captionOf(int modelColumn) const
{
    if (modelColumn < 0)
        return QString();
    // Read from the grouping model, which holds the captions written by applyColumnLook and the
    // source's own headers.
    return grouping_->headerData(modelColumn, Qt::Horizontal).toString();
}

// --- editing -----------------------------------------------------------------------------------

void DataGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    grouping_->setReadOnly(on);
    applyMode();
}

int DataGrid::modelColumnOfField(const QString& field) const
{
    // An empty field never matches, so a cleared grouping or an undeclared column resolves to -1.
    if (!source_ || field.isEmpty())
        return -1;
    for (int c = 0; c < source_->columnCount(); ++c)
        if (source_->headerData(c, Qt::Horizontal, ItemRole::FieldName)
                .toString()
                .compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataGrid::sourceCurrentRow() const
{
    // -1 when no selection model was given or it has no current index.
    return currentRow_ && currentRow_->currentIndex().isValid() ? currentRow_->currentIndex().row()
                                                                : -1;
}

RowState DataGrid::currentRowState() const
{
    const int row = sourceCurrentRow();
    if (!source_ || row < 0)
        return RowState::Browse;
    // The state is read from the source's vertical header under RowState for the current row; with
    // no row it is Browse.
    return RowState(source_->headerData(row, Qt::Vertical, ItemRole::RowState).toInt());
}

bool DataGrid::insertRow()
{
    // Insertion needs the model to allow it through CanInsert on header section 0. The row goes in
    // at the current source row, or is appended when there is none.
    if (readOnly_ || !source_ ||
        !source_->headerData(0, Qt::Horizontal, ItemRole::CanInsert).toBool())
        return false;
    const int row = sourceCurrentRow();
    return source_->insertRows(row >= 0 ? row : source_->rowCount(), 1);
}

bool DataGrid::deleteRow()
{
    const int row = sourceCurrentRow();
    if (readOnly_ || !source_ || row < 0 ||
        !source_->headerData(0, Qt::Horizontal, ItemRole::CanRemove).toBool())
        return false;
    // Deletion asks the user first; a declined prompt leaves the row alone.
    if (!Prompter::instance().message(QStringLiteral("Apagar registro?"), 1))
        return false;
    return source_->removeRows(row, 1);
}

bool DataGrid::handleKey(QKeyEvent* e)
{
    // While a cell editor is open, every key belongs to it.
    if (view_->isEditing())
        return false;
    // The keypad modifier is dropped, so the keypad's Insert and Delete act like the main keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // Insert and Ctrl+Delete are consumed even when the model refuses the row operation. They act
    // only when a current-row selection model was given.
    if (e->key() == Qt::Key_Insert && mods == Qt::NoModifier && !readOnly_ && currentRow_) {
        insertRow();
        return true;
    }
    if (e->key() == Qt::Key_Delete && mods == Qt::ControlModifier && !readOnly_ && currentRow_) {
        deleteRow();
        return true;
    }
    if (incrementalSearch_) {
        if (e->key() == Qt::Key_Backspace && !searchText_.isEmpty()) {
            searchText_.chop(1);
            view_->viewport()->update();
            return true;
        }
        if (e->key() == Qt::Key_Escape && !searchText_.isEmpty()) {
            searchText_.clear();
            return true;
        }
        const QString text = e->text();
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            !text.isEmpty() && text.at(0).isPrint() &&
            !(text == QLatin1String(" ") && searchText_.isEmpty())) {
            // A key that makes the text match no row is swallowed, and the search text stays as it
            // was.
            searchFor(searchText_ + text);
            return true;
        }
    }
    // Esc outside an editor, on a row being edited or inserted, reverts the source's pending
    // change. A row state other than Browse implies a source.
    if (e->key() == Qt::Key_Escape && currentRowState() != RowState::Browse) {
        source_->revert();
        return true;
    }
    return false;
}

// --- grouping and sums -------------------------------------------------------------------------

void DataGrid::setGroupColumn(const QString& field)
{
    // The same field again causes no reset and no signal.
    if (field == groupField_)
        return;
    groupField_ = field;
    const QList<int> m = modelColumnsOf(QStringList{field});
    // A field that does not resolve turns the grouping off in the model but is kept in
    // groupField_, so a later resolveColumns can take it up.
    grouping_->setGroupColumn(field.isEmpty() || m.isEmpty() ? -1 : m.front());
    groupArea_->update();
    emit groupingChanged(field);
}

void DataGrid::groupByModelColumn(int modelColumn)
{
    const QString field = fieldOfModelColumn(modelColumn);
    // fieldOfModelColumn gives a name for every column from 0 up, so only a negative column is
    // ignored.
    if (!field.isEmpty())
        setGroupColumn(field);
}

void DataGrid::setSummaries(Placement where, const QStringList& fields)
{
    const int i = int(where);
    // Kept by field name, so resolveColumns can map the sums again when the model's columns
    // change.
    sums_[i] = fields;
    grouping_->setSummaries(where, modelColumnsOf(fields));
    footer_->update();
}

QStringList DataGrid::summaries(Placement where) const
{
    return sums_[int(where)];
}

void DataGrid::setGroupFootersVisible(bool on)
{
    grouping_->setGroupFootersVisible(on);
}

bool DataGrid::groupFootersVisible() const
{
    return grouping_->groupFootersVisible();
}

void DataGrid::setFooterVisible(bool on)
{
    footerVisible_ = on;
    applyMode();
}

QString DataGrid::footerText(int modelColumn) const
{
    // Only columns with a footer sum show text; the others keep an empty cell.
    if (!grouping_->summaries(Placement::Footer).contains(modelColumn))
        return QString();
    return grouping_->formatSum(modelColumn, grouping_->totalSum(modelColumn));
}

void DataGrid::setGroupByAreaVisible(bool on)
{
    groupAreaVisible_ = on;
    applyMode();
}

void DataGrid::expandAll()
{
    view_->expandAll();
}

void DataGrid::collapseAll()
{
    view_->collapseAll();
}

void DataGrid::rememberExpansion()
{
    // Runs before each reset. With no groups it keeps what was remembered, so a reset of an
    // ungrouped model does not wipe the memory.
    const int n = grouping_->groupCount();
    if (n == 0)
        return;
    expanded_.clear();
    // Groups are remembered by their text, since their indexes do not survive the reset. When
    // every group was open, only the flag is kept, so groups that are new after a reload open too.
    allExpanded_ = true;
    for (int g = 0; g < n; ++g) {
        if (view_->isExpanded(grouping_->groupIndex(g)))
            expanded_.insert(grouping_->groupText(g));
        else
            allExpanded_ = false;
    }
    if (allExpanded_)
        expanded_.clear();
}

// After a reset (a reload, the display switched on again, a new grouping) the groups the user
// had open are opened again and the current row is found again.
void DataGrid::restoreExpansion()
{
    const int n = grouping_->groupCount();
    if (n > 0) {
        if (allExpanded_) {
            view_->expandAll();
        } else if (!expanded_.isEmpty()) {
            for (int g = 0; g < n; ++g)
                if (expanded_.contains(grouping_->groupText(g)))
                    view_->expand(grouping_->groupIndex(g));
        }
    }
    // Expanding first lets followSource find the current row in an open group, and the side parts
    // are redrawn for the new rows.
    followSource();
    refreshSideParts();
}

// --- look --------------------------------------------------------------------------------------

void DataGrid::setRowHeight(int pixels)
{
    // Zero and negative heights are ignored, and the same height causes no relayout.
    if (pixels == rowHeight_ || pixels <= 0)
        return;
    rowHeight_ = pixels;
    // sizeHintChanged with an invalid index, followed by doItemsLayout, makes the view measure
    // every row again.
    emit delegate_->sizeHintChanged(QModelIndex());
    view_->doItemsLayout();
    footer_->updateHeight();
    refreshSideParts();
}

void DataGrid::setRowIndicatorVisible(bool on)
{
    indicatorVisible_ = on;
    applyMode();
}

void DataGrid::setHeaderVisible(bool on)
{
    headerVisible_ = on;
    applyMode();
}

void DataGrid::setRowSelectOnly(bool on)
{
    rowSelectOnly_ = on;
    view_->viewport()->update();
}

void DataGrid::setHideSelectionWithoutFocus(bool on)
{
    hideSelection_ = on;
    // Turning the option on while focus is elsewhere hides the selection at once, instead of at
    // the next focus change.
    if (on && !hasFocusInside())
        view_->selectionModel()->clearSelection();
}

void DataGrid::setIncrementalSearch(bool on)
{
    incrementalSearch_ = on;
    searchText_.clear();
}

void DataGrid::setGridLines(const QColor& color)
{
    gridColor_ = color;
    view_->viewport()->update();
}

void DataGrid::setRowSeparator(int width, const QColor& color)
{
    // A negative width is taken as 0, meaning no separator band.
    separatorWidth_ = std::max(0, width);
    separatorColor_ = color;
    emit delegate_->sizeHintChanged(QModelIndex());
    view_->doItemsLayout();
}

void DataGrid::setBackgroundColor(const QColor& color)
{
    QPalette p = view_->palette();
    p.setColor(QPalette::Base, color);
    view_->setPalette(p);
}

void DataGrid::setPlain(bool on)
{
    plain_ = on;
    // Plain implies read-only. Turning plain off again does not restore editing.
    if (on)
        setReadOnly(true);
    applyMode();
}

void DataGrid::applyMode()
{
    const bool plain = plain_;
    // Each side part needs both its own flag and the grid not being plain. The flags are kept, so
    // leaving plain mode brings back exactly the parts that were on.
    header_->setVisible(headerVisible_ && !plain);
    indicator_->setVisible(indicatorVisible_ && !plain);
    groupArea_->setVisible(groupAreaVisible_ && !plain);
    footer_->setVisible(footerVisible_ && !plain);
    layout()->setContentsMargins(plain ? QMargins() : QMargins(1, 1, 1, 1));
    view_->setSelectionMode(plain ? QAbstractItemView::NoSelection
                                  : QAbstractItemView::SingleSelection);
    if (plain)
        view_->selectionModel()->clearSelection();
    // Read-only removes every trigger. Otherwise a double click, a click on the selected cell, the
    // edit key or any typed key opens an editor.
    view_->setEditTriggers(
        readOnly_ ? QAbstractItemView::NoEditTriggers
                  : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view_->viewport()->update();
}

void DataGrid::refreshSideParts()
{
    // Hidden parts are not updated; they repaint anyway once shown.
    if (indicator_->isVisible())
        indicator_->update();
    if (footer_->isVisible())
        footer_->update();
}

int DataGrid::firstVisibleColumn() const
{
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        if (!header_->isSectionHidden(logical))
            return logical;
    }
    // Returns 0 even when every column is hidden, so callers always get a column to probe.
    return 0;
}

// --- best fit ----------------------------------------------------------------------------------

void DataGrid::bestFit()
{
    // Fits every shown column. Columns hidden by the user keep their width.
    for (int m = 0; m < grouping_->columnCount(); ++m)
        if (!view_->isColumnHidden(m))
            header_->resizeSection(m, bestFitWidth(m));
}

int DataGrid::bestFitWidth(int modelColumn) const
{
    if (!source_ || modelColumn < 0 || modelColumn >= source_->columnCount())
        return 0;
    const QFontMetrics fm(view_->font());
    // Twice the style's focus-frame margin plus one, plus 6: with a margin of 1, the padding is 10
    // pixels.
    const int pad =
        2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 6;
    // The header caption's width is the least width while the header is shown.
    int width = plain_ || header_->isHidden() ? 0 : header_->contentsWidth(modelColumn);
    const Column* col = columnOfModel(modelColumn);
    // A text cannot be wider than its length in the widest character: most texts of a column
    // need no measuring once a wide one has been seen.
    const int widest = std::max(1, fm.maxWidth());
    auto measure = [&](const QString& text) {
        // A text is measured only when it might be wider than the current width. With the widest
        // character 12 pixels and a padding of 10, a 5-character text needs at most 70 and is
        // skipped once the width is 80.
        if (text.size() * widest + pad <= width)
            return;
        width = std::max(width, fm.horizontalAdvance(text) + pad);
    };

    if (col && col->editor_ == Column::Editor::CheckBox) {
        width = std::max(
            width, view_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view_) + pad);
    } else if (col && col->editor_ == Column::Editor::ImageCombo) {
        int widest = 0;
        if (col->showDescription_)
            for (const auto& item : col->images_)
                widest = std::max(widest, fm.horizontalAdvance(item.description) + 4);
        // 16 pixels for the icon plus the widest description, when descriptions are shown.
        width = std::max(width, 16 + widest + pad);
    } else {
        const int n = source_->rowCount();
        auto measureRow = [&](int r) {
            measure(source_->data(source_->index(r, modelColumn), Qt::DisplayRole).toString());
        };
        if (n <= kFitAllRows) {
            for (int r = 0; r < n; ++r)
                measureRow(r);
        } else {
            const double step = double(n) / kFitSample;
            for (int i = 0; i < kFitSample; ++i)
                measureRow(std::min(n - 1, int(i * step)));
            // The last row is measured on its own, since i * step stops short of it: with 3000
            // rows, the sample ends at 2990.
            measureRow(n - 1);
            // The rows the user is looking at count too.
            QModelIndex idx = view_->indexAt(QPoint(1, 1));
            for (int i = 0; idx.isValid() && i < 100; ++i, idx = view_->indexBelow(idx)) {
                // Rows on screen are mapped back to source rows. Rows that map to a negative
                // number, such as group rows, are skipped.
                const int r = grouping_->sourceRow(idx);
                if (r >= 0)
                    measureRow(r);
            }
        }
        // Sums are written in bold, in the group footers and in the footer.
        QFont bold = view_->font();
        bold.setBold(true);
        const QFontMetrics boldFm(bold);
        auto measureSum = [&](const QString& text) {
            // Sums get 4 pixels beyond the padding, for the bold font.
            width = std::max(width, boldFm.horizontalAdvance(text) + pad + 4);
        };
        if (grouping_->summaries(Placement::GroupFooter).contains(modelColumn)) {
            const int groups = grouping_->groupCount();
            // Groups are sampled with the kFitGroups step; with fewer groups than that, every
            // group is measured.
            const int step = std::max(1, groups / kFitGroups);
            for (int g = 0; g < groups; g += step)
                measureSum(grouping_->formatSum(modelColumn, grouping_->groupSum(g, modelColumn)));
        }
        // The footer sum is measured only while the footer is shown.
        if (footerVisible_)
            measureSum(footerText(modelColumn));
    }
    // In a grouped view the first visible column sits behind the tree's indentation, so it gets
    // that much more.
    if (grouping_->grouped() && modelColumn == firstVisibleColumn())
        width += view_->indentation();
    return width;
}

// --- current row -------------------------------------------------------------------------------

int DataGrid::currentSourceRow() const
{
    // Follows the view's current index, not the source's selection model.
    return grouping_->sourceRow(view_->currentIndex());
}

QModelIndex DataGrid::indexOfSourceRow(int sourceRow, int modelColumn) const
{
    if (!source_ || sourceRow < 0 || sourceRow >= source_->rowCount())
        return QModelIndex();
    // A negative model column is taken as column 0.
    return grouping_->mapFromSource(source_->index(sourceRow, std::max(0, modelColumn)));
}

// Shows the source's current row, opening its group when needed.
void DataGrid::followSource()
{
    if (link_)
        link_->showSourceRow();
}

void DataGrid::showRow(const QModelIndex& idx)
{
    syncing_ = true;
    // The group is opened first, so the row is reachable for the selection and for scrollTo.
    if (idx.parent().isValid() && !view_->isExpanded(idx.parent()))
        view_->expand(idx.parent());
    // The row is selected only when the grid is not plain and either the selection stays visible
    // without focus or focus is inside. Otherwise the row becomes current with the selection
    // cleared.
    const bool select = !plain_ && (!hideSelection_ || hasFocusInside());
    view_->selectionModel()->setCurrentIndex(
        idx, select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                    : QItemSelectionModel::Clear);
    view_->scrollTo(idx);
    syncing_ = false;
    indicator_->update();
}

// The user picked a row: the link moves the source there (posting a pending change first), and
// takes the grid back to the source's row when it refuses.
void DataGrid::viewCurrentChanged(const QModelIndex&, const QModelIndex&)
{
    indicator_->update();
    // A move caused by anything but the search itself ends the search, so the next letter starts a
    // new one.
    if (!searching_)
        searchText_.clear();
}

bool DataGrid::hasFocusInside() const
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == view_ || view_->isAncestorOf(f));
}

void DataGrid::focusChanged(QWidget* old, QWidget* now)
{
    // Only focus crossing into or out of the view matters. Moves within the view and moves
    // elsewhere are ignored.
    const bool wasInside = old && (old == view_ || view_->isAncestorOf(old));
    const bool isInside = now && (now == view_ || view_->isAncestorOf(now));
    if (wasInside == isInside)
        return;
    // Leaving the view always ends the search, whether or not the selection hides.
    if (!isInside)
        searchText_.clear();
    if (!hideSelection_)
        return;
    if (isInside) {
        const QModelIndex current = view_->currentIndex();
        // When focus comes back, the current row is selected again, unless the grid is plain.
        if (current.isValid() && !plain_)
            view_->selectionModel()->select(
                current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        view_->selectionModel()->clearSelection();
    }
}

// Finds the first row, in display order starting at the current one, whose text in the current
// column starts with text, ignoring case. That row becomes current and selected; when no row
// matches, nothing changes.
bool DataGrid::searchFor(const QString& text)
{
    if (!source_ || text.isEmpty())
        return false;
    const QModelIndex current = view_->currentIndex();
    int column = current.isValid() ? current.column() : firstVisibleColumn();
    // Searching a hidden column would match text the user cannot see, so the first visible column
    // is taken instead.
    if (view_->isColumnHidden(column))
        column = firstVisibleColumn();

    // Data rows in the order shown, starting at the current one and wrapping round.
    const int total = grouping_->grouped() ? 0 : source_->rowCount();
    auto rowAt = [&](int g, int i) { return g < 0 ? i : grouping_->sourceRowInGroup(g, i); };
    auto matches = [&](int r) {
        return source_->data(source_->index(r, column))
            .toString()
            .startsWith(text, Qt::CaseInsensitive);
    };
    int found = -1;
    if (!grouping_->grouped()) {
        // The search starts at the current row itself, so typing more can stay on it. With rows
        // Ana and Antonio and Ana current, "a" and then "an" both stay on Ana.
        const int start = std::max(0, currentSourceRow());
        for (int k = 0; k < total && found < 0; ++k) {
            const int r = rowAt(-1, (start + k) % total);
            if (matches(r))
                found = r;
        }
    } else {
        const int groups = grouping_->groupCount();
        int startGroup = 0, startIndex = 0;
        const int cur = currentSourceRow();
        if (cur >= 0) {
            startGroup = grouping_->groupOfSourceRow(cur);
            startIndex = indexOfSourceRow(cur).row();
        } else if (current.isValid() && kindOf(current) != RowKind::Data) {
            // With a group or footer row current, the group number comes from the top-level row.
            // With footers, each group takes two rows, so row 5 is group 2.
            startGroup = grouping_->groupFootersVisible() ? current.row() / 2 : current.row();
        }
        // k runs one past the group count. The last pass visits the start group again from 0 up to
        // startIndex, closing the wrap, while the first pass begins at startIndex.
        for (int k = 0; k <= groups && found < 0; ++k) {
            const int g = (startGroup + k) % std::max(1, groups);
            const int size = grouping_->groupSize(g);
            const int from = k == 0 ? startIndex : 0;
            const int to = k == groups ? startIndex : size;
            for (int i = from; i < to && found < 0; ++i)
                if (matches(rowAt(g, i)))
                    found = rowAt(g, i);
        }
    }
    if (found < 0)
        return false;
    // The search text is stored only on a match, so a failed key leaves the earlier search in
    // place.
    searchText_ = text;
    const QModelIndex idx = indexOfSourceRow(found, column);
    if (idx.parent().isValid())
        view_->expand(idx.parent());
    // The flag keeps viewCurrentChanged from clearing the search text this very move sets.
    searching_ = true;
    view_->selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    searching_ = false;
    view_->scrollTo(idx);
    return true;
}

// --- header menu -------------------------------------------------------------------------------

QMenu* DataGrid::createHeaderMenu(int modelColumn)
{
    // The caller owns the returned menu; showHeaderMenu has it deleted when it closes.
    auto* menu = new QMenu(this);
    if (modelColumn >= 0) {
        const QString field = fieldOfModelColumn(modelColumn);
        // The same entry either ends the grouping by this column or groups by it.
        if (grouping_->grouped() && grouping_->groupColumn() == modelColumn)
            menu->addAction(QStringLiteral("Desagrupar"), this,
                            [this] { setGroupColumn(QString()); });
        else
            menu->addAction(QStringLiteral("Agrupar por esta coluna"), this,
                            [this, modelColumn] { groupByModelColumn(modelColumn); });
    }
    QAction* area = menu->addAction(QStringLiteral("Área de agrupamento"), this,
                                    [this](bool on) { setGroupByAreaVisible(on); });
    area->setCheckable(true);
    area->setChecked(groupAreaVisible_);
    if (grouping_->grouped()) {
        menu->addAction(QStringLiteral("Expandir todos"), this, [this] { expandAll(); });
        menu->addAction(QStringLiteral("Recolher todos"), this, [this] { collapseAll(); });
    }
    menu->addSeparator();
    // Fitting one column is offered only when the menu was opened over a column.
    if (modelColumn >= 0)
        menu->addAction(QStringLiteral("Ajustar largura"), this, [this, modelColumn] {
            header_->resizeSection(modelColumn, bestFitWidth(modelColumn));
        });
    menu->addAction(QStringLiteral("Ajustar todas as colunas"), this, [this] { bestFit(); });
    menu->addSeparator();
    // Quick customisation: every column, ticked while shown.
    QMenu* columns = menu->addMenu(QStringLiteral("Colunas"));
    // Columns are listed in visual order. A column without a caption is listed by its field name
    // or number.
    for (int v = 0; v < header_->count(); ++v) {
        const int m = header_->logicalIndex(v);
        QString caption = captionOf(m);
        if (caption.isEmpty())
            caption = fieldOfModelColumn(m);
        QAction* a = columns->addAction(caption);
        a->setCheckable(true);
        a->setChecked(!view_->isColumnHidden(m));
        a->setData(m);
        connect(a, &QAction::toggled, this, [this, m](bool shown) {
            // Counts the shown columns across all header sections. Unticking the last shown column
            // changes nothing in the view.
            int visible = 0;
            for (int c = 0; c < header_->count(); ++c)
                visible += view_->isColumnHidden(c) ? 0 : 1;
            if (!shown && visible <= 1)
                return;  // the last column stays
            view_->setColumnHidden(m, !shown);
            // Keeps the Column's flag in step, since resolveColumns applies hidden_ and would
            // otherwise undo the user's choice at the next reset.
            if (Column* c = columnOfModel(m))
                c->hidden_ = !shown;
            refreshSideParts();
        });
    }
    return menu;
}

void DataGrid::showHeaderMenu(const QPoint& pos)
{
    // Outside every section the index is -1, and the menu then has no column-specific entries.
    QMenu* menu = createHeaderMenu(header_->logicalIndexAt(pos));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header_->mapToGlobal(pos));
}
