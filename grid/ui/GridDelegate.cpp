/*
 * Draws and edits the grid's cells for the view, asking the GridContext for its settings, the
 * declared column behind each model column and the current index. Painting trims a separator band
 * off the bottom of each cell, takes colours from the column, draws check boxes or pictures in
 * place of text, then adds grid lines and a frame round the current cell. Editing opens one of
 * three editors (a picture combo, a LookupCombo over the header's lookup list, or a line edit),
 * and every write to the model goes through the grid's runEdit. A refused text is kept in the
 * editor's "refusedText" property, so setModelData skips it and isRefused reports it until the
 * user changes it.
 */
#include "grid/ui/GridDelegate.h"

#include "grid/ItemRoles.h"
#include "base/Format.h"
#include "base/Prompter.h"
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

namespace {
// The editor's property holding the text the model refused.
const char* const kRefusedText = "refusedText";
// Room for the line edit's frame and cursor around a date.
const int kDateEditorPadding = 12;
}  // namespace

// The grid is held by pointer and read on every call, so it must outlive the delegate.
GridDelegate::GridDelegate(QWidget* parent, GridContext& grid)
    : QStyledItemDelegate(parent), grid_(&grid)
{
}

void GridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    // A copy, so the state and rect changes below stay local to this paint.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    // Example: with separatorWidth 1 and a cell at y 0 with height 22, the band is the single row
    // y 21 and the content rect shrinks to height 21; sizeHint adds the same width back.
    const int sep = grid_->settings().separatorWidth;
    if (sep > 0) {
        const QRect band(opt.rect.x(), opt.rect.bottom() - sep + 1, opt.rect.width(), sep);
        p->fillRect(band, grid_->settings().separatorColor);
        opt.rect.setHeight(opt.rect.height() - sep);
    }
    const RowKind kind = kindOf(index);
    // The current cell of an editable grid keeps its own colours inside the lit row and is
    // framed, whether or not the grid has the focus.
    const QTreeView* view = grid_->view();
    const bool currentCell = kind == RowKind::Data && !grid_->settings().rowSelectOnly &&
                             !grid_->settings().plain && index == view->currentIndex();
    // An open editor inside the view counts as focus, so the frame stays dark while a cell is
    // being edited.
    const bool focused = view->hasFocus() || (view->isAncestorOf(QApplication::focusWidget()));
    // Rows are not lit under the mouse: a cell shows its own colours until it is selected.
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    // Without this the current cell would take the selection colours of its row instead of the
    // column's own.
    if (currentCell)
        opt.state &= ~QStyle::State_Selected;

    GridColumn* col = grid_->columnOfModel(index.column());
    // Group footers are always drawn bold on the fixed footer background and never as selected.
    if (kind == RowKind::GroupFooter) {
        opt.backgroundBrush = kFooterBackground;
        opt.font.setBold(true);
        opt.state &= ~QStyle::State_Selected;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
    } else {
        QColor background, text;
        // The source row, not the view row, is passed so colours follow the record when rows are
        // grouped; an invalid colour leaves the style's default.
        if (col)
            col->cellColors(index.data(GroupingModel::SourceRowRole).toInt(), background, text);
        if (background.isValid())
            opt.backgroundBrush = background;
        if (text.isValid())
            opt.palette.setColor(QPalette::Text, text);
        if (col && col->editor() == GridColumn::Editor::CheckBox)
            paintCheckBox(p, opt, style, index, *col);
        else if (col && col->editor() == GridColumn::Editor::ImageCombo)
            paintImage(p, opt, style, index, *col);
        else
            style->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
    }
    // Lines run along the right and bottom edges of the trimmed rect, so they sit above the
    // separator band.
    if (grid_->settings().gridColor.isValid()) {
        p->save();
        p->setPen(grid_->settings().gridColor);
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        p->restore();
    }
    if (currentCell) {
        p->save();
        // Darker while the grid has the focus; the pen of 2 inset by 1 keeps the frame inside the
        // cell.
        const QColor frame = focused ? opt.palette.color(QPalette::Highlight).darker(150)
                                     : opt.palette.color(QPalette::Highlight);
        p->setPen(QPen(frame, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(opt.rect).adjusted(1, 1, -1, -1));
        p->restore();
    }
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Width 40 is only nominal; the height adds the separator that paint and updateEditorGeometry
    // take away again, e.g. 22 + 1 = 23.
    return QSize(40, grid_->settings().rowHeight + grid_->settings().separatorWidth);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const
{
    // Returning null opens no editor: read-only grids and group rows or footers cannot be edited.
    if (grid_->settings().readOnly || kindOf(index) != RowKind::Data)
        return nullptr;
    GridColumn* col = grid_->columnOfModel(index.column());
    // Check boxes are toggled in editorEvent without an editor.
    if (col && col->editor() == GridColumn::Editor::CheckBox)
        return nullptr;
    if (col && col->editor() == GridColumn::Editor::ImageCombo) {
        auto* combo = new QComboBox(parent);
        for (const auto& item : std::as_const(col->images()))
            combo->addItem(item.icon, item.description, item.value);
        commitOnChoice(combo);
        return combo;
    }
    // A column whose header offers a lookup list is edited by name in a LookupCombo.
    if (QAbstractItemModel* list = lookupList(index)) {
        auto* combo = new LookupCombo(parent);
        combo->setLookupModel(list);
        combo->setTypedNames(true);
        commitOnChoice(combo);
        // The keys typed reach the box's line, which hands the grid's keys on here too.
        combo->lineEdit()->installEventFilter(const_cast<GridDelegate*>(this));
        return combo;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // A cell takes no more than its field holds.
    const int most =
        index.model()->headerData(index.column(), Qt::Horizontal, ItemRole::MaxLength).toInt();
    // Zero or a missing header value leaves QLineEdit's own limit.
    if (most > 0)
        edit->setMaxLength(most);
    return edit;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* lookup = qobject_cast<LookupCombo*>(editor)) {
        // The lookup is positioned by the row's key rather than the shown text, so two rows with
        // the same name are told apart.
        lookup->showValue(index.data(ItemRole::Key));
        // A key typed replaces the name, as in any cell.
        if (lookup->lineEdit())
            lookup->lineEdit()->selectAll();
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        GridColumn* col = grid_->columnOfModel(index.column());
        if (col && col->editor() == GridColumn::Editor::ImageCombo) {
            // Items are matched by trimmed text, so a padded "A  " matches "A"; the last match
            // wins, and no match leaves -1, an empty box.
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
        // Doubles and dates use the same Format calls that setModelData's probe uses, so an
        // unchanged value compares equal.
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

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const
{
    // The lookup test comes first, so a LookupCombo never reaches the plain combo branch below.
    if (auto* lookup = qobject_cast<LookupCombo*>(editor)) {
        writeLookup(lookup, model, index);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // No item chosen writes nothing, and an unchanged value skips runEdit.
        if (combo->currentIndex() < 0)
            return;
        const QVariant v = combo->currentData();
        if (v != index.data(Qt::EditRole))
            grid_->runEdit([&] { return model->setData(index, v, Qt::EditRole); });
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A text refused once is not handed in again (nor told again) until the user changes it.
        if (isRefused(edit))
            return;
        // The model's current value is rendered through setEditorData into a throwaway edit; e.g.
        // 1.5 shown and left untouched gives equal text and no write, so opening and closing an
        // editor never writes.
        QLineEdit probe;
        setEditorData(&probe, index);
        if (probe.text() == edit->text())
            return;
        // Marked before the model sees it: the refusal's message, told as the write returns,
        // takes the focus from the editor, and the hand-in that this starts must find the text
        // already refused.
        edit->setProperty(kRefusedText, edit->text());
        // Only a write the grid accepted clears the mark; a refusal leaves it, so isRefused stays
        // true until the text changes.
        if (grid_->runEdit([&] { return model->setData(index, edit->text(), Qt::EditRole); }))
            edit->setProperty(kRefusedText, QVariant());
    }
}

void GridDelegate::writeLookup(::LookupCombo* lookup, QAbstractItemModel* model,
                               const QModelIndex& index) const
{
    // A lookup choice is the chosen row's key, so rows of the same name stay apart.
    const QVariant chosen = index.data(ItemRole::Key);
    const QString name = lookup->typedName();
    // An emptied name clears the key, and only when the cell has one.
    if (name.isEmpty()) {
        if (!chosen.isNull() && chosen.isValid())
            grid_->runEdit([&] { return model->setData(index, QVariant(), ItemRole::Key); });
        return;
    }
    // A listed name writes that row's key unless it already is the cell's key.
    const int row = lookup->rowOfName(name);
    if (row >= 0) {
        const QVariant key = lookup->keyAt(row);
        if (key != chosen)
            grid_->runEdit([&] { return model->setData(index, key, ItemRole::Key); });
        return;
    }
    // An empty question from the header means the list takes no new names.
    const QString question =
        index.model()->headerData(index.column(), Qt::Horizontal, ItemRole::NewRowQuestion).toString();
    if (question.isEmpty()) {
        // A list that takes no new names keeps the cell's choice.
        lookup->dropTypedName();
        return;
    }
    // Asked once for a name; the answer "no" leaves it in the editor for the user to mend.
    if (isRefused(lookup))
        return;
    // Marked before asking, for the same reason as the line edit: the prompt takes the focus and
    // may start another hand-in.
    lookup->setProperty(kRefusedText, lookup->currentText());
    // The name fills the question's %1; the mark is cleared only when the user agrees and the new
    // row is written.
    if (Prompter::instance().ask(question.arg(name)) &&
        grid_->runEdit([&] { return model->setData(index, name, ItemRole::NewListRow); }))
        lookup->setProperty(kRefusedText, QVariant());
}

bool GridDelegate::isRefused(const QWidget* editor)
{
    // A null editor or one never refused is not refused.
    const QVariant refused = editor ? editor->property(kRefusedText) : QVariant();
    if (!refused.isValid())
        return false;
    // Compared with the current text, so e.g. "abc" refused and "abcd" typed gives false and the
    // next hand-in tries again.
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return refused.toString() == edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->isEditable() && refused.toString() == combo->currentText();
    return false;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A drop-down showing its list keeps Enter and Esc for the list.
        auto* combo = qobject_cast<QComboBox*>(object);
        // The key may come from a combo's line edit, so its parent is checked too.
        if (!combo && object->parent())
            combo = qobject_cast<QComboBox*>(object->parent());
        const bool listOpen = combo && combo->view() && combo->view()->isVisible();
        // True consumes the key, so the editor never sees what the grid answered.
        if (!listOpen && grid_->editorKey(key))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QRect r = option.rect;
    // The same separator band as in paint is kept out of the editor.
    r.setHeight(r.height() - grid_->settings().separatorWidth);
    // A date is edited whole, however narrow its column.
    if (qobject_cast<QLineEdit*>(editor) && index.data(Qt::EditRole).typeId() == QMetaType::QDate)
        r.setWidth(std::max(r.width(),
                            editor->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) +
                                kDateEditorPadding));
    editor->setGeometry(r);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    GridColumn* col = grid_->columnOfModel(index.column());
    // Anything but an editable check-box data cell is left to the base class.
    if (!col || col->editor() != GridColumn::Editor::CheckBox || kindOf(index) != RowKind::Data ||
        grid_->settings().readOnly || !(model->flags(index) & Qt::ItemIsEditable))
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            // A double click is swallowed so it neither opens an editor nor toggles a second time.
            return true;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint()))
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
    // The new value is the other of the column's two values: checked writes uncheckedValue,
    // otherwise checkedValue.
    const bool checked = col->isChecked(index.data(Qt::EditRole));
    const QVariant other = checked ? col->uncheckedValue() : col->checkedValue();
    grid_->runEdit([&] { return model->setData(index, other, Qt::EditRole); });
    return true;
}

QAbstractItemModel* GridDelegate::lookupList(const QModelIndex& index)
{
    // Null when the header offers no list, which leads createEditor to a plain line edit.
    return index.model()
        ->headerData(index.column(), Qt::Horizontal, ItemRole::LookupList)
        .value<QAbstractItemModel*>();
}

void GridDelegate::commitOnChoice(QComboBox* combo) const
{
    // createEditor is const, so the connection needs a non-const delegate.
    auto* self = const_cast<GridDelegate*>(this);
    // activated fires only on a user's choice, so setCurrentIndex in setEditorData commits
    // nothing.
    connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
}

void GridDelegate::paintCheckBox(QPainter* p, QStyleOptionViewItem& opt, QStyle* style,
                                 const QModelIndex& index, const GridColumn& col) const
{
    // The background and selection are drawn without text, then the indicator is centred on the
    // cell.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    QStyleOptionButton box;
    const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, opt.widget);
    box.rect = QRect(0, 0, size, size);
    box.rect.moveCenter(opt.rect.center());
    // Always enabled; the on or off state follows the column's test of the edit value.
    box.state = QStyle::State_Enabled |
                (col.isChecked(index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off);
    box.palette = QApplication::palette();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, opt.widget);
}

void GridDelegate::paintImage(QPainter* p, QStyleOptionViewItem& opt, QStyle* style,
                              const QModelIndex& index, const GridColumn& col) const
{
    const GridColumn::ImageItem* item = col.imageFor(index.data(Qt::EditRole));
    // With descriptions shown the style draws text and a 16 by 16 icon; otherwise only the icon,
    // centred, over an empty cell; a value with no item shows nothing.
    if (col.showsDescription()) {
        opt.text = item ? item->description : QString();
        if (item && !item->icon.isNull()) {
            opt.icon = item->icon;
            opt.features |= QStyleOptionViewItem::HasDecoration;
            opt.decorationSize = QSize(16, 16);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        return;
    }
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    if (item && !item->icon.isNull()) {
        QRect r(0, 0, 16, 16);
        r.moveCenter(opt.rect.center());
        item->icon.paint(p, r);
    }
}

}  // namespace datagrid
