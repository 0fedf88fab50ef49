/*
 * Builds a data grid widget: a tree view shows a GroupingModel proxy over a flat source model, and
 * a header, a group-by area, a row indicator and a footer are all built with the same GridContext
 * (the grid itself). The source's current row and the view's are kept in step by a CurrentRowLink,
 * while row verbs (new, delete, post, cancel) and edits run through runEdit, which reports
 * failures of an EditableTableModel when the source is one. Columns are declared by field name and
 * found again in the model on every source reset (resolveColumns), which also reapplies captions,
 * hidden columns, grouping, sums and sort. Widths flow from bestFit, which measures each column
 * into wanted_, to layOutColumns, which shares the viewport among them; growAmountColumns widens
 * non-text columns after values change. Keys are split between handleKey (no editor open) and
 * editorKey (an editor open), which together give tab navigation, row verbs and incremental
 * search.
 */
#include "grid/ui/DataGrid.h"

#include "base/Format.h"
#include "base/Guarded.h"
#include "base/Prompter.h"
#include "grid/CurrentRowLink.h"
#include "grid/EditableTableModel.h"
#include "grid/ItemRoles.h"
#include "grid/ui/GridDelegate.h"
#include "grid/ui/GridFooter.h"
#include "grid/ui/GridHeader.h"
#include "grid/ui/GridLook.h"
#include "grid/ui/GridView.h"
#include "grid/ui/GroupByArea.h"
#include "grid/ui/RowIndicator.h"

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
#include <array>
#include <climits>

namespace {

// Rows measured by a best fit: all of a short list, an even spread of a long one.
constexpr int kFitAllRows = 500;
// Longer lists are sampled: rows spaced n / kFitSample apart, plus the last one. For 3000 rows
// that is every tenth row from 0 to 2990, then row 2999.
constexpr int kFitSample = 300;
// Caps how many group footer sums summedWidth formats: with 450 groups the step is 450 / 200 = 2,
// so every second group is measured.
constexpr int kFitGroups = 200;

}  // namespace

using namespace datagrid;

// ---------------------------------------------------------------------------------------------
// The grid

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    // DataGrid converts to GridContext; every part built below is handed this same context.
    GridContext& context = *this;
    // The proxy is the only model the view ever sees; the source is attached to it later, in
    // bindSource.
    grouping_ = new GroupingModel(this);
    view_ = new GridView(this, context);
    header_ = new GridHeader(this, context);
    // Set before setModel, so the header takes the proxy as its model when the view gets it.
    view_->setHeader(header_);
    delegate_ = new GridDelegate(this, context);
    view_->setItemDelegate(delegate_);
    view_->setModel(grouping_);
    groupArea_ = new GroupByArea(this, context);
    indicator_ = new RowIndicator(this, context);
    footer_ = new GridFooter(this, context);
    settings_.gridColor = QColor(0xD4, 0xD4, 0xD4);

    // Row 0 holds the group-by area across both columns, row 1 the indicator beside the view, row
    // 2 the footer under the view's column only, so the footer's cells stand under the view's
    // columns.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(groupArea_, 0, 0, 1, 2);
    layout->addWidget(indicator_, 1, 0);
    layout->addWidget(view_, 1, 1);
    layout->addWidget(footer_, 2, 1);

    // A view submits its model whenever its current row changes. Here the source's current row
    // is moved instead, which posts a pending change itself; a submit on top would also post the
    // row a page has just begun, before the user has typed anything into it.
    QObject::disconnect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, grouping_,
                        &QAbstractItemModel::submit);
    // The view's connection is undone in both connect syntaxes, since either may be the one the
    // view made; a disconnect that matches nothing does nothing.
    QObject::disconnect(view_->selectionModel(),
                        SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), grouping_,
                        SLOT(submit()));
    // Only repaints the indicator and ends a search; moving the source is left to the link.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::viewCurrentChanged);
    // A proxy reset collapses every group in the view, so open groups and the current row are
    // noted just before it and restored right after.
    connect(grouping_, &QAbstractItemModel::modelAboutToBeReset, this,
            &DataGrid::rememberExpansion);
    connect(grouping_, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpansion);
    // New top-level rows may be new groups, which are opened when the others are.
    connect(grouping_, &QAbstractItemModel::rowsInserted, this, &DataGrid::groupRowsInserted);
    // The footer shows totals, so it repaints whenever any sum may have changed.
    connect(grouping_, &GroupingModel::summariesChanged, footer_, qOverload<>(&QWidget::update));
    // Changed data rows are noted for growAmountColumns, which may widen their columns.
    connect(grouping_, &QAbstractItemModel::dataChanged, this, &DataGrid::noteChangedRows);
    // A change of sums carries no rows: the invalid indexes only schedule a growAmountColumns
    // pass, which measures the sums.
    connect(grouping_, &GroupingModel::summariesChanged, this,
            [this] { noteChangedRows(QModelIndex(), QModelIndex()); });
    connect(header_, &QHeaderView::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    // A click on a header sorts by its column; a second one, the other way round.
    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(true);
    // Starts with no sorted column: -1 shows no arrow.
    header_->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header_, &QHeaderView::sortIndicatorChanged, this,
            [this](int logical, Qt::SortOrder order) {
                // applySort raises sorting_ while it moves the arrow itself, so that change is not
                // taken for a click and applied a second time.
                if (sorting_)
                    return;
                // The choice is kept by field name, so it outlives a rebuild of the model's
                // columns; -1 clears the sort field.
                settings_.sortField = logical >= 0 ? fieldOfModelColumn(logical) : QString();
                settings_.sortOrder = order;
                applySort();
            });
    // Resizing or moving a section shifts the columns the indicator and footer line up with, so
    // both repaint.
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(header_, signal, this, [this] { refreshSideParts(); });
    connect(header_, &QHeaderView::geometriesChanged, this, [this] { refreshSideParts(); });
    // Records widths the user drags; resizes made by layOutColumns itself are ignored there.
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { sectionResized(logical, newSize); });
    // Resize and show events of the viewport reach eventFilter, which shares the new width among
    // the columns.
    view_->viewport()->installEventFilter(this);
    // The footer draws under the columns, so it repaints as the view scrolls sideways.
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    // Focus entering or leaving the view shows or hides the selection and ends an incremental
    // search.
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::focusChanged);
    // Applies the default settings: part visibility, selection mode and edit triggers.
    applyMode();
}

DataGrid::~DataGrid()
{
    // Signals from the application and the proxy are cut first, so none reaches the grid while its
    // children are torn down.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(grouping_, nullptr, this, nullptr);
    // Detaches the proxy from the source, which the grid does not own.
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
    // The link of the previous source goes first, before any rebinding, so it is never tied to the
    // new model.
    delete link_;
    link_ = nullptr;
    // Drops the connections an open editor made to the old editable model while editable_ still
    // points at it.
    editorClosed();
    currentRow_ = currentRow;
    // Null for any other model: row keys, beginEdit and failure reports are then skipped.
    editable_ = qobject_cast<EditableTableModel*>(model);
    bindSource(model);
    // Without a current-row selection model there is no link, and the view's current row is not
    // tied to the source's.
    if (currentRow && model) {
        link_ = new CurrentRowLink(currentRow, view_->selectionModel(), this);
        link_->setDeferredReturn(true);
        link_->setShowRow([this](const QModelIndex& idx) { showRow(idx); });
        // A row the user picks is a move the source may refuse (a pending row it cannot write).
        // A new row nobody typed into is dropped rather than written.
        link_->setMoveGuard([this](const std::function<bool()>& move) {
            if (untouchedNewRow())
                runRowVerb(RowVerb::Cancel);
            return runEdit(move);
        });
        // Row states come through the vertical header, so only vertical header changes repaint the
        // indicator.
        connect(model, &QAbstractItemModel::headerDataChanged, indicator_,
                [this](Qt::Orientation o) {
                    if (o == Qt::Vertical)
                        indicator_->update();
                });
        // Brings the view to the source's current row right away.
        followSource();
    }
}

void DataGrid::setSumFormatter(GroupingModel::SumFormatter formatter)
{
    // Read on every use through the proxy's formatter set in bindSource, so a later call takes
    // effect without rebinding.
    sumFormatter_ = std::move(formatter);
}

void DataGrid::bindSource(QAbstractItemModel* model)
{
    // Only connections to this grid are cut; the old model's other receivers keep theirs.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = model;
    // The proxy's formatter calls back into the grid each time; without a caller's formatter
    // Format::number writes the sum.
    grouping_->setSumFormatter([this](int column, double sum) {
        return sumFormatter_ ? sumFormatter_(column, sum) : Format::number(sum);
    });
    grouping_->setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::resolveColumns);
        // A reset from an empty list to a filled one is a first load: it triggers a best fit here
        // and a search for the remembered row in showRowAfterReset.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { emptyBeforeReset_ = source_->rowCount() == 0; });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // A plain grid never fits its columns by itself.
            if (emptyBeforeReset_ && source_->rowCount() > 0 && !settings_.plain)
                fitSoon();
        });
        connect(
            model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); });
        // Anything written into the new row (a cell, the editor panel) makes it the user's.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    // Any written range covering the marked new row makes it the user's, so it is
                    // no longer cancelled when left.
                    if (untouched_.isValid() && untouched_.row() >= topLeft.row() &&
                        untouched_.row() <= bottomRight.row())
                        untouched_ = QPersistentModelIndex();
                });
    }
    // Resolved at once, also when the model is null, which leaves every column at -1.
    resolveColumns();
}

// Example: inserting rows 0..2 into a list that now has 3 rows means it was empty before, so a fit
// is queued; inserting into a filled list does nothing.
void DataGrid::sourceRowsInserted(int first, int last)
{
    // The first rows of an empty list: the columns take their widths from them.
    if (source_->rowCount() == last - first + 1 && !settings_.plain)
        fitSoon();
}

// A group made by an insert opens like the others: expanded unless the user closed one.
void DataGrid::groupRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Only top-level rows can be groups; rows inserted under a group row are data rows.
    if (parent.isValid())
        return;
    // Turns false at the first collapsed group among the rows that were already there; with no
    // earlier groups it stays true and the new ones open.
    bool othersOpen = true;
    for (int r = 0; r < grouping_->rowCount() && othersOpen; ++r) {
        if (r >= first && r <= last)
            continue;
        const QModelIndex i = grouping_->index(r, 0);
        if (grouping_->rowKind(i) == GroupingModel::RowKind::Group && !view_->isExpanded(i))
            othersOpen = false;
    }
    if (!othersOpen)
        return;
    // Only group rows are expanded; footers and flat rows in the range are skipped.
    for (int r = first; r <= last; ++r) {
        const QModelIndex i = grouping_->index(r, 0);
        if (grouping_->rowKind(i) == GroupingModel::RowKind::Group)
            view_->expand(i);
    }
}

void DataGrid::fitSoon()
{
    // Calls coalesce: any number before the event loop runs give a single bestFit.
    if (fitPending_)
        return;
    fitPending_ = true;
    // The timer is bound to the grid, so it does not run once the grid is gone.
    QTimer::singleShot(0, this, [this] {
        // A fit made meanwhile has served the request.
        if (fitPending_)
            bestFit();
    });
}

// --- columns -----------------------------------------------------------------------------------

DataGrid::Column& DataGrid::addColumn(const QString& field)
{
    // Each added column sends the full list of declared fields again and resolves every column.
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
    // Fields match without regard to case; the first declared column of that field wins.
    for (const auto& c : columns_)
        if (c->field_.compare(field, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// When no column maps to this model column, a Column with no field is made in modelColumns_;
// resolveColumns never looks such a column up again, so it keeps this model column.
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
    // Index among declared columns only; out of range gives null.
    return i >= 0 && i < int(columns_.size()) ? columns_[size_t(i)].get() : nullptr;
}

DataGrid::Column* DataGrid::columnOfModel(int modelColumn) const
{
    if (modelColumn < 0)
        return nullptr;
    // A declared column wins over an undeclared one on the same model column.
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
    // Runs again even when the model has just reset during the signal; the second run finds the
    // same fields.
    resolveColumns();
}

// Finds each declared column's model column again (a model's fields may come and go with
// its statement) and applies captions, hidden columns, widths, grouping and sums.
void DataGrid::resolveColumns()
{
    // Each declared field is looked up anew; -1 while the source lacks it.
    for (const auto& c : columns_)
        c->modelColumn_ = modelColumnOfField(c->field_);
    const int count = grouping_->columnCount();
    // Model columns no Column claims get an empty QVariant as their proxy caption, in place of any
    // caption set there before.
    for (int m = 0; m < count; ++m)
        if (!columnOfModel(m))
            grouping_->setHeaderData(m, Qt::Horizontal, QVariant());
    for (const auto& c : columns_)
        applyColumnLook(*c);
    for (const auto& c : modelColumns_)
        applyColumnLook(*c);
    // An empty or unknown group field leaves the proxy flat (-1).
    const auto& fieldColumns = modelColumnsOf(QStringList{settings_.groupField});
    grouping_->setGroupColumn(
        settings_.groupField.isEmpty() || fieldColumns.isEmpty() ? -1 : fieldColumns.front());
    // sums[0], [1] and [2] follow the Placement order GroupRow, GroupFooter, Footer, as
    // setSummaries indexes them by int(where).
    grouping_->setSummaries(Placement::GroupRow, modelColumnsOf(settings_.sums[0]));
    grouping_->setSummaries(Placement::GroupFooter, modelColumnsOf(settings_.sums[1]));
    grouping_->setSummaries(Placement::Footer, modelColumnsOf(settings_.sums[2]));
    // The sort field too may have moved to another model column.
    applySort();
    groupArea_->update();
    footer_->update();
}

void DataGrid::applyColumnLook(Column& c)
{
    const int m = c.modelColumn_;
    // A column whose field the source lacks, or beyond the proxy's columns, keeps its look for a
    // later resolve.
    if (m < 0 || m >= grouping_->columnCount())
        return;
    // A column with no caption of its own gets an empty QVariant, so the source's caption shows.
    grouping_->setHeaderData(m, Qt::Horizontal, c.caption_ ? QVariant(*c.caption_) : QVariant());
    view_->setColumnHidden(m, c.hidden_);
    // A width set before its column existed is applied once, on the first resolve that finds it,
    // and is not forced again after the user resizes.
    if (c.widthPending_ && c.width_ > 0) {
        header_->resizeSection(m, c.width_);
        c.widthPending_ = false;
    }
}

QList<int> DataGrid::modelColumnsOf(const QStringList& fields) const
{
    QList<int> out;
    for (const QString& f : fields) {
        // The FieldName header role is tried first, without regard to case.
        int m = modelColumnOfField(f);
        if (m < 0 && source_) {
            // A plain model names its columns by their captions, or by number.
            bool isNumber = false;
            // Example: with 5 source columns "3" gives column 3; "7" is a number out of range and
            // is then tried as a caption.
            const int n = f.toInt(&isNumber);
            if (isNumber && n >= 0 && n < source_->columnCount())
                m = n;
            // Captions must match exactly, case included; the first match wins.
            for (int c = 0; m < 0 && c < source_->columnCount(); ++c)
                if (source_->headerData(c, Qt::Horizontal).toString() == f)
                    m = c;
        }
        // Fields that match nothing are dropped, so the list may come out shorter than the one
        // given.
        if (m >= 0)
            out << m;
    }
    return out;
}

QString DataGrid::fieldOfModelColumn(int modelColumn) const
{
    if (source_ && modelColumn >= 0) {
        // The source's field name when it gives one; else the column number as text, which
        // modelColumnsOf accepts back. -1 gives an empty string, which clears a sort or grouping.
        const QString name =
            source_->headerData(modelColumn, Qt::Horizontal, ItemRole::FieldName).toString();
        if (!name.isEmpty())
            return name;
    }
    return modelColumn >= 0 ? QString::number(modelColumn) : QString();
}

QString DataGrid::captionOf(int modelColumn) const
{
    if (modelColumn < 0)
        return QString();
    // Read from the proxy, so a caption set on a Column shows over the source's.
    return grouping_->headerData(modelColumn, Qt::Horizontal).toString();
}

// --- editing -----------------------------------------------------------------------------------

void DataGrid::setReadOnly(bool on)
{
    settings_.readOnly = on;
    // The proxy refuses edits itself, whatever the view's triggers.
    grouping_->setReadOnly(on);
    applyMode();
}

int DataGrid::modelColumnOfField(const QString& field) const
{
    // No source or an empty field gives -1; fields match without regard to case, first match.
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
    // Read from the source's current-row selection model, not the view, so it stays valid on a
    // group row.
    return currentRow_ && currentRow_->currentIndex().isValid() ? currentRow_->currentIndex().row()
                                                                : -1;
}

RowState DataGrid::currentRowState() const
{
    const int row = sourceCurrentRow();
    if (!source_ || row < 0)
        return RowState::Browse;
    // The source reports the state through the RowState role of the vertical header; with no
    // current row it counts as browsing.
    return RowState(source_->headerData(row, Qt::Vertical, ItemRole::RowState).toInt());
}

bool DataGrid::insertRow()
{
    // The source tells through the CanInsert role whether rows can be added now; any horizontal
    // section answers, and section 0 is asked.
    if (settings_.readOnly || !source_ ||
        !source_->headerData(0, Qt::Horizontal, ItemRole::CanInsert).toBool())
        return false;
    const int row = sourceCurrentRow();
    // The new row goes before the current one, or at the end when there is none: 10 rows and no
    // current row give insertRows(10, 1).
    return runEdit([&] { return source_->insertRows(row >= 0 ? row : source_->rowCount(), 1); });
}

bool DataGrid::deleteRow()
{
    const int row = sourceCurrentRow();
    if (settings_.readOnly || !source_ || row < 0 ||
        !source_->headerData(0, Qt::Horizontal, ItemRole::CanRemove).toBool())
        return false;
    // The user confirms through the Prompter first; a refusal returns false without touching the
    // source.
    if (!Prompter::instance().message(QStringLiteral("Apagar registro?"), MessageKind::Question))
        return false;
    return runEdit([&] { return source_->removeRows(row, 1); });
}

bool DataGrid::runRowVerb(RowVerb verb)
{
    if (settings_.readOnly || !source_)
        return false;
    // A handler set by the caller takes every verb in place of defaultRowVerb.
    const bool done = rowVerbs_ ? rowVerbs_(verb) : defaultRowVerb(verb);
    // A navigator that began the row has the grid take the typing there itself.
    if (done && verb == RowVerb::New && !rowVerbs_)
        focusEntryCell();
    return done;
}

bool DataGrid::defaultRowVerb(RowVerb verb)
{
    switch (verb) {
        case RowVerb::New:
            return insertRow();
        case RowVerb::Delete:
            return deleteRow();
        case RowVerb::Post:
            // Posting writes the pending row through the source's submit.
            return runEdit([this] { return source_->submit(); });
        case RowVerb::Cancel:
            // revert returns nothing, so the editable model's failure, when there is one, decides
            // whether the cancel counts as done.
            return runEdit([this] {
                source_->revert();
                return !(editable_ && editable_->failure());
            });
    }
    return false;
}

bool DataGrid::takesTab() const
{
    // Tab moves between cells only in an editable, interactive grid bound to a source.
    return !settings_.readOnly && !settings_.rowSelectOnly && !settings_.plain && source_;
}

bool DataGrid::handleKey(QKeyEvent* e)
{
    // While an editor is open keys go to editorKey; none are taken here.
    if (view_->isEditing())
        return false;
    // The keypad modifier is masked, so keypad Enter and Insert act like the main keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    // Ctrl+Tab leaves the grid forward, Ctrl+Shift+Tab or Ctrl+Backtab backward.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        leaveGrid(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    // Row verbs need an editable grid tied to a current-row selection.
    const bool rows = !settings_.readOnly && currentRow_;
    if (rows && ((key == Qt::Key_Insert && mods == Qt::NoModifier) ||
                 (key == Qt::Key_N && mods == Qt::ControlModifier))) {
        runRowVerb(RowVerb::New);
        return true;
    }
    if (rows && key == Qt::Key_Delete && mods == Qt::ControlModifier) {
        runRowVerb(RowVerb::Delete);
        return true;
    }
    // Enter posts only a row being edited or inserted; in Browse it falls through to the view.
    if (rows && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (mods == Qt::NoModifier || mods == Qt::ControlModifier) &&
        currentRowState() != RowState::Browse) {
        runRowVerb(RowVerb::Post);
        showCurrentComfortably();
        return true;
    }
    // Backspace and Escape are taken only while a search text exists.
    if (settings_.incrementalSearch) {
        if (key == Qt::Key_Backspace && !searchText_.isEmpty()) {
            searchText_.chop(1);
            view_->viewport()->update();
            return true;
        }
        // Escape first ends a search; only a second one cancels the row.
        if (key == Qt::Key_Escape && !searchText_.isEmpty()) {
            searchText_.clear();
            return true;
        }
        const QString text = e->text();
        // Modified keys never search, and a space only extends a search already begun, so a
        // leading space reaches the view.
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            !text.isEmpty() && text.at(0).isPrint() &&
            !(text == QLatin1String(" ") && searchText_.isEmpty())) {
            // searchFor keeps the text only when a row matches, so a letter that matches nothing
            // is dropped.
            searchFor(searchText_ + text);
            return true;
        }
    }
    // Cancel only a row being edited or inserted; in Browse Escape goes on to the view.
    if (key == Qt::Key_Escape && currentRowState() != RowState::Browse) {
        runRowVerb(RowVerb::Cancel);
        return true;
    }
    return false;
}

bool DataGrid::editorKey(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool control = mods & Qt::ControlModifier;
    switch (e->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool forward = e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier);
            // Ctrl+Tab leaves the grid only after the editor's text is accepted; plain Tab goes to
            // moveByTab, which commits the editor itself.
            if (control) {
                if (view_->finishEditing(true))
                    leaveGrid(forward);
            } else {
                moveByTab(forward);
            }
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with Shift, Alt or Meta is left to the editor.
            if (mods != Qt::NoModifier && mods != Qt::ControlModifier)
                return false;
            // The text goes in; Ctrl+Enter posts the row at once.
            if (view_->finishEditing(true)) {
                view_->setFocus(Qt::OtherFocusReason);
                if (control && currentRowState() != RowState::Browse) {
                    runRowVerb(RowVerb::Post);
                    showCurrentComfortably();
                }
            }
            return true;
        case Qt::Key_Escape:
            // The editor's text is dropped; the row's own change stays for a later Escape in
            // handleKey to cancel.
            view_->finishEditing(false);
            view_->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Insert:
        case Qt::Key_N:
            // Only a bare Insert or Ctrl+N begins a row; a typed N or a modified Insert reaches
            // the editor.
            if ((e->key() == Qt::Key_Insert && mods != Qt::NoModifier) ||
                (e->key() == Qt::Key_N && mods != Qt::ControlModifier))
                return false;
            // A text the source refuses keeps the editor open and no row is begun.
            if (view_->finishEditing(true)) {
                view_->setFocus(Qt::OtherFocusReason);
                runRowVerb(RowVerb::New);
            }
            return true;
        default:
            return false;
    }
}

bool DataGrid::tabKey(bool forward)
{
    if (!takesTab())
        return false;
    moveByTab(forward);
    return true;
}

QList<int> DataGrid::tabStops(int sourceRow) const
{
    QList<int> out;
    // No stops in a read-only grid or for a row below 0.
    if (!source_ || sourceRow < 0 || settings_.readOnly)
        return out;
    // Stops follow the screen order of visible columns and skip cells the source won't edit and
    // keys it generates itself.
    for (int c : visibleColumns()) {
        const QModelIndex at = source_->index(sourceRow, c);
        if (!(source_->flags(at) & Qt::ItemIsEditable) ||
            source_->headerData(c, Qt::Horizontal, ItemRole::GeneratedKey).toBool())
            continue;
        const Column* col = columnOfModel(c);
        // A Column can drop a stop per row through isTabStop.
        if (col && !col->isTabStop(sourceRow))
            continue;
        out << c;
    }
    return out;
}

void DataGrid::goToCell(const QModelIndex& idx)
{
    if (!idx.isValid())
        return;
    // A data row inside a collapsed group could not become current visibly, so its group opens
    // first.
    if (idx.parent().isValid() && !view_->isExpanded(idx.parent()))
        view_->expand(idx.parent());
    // The link may refuse the move; then the current index stays elsewhere and no scroll follows.
    view_->selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Away from the view's bottom edge, where a new row or the next one would land.
    if (view_->currentIndex() == idx)
        showCurrentComfortably();
    view_->setFocus(Qt::TabFocusReason);
}

// Returns the source row shown after (or before) sourceRow, or after the view's current row when
// sourceRow is -1; -1 past either end.
int DataGrid::neighbourRow(int sourceRow, bool after) const
{
    const int step = after ? 1 : -1;
    if (!grouping_->grouped()) {
        const QModelIndex idx =
            sourceRow >= 0 ? indexOfSourceRow(sourceRow) : view_->currentIndex();
        // Flat example: current on view row 4, going forward gives the source row of view row 5;
        // with no current index forward starts at row 0, backward finds nothing.
        const int p = idx.isValid() ? idx.row() + step : (after ? 0 : -1);
        return p >= 0 && p < grouping_->rowCount() ? grouping_->sourceRow(grouping_->index(p, 0))
                                                   : -1;
    }
    // With no row to start from, i is set one step short of 0 so the step below lands on the first
    // row of group 0 going forward; going back it finds nothing.
    int g = 0, i = after ? -1 : 0;
    if (sourceRow >= 0) {
        g = grouping_->groupOfSourceRow(sourceRow);
        // A data row is a child of its group row, so its index row is its place within the group.
        i = indexOfSourceRow(sourceRow).row();
    } else if (const QModelIndex cur = view_->currentIndex(); cur.isValid()) {
        // A group row stands before its rows, its footer after them.
        g = grouping_->groupFootersVisible() ? cur.row() / 2 : cur.row();
        if (kindOf(cur) == RowKind::GroupFooter)
            i = after ? grouping_->groupSize(g) - 1 : grouping_->groupSize(g);
    }
    i += step;
    // Groups are walked in display order; an index outside the group moves to the next or previous
    // one.
    while (g >= 0 && g < grouping_->groupCount()) {
        if (i >= 0 && i < grouping_->groupSize(g))
            return grouping_->sourceRowInGroup(g, i);
        g += step;
        i = after ? 0 : grouping_->groupSize(g) - 1;
    }
    return -1;
}

void DataGrid::moveByTab(bool forward)
{
    if (view_->isEditing() && !view_->finishEditing(true))
        return;  // a refused text stays for the user to mend
    const QModelIndex current = view_->currentIndex();
    // -1 on a group or footer row.
    int row = grouping_->sourceRow(current);
    if (row < 0) {
        // On a group row: the row after (or before) it.
        row = neighbourRow(-1, forward);
        if (row >= 0) {
            const QList<int> stops = tabStops(row);
            if (!stops.isEmpty())
                goToCell(indexOfSourceRow(row, forward ? stops.front() : stops.back()));
        }
        return;
    }
    const QList<int> stops = tabStops(row);
    // The next stop in screen order from the current column, wherever that column is.
    const int here = header_->visualIndex(current.column());
    int next = -1;
    if (forward) {
        for (int c : stops)
            if (header_->visualIndex(c) > here) {
                next = c;
                break;
            }
    } else {
        for (auto it = stops.crbegin(); it != stops.crend(); ++it)
            if (header_->visualIndex(*it) < here) {
                next = *it;
                break;
            }
    }
    if (next >= 0) {
        goToCell(indexOfSourceRow(row, next));
        return;
    }
    // Going back past the first stop lands on the previous row's last stop, without posting.
    if (!forward) {
        const int previous = neighbourRow(row, false);
        if (previous < 0)
            return;
        const QList<int> back = tabStops(previous);
        if (!back.isEmpty())
            goToCell(indexOfSourceRow(previous, back.back()));
        return;
    }
    // Past the last cell: the row is posted, then the typing goes on in the next row, or in a
    // new one after a new row (a run of new entries) and after the last row.
    const bool wasNew = currentRowState() == RowState::Insert;
    // A post the source refuses keeps the cursor where it is.
    if (currentRowState() != RowState::Browse && !runRowVerb(RowVerb::Post))
        return;
    // After a new row the next step is another new row, never the row that follows it.
    const int following = wasNew ? -1 : neighbourRow(currentSourceRow(), true);
    if (following < 0) {
        // With no row after, a new one is begun; when that is refused the current row is brought
        // into view.
        if (runRowVerb(RowVerb::New))
            focusEntryCell();
        else
            showCurrentComfortably();
        return;
    }
    const QList<int> ahead = tabStops(following);
    if (!ahead.isEmpty())
        goToCell(indexOfSourceRow(following, ahead.front()));
}

void DataGrid::leaveGrid(bool forward)
{
    // Walks the focus chain from the grid, skipping its own children and widgets hidden, disabled,
    // not taking Tab or in another window; the guard bounds the walk at 10000 steps should the
    // chain not come back to the grid.
    QWidget* w = forward ? nextInFocusChain() : previousInFocusChain();
    for (int guard = 0; w && w != this && guard < 10000; ++guard) {
        if (!isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && w->window() == window()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    }
}

bool DataGrid::untouchedNewRow() const
{
    // True only for the row focusEntryCell marked, while still current and in Insert and before
    // any write or editor touched it.
    return untouched_.isValid() && currentRowState() == RowState::Insert &&
           untouched_.row() == sourceCurrentRow();
}

bool DataGrid::runEdit(const std::function<bool()>& edit)
{
    // The edit runs through guardedCall together with a callable that yields the editable model's
    // failure, or an empty exception_ptr for any other model.
    return guardedCall(edit,
                       [this] { return editable_ ? editable_->failure() : std::exception_ptr(); });
}

// An editor that opens begins its row's edit at once, so that the navigator and the panel's
// controls are in step before the first character lands; from then on, until it closes, it
// hands its text in when the source is about to write the row and drops it when the row is
// cancelled, wherever the focus is.
void DataGrid::editorOpened(const QModelIndex& viewIndex)
{
    const int row = grouping_->sourceRow(viewIndex);
    // Group and footer rows, and models other than EditableTableModel, begin no edit.
    if (row < 0 || !editable_)
        return;
    // Opening an editor on the marked new row counts as touching it.
    if (untouched_.isValid() && untouched_.row() == row)
        untouched_ = QPersistentModelIndex();
    // UniqueConnection keeps repeated opens from connecting the same slot twice.
    connect(editable_, &EditableTableModel::handInRequested, this, &DataGrid::handInEditor,
            Qt::UniqueConnection);
    connect(editable_, &EditableTableModel::dropRequested, this, &DataGrid::dropEditor,
            Qt::UniqueConnection);
    // An edit already begun, or a new row, is not begun again.
    if (currentRowState() == RowState::Browse)
        runEdit([&] { return editable_->beginEdit(row); });
}

void DataGrid::editorClosed()
{
    if (!editable_)
        return;
    // After this the source writes or cancels the row without asking the grid for editor text.
    disconnect(editable_, &EditableTableModel::handInRequested, this, &DataGrid::handInEditor);
    disconnect(editable_, &EditableTableModel::dropRequested, this, &DataGrid::dropEditor);
}

void DataGrid::handInEditor()
{
    // A text the source refused stays in its editor, and the row is not written.
    if (!view_->finishEditing(true) && editable_)
        editable_->refuseHandIn();
}

void DataGrid::dropEditor()
{
    // The open editor's text is thrown away and it closes.
    view_->finishEditing(false);
}

void DataGrid::focusEntryCell()
{
    const int row = sourceCurrentRow();
    if (row < 0 || settings_.readOnly)
        return;
    const QList<int> stops = tabStops(row);
    // The first empty stop (null, invalid or blank text) wins, else the first stop: stops 1, 3, 4
    // with column 3 empty give column 3.
    int entry = stops.isEmpty() ? -1 : stops.front();
    for (int c : stops) {
        const QVariant v = source_->index(row, c).data(Qt::EditRole);
        if (v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty()) {
            entry = c;
            break;
        }
    }
    if (entry >= 0)
        goToCell(indexOfSourceRow(row, entry));
    view_->setFocus(Qt::OtherFocusReason);
    // A row still in Insert is marked untouched, so leaving it before anything is written cancels
    // it.
    if (currentRowState() == RowState::Insert)
        untouched_ = QPersistentModelIndex(source_->index(row, 0));
}

void DataGrid::focusField(const QString& field)
{
    const int row = sourceCurrentRow();
    // Found by field without regard to case; a field with no declared column is ignored.
    const GridColumn* col = column(field);
    if (row < 0 || !col)
        return;
    const QModelIndex at = indexOfSourceRow(row, col->modelColumn());
    if (at.isValid()) {
        view_->setCurrentIndex(at);
        view_->scrollTo(at);
    }
    view_->setFocus(Qt::OtherFocusReason);
}

// --- grouping and sums -------------------------------------------------------------------------

void DataGrid::setGroupColumn(const QString& field)
{
    // Setting the same field again neither regroups nor signals.
    if (field == settings_.groupField)
        return;
    settings_.groupField = field;
    const QList<int> m = modelColumnsOf(QStringList{field});
    // An empty or unknown field leaves the rows flat.
    grouping_->setGroupColumn(field.isEmpty() || m.isEmpty() ? -1 : m.front());
    groupArea_->update();
    emit groupingChanged(field);
}

// The order chosen by field is found again in the model's columns (which may come and go with
// the statement) and shown by the header's arrow.
void DataGrid::applySort()
{
    const QList<int> found = modelColumnsOf(QStringList{settings_.sortField});
    const int m = settings_.sortField.isEmpty() || found.isEmpty() ? -1 : found.front();
    // Guards the header's signal so the arrow moved here does not call applySort again.
    sorting_ = true;
    header_->setSortIndicator(m, settings_.sortOrder);
    sorting_ = false;
    // -1 gives back the source's order.
    grouping_->sort(m, settings_.sortOrder);
}

int DataGrid::groupColumn() const
{
    return grouping_->groupColumn();
}

void DataGrid::groupByModelColumn(int modelColumn)
{
    // Columns without a field name are grouped by their number as text.
    const QString field = fieldOfModelColumn(modelColumn);
    if (!field.isEmpty())
        setGroupColumn(field);
}

void DataGrid::setSummaries(Placement where, const QStringList& fields)
{
    // Placement's order indexes sums: GroupRow 0, GroupFooter 1, Footer 2.
    const int i = int(where);
    settings_.sums[i] = fields;
    grouping_->setSummaries(where, modelColumnsOf(fields));
    footer_->update();
}

QStringList DataGrid::summaries(Placement where) const
{
    return settings_.sums[int(where)];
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
    settings_.footerVisible = on;
    applyMode();
}

QString DataGrid::footerText(int modelColumn) const
{
    // Only columns summed in the footer show a total; others show nothing.
    if (!grouping_->summaries(Placement::Footer).contains(modelColumn))
        return QString();
    return grouping_->formatSum(modelColumn, grouping_->totalSum(modelColumn));
}

void DataGrid::setGroupByAreaVisible(bool on)
{
    settings_.groupAreaVisible = on;
    applyMode();
}

void DataGrid::expandAll()
{
    // Laying out every row again is the costly part: none when every group is open already.
    bool allOpen = true;
    // Stops at the first closed group.
    for (int g = 0; g < grouping_->groupCount() && allOpen; ++g)
        allOpen = view_->isExpanded(grouping_->groupIndex(g));
    if (!allOpen)
        view_->expandAll();
}

void DataGrid::collapseAll()
{
    view_->collapseAll();
}

void DataGrid::rememberExpansion()
{
    // The current row is noted on every reset, groups or not.
    rememberCurrentRow();
    const int n = grouping_->groupCount();
    // With no groups the earlier record stays, so a reset through an empty reading keeps what was
    // open before it.
    if (n == 0)
        return;
    expanded_.clear();
    allExpanded_ = true;
    // Groups are remembered by their text, which outlives the reset while their positions may not.
    for (int g = 0; g < n; ++g) {
        if (view_->isExpanded(grouping_->groupIndex(g)))
            expanded_.insert(grouping_->groupText(g));
        else
            allExpanded_ = false;
    }
    // When all were open, the set is emptied and the flag alone opens every group after the reset,
    // new ones included.
    if (allExpanded_)
        expanded_.clear();
}

// After a reset (a reload, the display switched on again, a new grouping) the groups the user
// had open are opened again and the current row is found again.
void DataGrid::restoreExpansion()
{
    // The reset has left the view's layout pending: the groups opened here are only noted, and
    // the rows are laid out once, when they are first needed.
    const int n = grouping_->groupCount();
    for (int g = 0; g < n; ++g)
        if (allExpanded_ || expanded_.contains(grouping_->groupText(g)))
            view_->expand(grouping_->groupIndex(g));
    followSource();
    showRowAfterReset();
    refreshSideParts();
}

void DataGrid::rememberCurrentRow()
{
    // Rows read again after the record set was closed come with an empty reading in between:
    // the row the user was on is the one before it.
    const QModelIndex current = view_->currentIndex();
    const int row = grouping_->sourceRow(current);
    // Only a data row of an editable model is remembered; otherwise the earlier record stays.
    if (row < 0 || !editable_)
        return;
    // A key, not a row number, so the same record is found after the rows are read again.
    rememberedKey_ = editable_->rowKey(row);
    rememberedColumn_ = current.column();
}

void DataGrid::showRowAfterReset()
{
    if (!editable_ || !currentRow_ || !source_ || source_->rowCount() == 0)
        return;
    // Only a reset out of an empty list looks for the remembered row.
    if (!emptyBeforeReset_) {
        // The rows shown again in place (the display switched on, a new grouping): the source's
        // row stands.
        showCurrentComfortably();
        return;
    }
    // A key the new rows no longer hold gives -1, and the first row shown is taken.
    int row = rememberedKey_.isValid() ? editable_->rowOfKey(rememberedKey_) : -1;
    const bool found = row >= 0;
    if (!found) {
        // The first row shown.
        const std::vector<int> order =
            grouping_->grouped() ? std::vector<int>{grouping_->sourceRowInGroup(0, 0)}
                                 : std::vector<int>{grouping_->sourceRow(grouping_->index(0, 0))};
        row = order.front();
    }
    if (row < 0)
        return;
    // The remembered column when the source still has it, else the first visible one.
    const int column = rememberedColumn_ >= 0 && rememberedColumn_ < source_->columnCount()
                           ? rememberedColumn_
                           : firstVisibleColumn();
    if (currentRow_->currentIndex().row() != row)
        currentRow_->setCurrentIndex(source_->index(row, column), QItemSelectionModel::NoUpdate);
    const QModelIndex at = indexOfSourceRow(row, column);
    // Only when the view has followed onto that row is its column set and the row noted again.
    if (at.isValid() && grouping_->sourceRow(view_->currentIndex()) == row) {
        if (view_->currentIndex().column() != column)
            view_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        rememberedKey_ = editable_->rowKey(row);
        rememberedColumn_ = column;
    }
    // A row found again is brought into view; the first row is shown from the top-left corner.
    if (found) {
        showCurrentComfortably();
    } else {
        view_->scrollToTop();
        view_->horizontalScrollBar()->setValue(0);
    }
}

void DataGrid::showCurrentComfortably()
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid())
        return;
    if (current.parent().isValid() && !view_->isExpanded(current.parent()))
        view_->expand(current.parent());
    const QRect r = view_->visualRect(current);
    // At least 1 px, so a zero row height still leaves a margin.
    const int h = std::max(1, settings_.rowHeight);
    const int height = view_->viewport()->height();
    // Fully inside, with a row to spare below (and above, unless it is the first row).
    const bool comfortable = r.isValid() && r.top() >= 0 && r.bottom() + h <= height;
    // Example: viewport 300 px, rows 20 px: a row whose bottom is at 285 is not comfortable (285 +
    // 20 > 300) and is centred instead.
    view_->scrollTo(current, comfortable ? QAbstractItemView::EnsureVisible
                                         : QAbstractItemView::PositionAtCenter);
}

// --- look --------------------------------------------------------------------------------------

void DataGrid::setRowHeight(int pixels)
{
    // Zero or negative heights and the current height change nothing.
    if (pixels == settings_.rowHeight || pixels <= 0)
        return;
    settings_.rowHeight = pixels;
    // An invalid index makes the view ask every row its size again.
    emit delegate_->sizeHintChanged(QModelIndex());
    view_->doItemsLayout();
    // The footer's height follows the row height.
    footer_->updateHeight();
    refreshSideParts();
}

void DataGrid::setRowIndicatorVisible(bool on)
{
    settings_.indicatorVisible = on;
    applyMode();
}

void DataGrid::setHeaderVisible(bool on)
{
    settings_.headerVisible = on;
    applyMode();
}

void DataGrid::setRowSelectOnly(bool on)
{
    settings_.rowSelectOnly = on;
    view_->viewport()->update();
}

void DataGrid::setHideSelectionWithoutFocus(bool on)
{
    settings_.hideSelection = on;
    // Without focus inside the view the selection disappears at once.
    if (on && !hasFocusInside())
        view_->selectionModel()->clearSelection();
}

void DataGrid::setIncrementalSearch(bool on)
{
    settings_.incrementalSearch = on;
    // Switching on or off starts with an empty search.
    searchText_.clear();
}

void DataGrid::setGridLines(const QColor& color)
{
    settings_.gridColor = color;
    view_->viewport()->update();
}

void DataGrid::setRowSeparator(int width, const QColor& color)
{
    // Negative widths count as 0.
    settings_.separatorWidth = std::max(0, width);
    settings_.separatorColor = color;
    // Separators change row heights, so every row is measured again.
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
    settings_.plain = on;
    // A plain grid is read-only; switching plain off does not make it editable again.
    if (on)
        setReadOnly(true);
    applyMode();
}

void DataGrid::applyMode()
{
    const bool plain = settings_.plain;
    // Plain mode hides every side part, whatever their own settings.
    header_->setVisible(settings_.headerVisible && !plain);
    indicator_->setVisible(settings_.indicatorVisible && !plain);
    groupArea_->setVisible(settings_.groupAreaVisible && !plain);
    footer_->setVisible(settings_.footerVisible && !plain);
    layout()->setContentsMargins(plain ? QMargins() : QMargins(1, 1, 1, 1));
    view_->setSelectionMode(plain ? QAbstractItemView::NoSelection
                                  : QAbstractItemView::SingleSelection);
    // A plain grid shows no selected row.
    if (plain)
        view_->selectionModel()->clearSelection();
    // A click on the focused cell is handled by the view itself, so that a key typed right
    // after it still reaches that cell.
    view_->setEditTriggers(settings_.readOnly ? QAbstractItemView::NoEditTriggers
                                              : QAbstractItemView::DoubleClicked |
                                                    QAbstractItemView::EditKeyPressed |
                                                    QAbstractItemView::AnyKeyPressed);
    view_->viewport()->update();
}

void DataGrid::refreshSideParts()
{
    // Hidden parts skip the repaint.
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
    // With every section hidden, column 0 is given.
    return 0;
}

QList<int> DataGrid::visibleColumns() const
{
    // Logical columns in screen order.
    QList<int> out;
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        if (!header_->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

// --- widths ------------------------------------------------------------------------------------

void DataGrid::setStretchColumn(const QString& field)
{
    stretchField_ = field;
    // A field with no declared column leaves no column stretching.
    layOutColumns();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's width changes on a resize or when it is first shown.
    if (watched == view_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        layOutColumns();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::sectionResized(int logical, int newSize)
{
    // stretching_ is up while layOutColumns sizes sections, so its own resizes are not taken for
    // the user's; zero widths are ignored.
    if (stretching_ || newSize <= 0)
        return;
    // Dragged by the user: that is the width the column keeps.
    wanted_[logical] = newSize;
    userSized_.insert(logical);
    layOutColumns();
}

bool DataGrid::isTextColumn(int m) const
{
    if (!source_ || m < 0 || m >= source_->columnCount())
        return false;
    const Column* col = columnOfModel(m);
    // Columns with any editor other than Text are never text columns.
    if (col && col->editor() != Column::Editor::Text)
        return false;
    const QVariant align = source_->headerData(m, Qt::Horizontal, Qt::TextAlignmentRole);
    // A right-aligned column holds numbers or amounts.
    if (align.isValid() && (align.value<Qt::Alignment>() & Qt::AlignRight))
        return false;
    // A few values tell what the column holds.
    const int n = std::min(source_->rowCount(), 20);
    for (int r = 0; r < n; ++r) {
        const QVariant v = source_->index(r, m).data(Qt::EditRole);
        if (v.isNull() || !v.isValid())
            continue;
        return v.typeId() == QMetaType::QString;
    }
    return true;
}

// The columns take the widths they want; when that is more than the view holds, the text
// columns give way, the widest first, down to their captions' widths; when it is less, the
// stretching column takes the rest.
void DataGrid::layOutColumns()
{
    const QList<int> visible = visibleColumns();
    if (visible.isEmpty())
        return;
    const Column* stretch = stretchField_.isEmpty() ? nullptr : column(stretchField_);
    const int stretchColumn = stretch ? stretch->modelColumn() : -1;
    QHash<int, int> width;
    int fixed = 0;
    struct Elastic {
        int column, wanted, floor;
    };
    std::vector<Elastic> elastic;
    for (int m : visible) {
        // A column not yet measured wants its current section size.
        const int w = wanted_.value(m, header_->sectionSize(m));
        width[m] = w;
        // Only text columns the user has not sized can shrink; their floor is their caption's
        // width (40 px with no header), or their wanted width when less.
        if (textColumns_.contains(m) && !userSized_.contains(m)) {
            const int caption =
                settings_.plain || header_->isHidden() ? 40 : header_->contentsWidth(m);
            elastic.push_back({m, w, std::min(w, caption)});
        } else {
            fixed += w;
        }
    }
    // A grid not on screen has no width to share: its columns keep the widths they want.
    if (view_->isVisible()) {
        // The viewport's width is shared; the vertical scroll bar lies outside it.
        const int room = view_->viewport()->width();
        int wantedText = 0;
        for (const Elastic& e : elastic)
            wantedText += e.wanted;
        if (fixed + wantedText > room && !elastic.empty()) {
            // The level L that the widest text columns are cut to: sum of min(wanted, L), never
            // below a column's floor, fills what the other columns leave.
            const int target = room - fixed;
            // Binary search on the level between 0 and the widest wanted width.
            int low = 0, high = 0;
            for (const Elastic& e : elastic)
                high = std::max(high, e.wanted);
            auto total = [&](int level) {
                int sum = 0;
                for (const Elastic& e : elastic)
                    sum += std::max(e.floor, std::min(e.wanted, level));
                return sum;
            };
            // Example: target 300, columns wanting 250 and 150 with floors of 60: level 150 gives
            // 150 + 150 = 300, level 151 gives 301, so low ends at 150.
            while (low < high) {
                const int level = (low + high + 1) / 2;
                if (total(level) <= target)
                    low = level;
                else
                    high = level - 1;
            }
            int used = 0;
            for (const Elastic& e : elastic) {
                // The floor wins over the level, so the sum can exceed the target when the floors
                // alone do.
                width[e.column] = std::max(e.floor, std::min(e.wanted, low));
                used += width[e.column];
            }
            // The pixels the level leaves over go to the widest cut columns, one each.
            for (Elastic& e : elastic)
                if (used < target && width[e.column] < e.wanted) {
                    ++width[e.column];
                    ++used;
                }
        } else if (stretchColumn >= 0 && width.contains(stretchColumn) &&
                   fixed + wantedText < room) {
            // Example: room 800, fixed columns 500, text columns 200: the stretching column gains
            // 100 px.
            width[stretchColumn] += room - fixed - wantedText;
        }
    }
    stretching_ = true;
    // Only sections whose width differs are resized, so unchanged columns raise no signal.
    for (int m : visible)
        if (header_->sectionSize(m) != width[m])
            header_->resizeSection(m, width[m]);
    stretching_ = false;
}

void DataGrid::noteChangedRows(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Plain grids never grow their columns.
    if (settings_.plain || !source_)
        return;
    // Only data rows are noted; group rows and sum signals carry no source rows.
    if (topLeft.isValid() && kindOf(topLeft) == RowKind::Data) {
        const int first = grouping_->sourceRow(topLeft);
        const int last = grouping_->sourceRow(bottomRight);
        // At most 64 rows wait between passes; later ones go unmeasured, though sums are still
        // measured.
        if (first >= 0 && changedRows_.size() < 64) {
            // Only a range's first and last rows are kept; rows between them are not measured.
            changedRows_.push_back(first);
            if (last >= 0 && last != first)
                changedRows_.push_back(last);
        }
    }
    // Many changes before the event loop runs give one pass.
    if (growPending_)
        return;
    growPending_ = true;
    QTimer::singleShot(0, this, [this] { growAmountColumns(); });
}

int DataGrid::cellPadding() const
{
    // Example: a focus frame margin of 2 gives 2 * (2 + 1) + 6 = 12 px.
    return 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 6;
}

int DataGrid::summedWidth(int m) const
{
    int width = 0;
    // A column not summed anywhere needs no width for sums.
    const bool summed = grouping_->summaries(Placement::GroupRow).contains(m) ||
                        grouping_->summaries(Placement::GroupFooter).contains(m) ||
                        grouping_->summaries(Placement::Footer).contains(m);
    if (!summed)
        return 0;
    const QFontMetrics fm(view_->font());
    const int pad = cellPadding();
    // The widest values of the column, whichever rows hold them.
    for (double v : {grouping_->lowestValue(m), grouping_->highestValue(m)})
        width = std::max(width, fm.horizontalAdvance(grouping_->formatSum(m, v)) + pad);
    // Sums are written in bold, in the group footers and in the footer.
    QFont bold = view_->font();
    bold.setBold(true);
    const QFontMetrics boldFm(bold);
    // Bold sums get 4 px beyond the usual padding.
    auto measureSum = [&](const QString& text) {
        width = std::max(width, boldFm.horizontalAdvance(text) + pad + 4);
    };
    if (grouping_->summaries(Placement::GroupFooter).contains(m)) {
        const int groups = grouping_->groupCount();
        // Groups are sampled: 450 groups give a step of 2, so every second group sum is formatted.
        const int step = std::max(1, groups / kFitGroups);
        for (int g = 0; g < groups; g += step)
            measureSum(grouping_->formatSum(m, grouping_->groupSum(g, m)));
    }
    // The footer's total is measured only while the footer is shown.
    if (settings_.footerVisible)
        measureSum(footerText(m));
    return width;
}

// Values changed (an edit, a settlement): an amount column that no longer shows its widest
// value whole, or a sum, grows; text columns give way.
void DataGrid::growAmountColumns()
{
    growPending_ = false;
    std::vector<int> rows;
    // The noted rows are taken, so rows noted during this pass start a new list.
    rows.swap(changedRows_);
    // Before any best fit there are no wanted widths and nothing grows.
    if (!source_ || wanted_.isEmpty())
        return;
    const QFontMetrics fm(view_->font());
    const int pad = cellPadding();
    bool grown = false;
    for (int m : visibleColumns()) {
        // Text columns give way rather than grow.
        if (textColumns_.contains(m))
            continue;
        const Column* col = columnOfModel(m);
        // Check boxes and image combos keep their fitted widths.
        if (col && col->editor() != Column::Editor::Text)
            continue;
        int needed = summedWidth(m);
        for (int r : rows)
            if (r >= 0 && r < source_->rowCount())
                needed = std::max(
                    needed,
                    fm.horizontalAdvance(source_->index(r, m).data(Qt::DisplayRole).toString()) +
                        pad);
        // When grouped, the first visible column also carries the tree's indentation.
        if (grouping_->grouped() && m == firstVisibleColumn())
            needed += view_->indentation();
        // Columns only grow here; a value that got shorter leaves the width as it is.
        if (needed > wanted_.value(m, header_->sectionSize(m))) {
            wanted_[m] = needed;
            grown = true;
        }
    }
    if (grown)
        layOutColumns();
}

// --- best fit ----------------------------------------------------------------------------------

void DataGrid::bestFit()
{
    // A fit serves any fit still pending and any rows noted, and forgets the widths the user
    // dragged.
    fitPending_ = false;
    changedRows_.clear();
    userSized_.clear();
    textColumns_.clear();
    for (int m = 0; m < grouping_->columnCount(); ++m) {
        // Hidden columns keep whatever width they wanted before.
        if (view_->isColumnHidden(m))
            continue;
        wanted_[m] = bestFitWidth(m);
        if (isTextColumn(m))
            textColumns_.insert(m);
    }
    layOutColumns();
}

int DataGrid::bestFitWidth(int modelColumn) const
{
    if (!source_ || modelColumn < 0 || modelColumn >= source_->columnCount())
        return 0;
    const QFontMetrics fm(view_->font());
    const int pad = cellPadding();
    // Starts from the caption's width, unless no header is shown.
    int width = settings_.plain || header_->isHidden() ? 0 : header_->contentsWidth(modelColumn);
    const Column* col = columnOfModel(modelColumn);
    // A text cannot be wider than its length in the widest character, and is hardly wider than
    // the sum of its characters' own advances (kerning moves it by a fraction of a pixel per
    // pair): most texts of a column need no shaping once a wide one has been seen.
    const int widest = std::max(1, fm.maxWidth());
    const QFontMetricsF fmf(view_->font());
    // Advances of the first 256 code points are cached for this call; -1 marks one not yet
    // measured.
    std::array<qreal, 256> advances;
    advances.fill(-1);
    auto sumOfAdvances = [&](const QString& text) {
        qreal sum = 0;
        for (const QChar ch : text) {
            // A character beyond the cache makes the estimate INT_MAX, forcing a real measure.
            if (ch.unicode() >= advances.size())
                return qreal(INT_MAX);
            qreal& a = advances[ch.unicode()];
            if (a < 0)
                a = fmf.horizontalAdvance(ch);
            sum += a;
        }
        // 2 px plus half a pixel per character cover what kerning may add.
        return sum + 2 + 0.5 * text.size();
    };
    auto measure = [&](const QString& text) {
        // Skipped when either bound fits: width 120, pad 12, widest character 10: a 10-character
        // text gives 100 + 12 and needs no shaping.
        if (text.size() * widest + pad <= width || sumOfAdvances(text) + pad <= width)
            return;
        width = std::max(width, fm.horizontalAdvance(text) + pad);
    };

    if (col && col->editor() == Column::Editor::CheckBox) {
        // A check box needs the style's indicator width only.
        width = std::max(
            width, view_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view_) + pad);
    } else if (col && col->editor() == Column::Editor::ImageCombo) {
        int widest = 0;
        if (col->showDescription_)
            for (const auto& item : col->images())
                widest = std::max(widest, fm.horizontalAdvance(item.description) + 4);
        // 16 px for the image, plus the widest description when descriptions are shown.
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
            // Example: 1000 rows give a step of 1000 / 300, about 3.33, so rows 0, 3, 6 … 996,
            // then 999.
            const double step = double(n) / kFitSample;
            for (int i = 0; i < kFitSample; ++i)
                measureRow(std::min(n - 1, int(i * step)));
            measureRow(n - 1);
            // The rows the user is looking at count too.
            QModelIndex idx = view_->indexAt(QPoint(1, 1));
            // Up to 100 rows on screen from the top-left, skipping group and footer rows.
            for (int i = 0; idx.isValid() && i < 100; ++i, idx = view_->indexBelow(idx)) {
                const int r = grouping_->sourceRow(idx);
                if (r >= 0)
                    measureRow(r);
            }
        }
        // A column must hold its widest value and its sums in bold too.
        width = std::max(width, summedWidth(modelColumn));
    }
    if (grouping_->grouped() && modelColumn == firstVisibleColumn())
        width += view_->indentation();
    return width;
}

// --- current row -------------------------------------------------------------------------------

int DataGrid::currentSourceRow() const
{
    // -1 on a group or footer row.
    return grouping_->sourceRow(view_->currentIndex());
}

QModelIndex DataGrid::indexOfSourceRow(int sourceRow, int modelColumn) const
{
    // Rows outside the source give an invalid index; a negative column becomes 0.
    if (!source_ || sourceRow < 0 || sourceRow >= source_->rowCount())
        return QModelIndex();
    return grouping_->mapFromSource(source_->index(sourceRow, std::max(0, modelColumn)));
}

// Shows the source's current row, opening its group when needed.
void DataGrid::followSource()
{
    // Without a link nothing is followed.
    if (link_)
        link_->showSourceRow();
}

void DataGrid::showRow(const QModelIndex& idx)
{
    // Up while the grid moves the view to the source's row, marking the move as the grid's own.
    syncing_ = true;
    if (idx.parent().isValid() && !view_->isExpanded(idx.parent()))
        view_->expand(idx.parent());
    // No row is selected in plain mode, nor while selection is hidden and the focus is elsewhere.
    const bool select = !settings_.plain && (!settings_.hideSelection || hasFocusInside());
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
    // A move the search made keeps its text; any other move ends the search.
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
    const bool wasInside = old && (old == view_ || view_->isAncestorOf(old));
    const bool isInside = now && (now == view_ || view_->isAncestorOf(now));
    // Only focus crossing the view's border matters.
    if (wasInside == isInside)
        return;
    // Leaving the view ends a search.
    if (!isInside)
        searchText_.clear();
    if (!settings_.hideSelection)
        return;
    if (isInside) {
        const QModelIndex current = view_->currentIndex();
        // Coming back selects the current row again, except in plain mode.
        if (current.isValid() && !settings_.plain)
            view_->selectionModel()->select(
                current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        view_->selectionModel()->clearSelection();
    }
}

bool DataGrid::searchFor(const QString& text)
{
    if (!source_ || text.isEmpty())
        return false;
    const QModelIndex current = view_->currentIndex();
    // A hidden current column falls back to the first visible one.
    int column = current.isValid() ? current.column() : firstVisibleColumn();
    if (view_->isColumnHidden(column))
        column = firstVisibleColumn();

    // Data rows in the order shown, starting at the current one and wrapping round.
    const int total = grouping_->grouped() ? 0 : grouping_->rowCount();
    auto rowAt = [&](int g, int i) {
        return g < 0 ? grouping_->sourceRow(grouping_->index(i, 0))
                     : grouping_->sourceRowInGroup(g, i);
    };
    auto matches = [&](int r) {
        return source_->data(source_->index(r, column))
            .toString()
            .startsWith(text, Qt::CaseInsensitive);
    };
    int found = -1;
    if (!grouping_->grouped()) {
        // Example: 10 rows, current on row 7: rows 7, 8, 9, 0 … 6 are tried, the current one
        // first.
        const int start = std::max(0, current.isValid() ? current.row() : 0);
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
            startGroup = grouping_->groupFootersVisible() ? current.row() / 2 : current.row();
        }
        // The walk takes groups + 1 steps: the start group from startIndex, the others whole, then
        // the start group again up to startIndex, so each row is tried once.
        for (int k = 0; k <= groups && found < 0; ++k) {
            // max(1, groups) keeps the modulo defined with no groups.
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
    // Only a match keeps the typed text.
    searchText_ = text;
    const QModelIndex idx = indexOfSourceRow(found, column);
    if (idx.parent().isValid())
        view_->expand(idx.parent());
    // searching_ stops viewCurrentChanged from clearing the text being kept.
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
    auto* menu = new QMenu(this);
    if (modelColumn >= 0) {
        const QString field = fieldOfModelColumn(modelColumn);
        // On the grouped column the menu offers to ungroup; on any other column, to group by it.
        if (grouping_->grouped() && grouping_->groupColumn() == modelColumn)
            menu->addAction(QStringLiteral("Desagrupar"), this,
                            [this] { setGroupColumn(QString()); });
        else
            menu->addAction(QStringLiteral("Agrupar por esta coluna"), this,
                            [this, modelColumn] { groupByModelColumn(modelColumn); });
    }
    // A checkable item that shows or hides the group-by area.
    QAction* area = menu->addAction(QStringLiteral("Área de agrupamento"), this,
                                    [this](bool on) { setGroupByAreaVisible(on); });
    area->setCheckable(true);
    area->setChecked(settings_.groupAreaVisible);
    // Expand and collapse only while grouped.
    if (grouping_->grouped()) {
        menu->addAction(QStringLiteral("Expandir todos"), this, [this] { expandAll(); });
        menu->addAction(QStringLiteral("Recolher todos"), this, [this] { collapseAll(); });
    }
    menu->addSeparator();
    if (modelColumn >= 0)
        menu->addAction(QStringLiteral("Ajustar largura"), this, [this, modelColumn] {
            // Fits one column now, without touching the others' wanted widths.
            header_->resizeSection(modelColumn, bestFitWidth(modelColumn));
        });
    menu->addAction(QStringLiteral("Ajustar todas as colunas"), this, [this] { bestFit(); });
    menu->addSeparator();
    // Quick customisation: every column, ticked while shown.
    QMenu* columns = menu->addMenu(QStringLiteral("Colunas"));
    // Every column in screen order, hidden ones too; a column with no caption is listed by its
    // field.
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
            int visible = 0;
            for (int c = 0; c < header_->count(); ++c)
                visible += view_->isColumnHidden(c) ? 0 : 1;
            // The last visible column cannot be hidden.
            if (!shown && visible <= 1)
                return;  // the last column stays
            view_->setColumnHidden(m, !shown);
            // The Column remembers it, so the next resolveColumns keeps it hidden or shown.
            if (Column* c = columnOfModel(m))
                c->hidden_ = !shown;
            refreshSideParts();
        });
    }
    return menu;
}

void DataGrid::showHeaderMenu(const QPoint& pos)
{
    QMenu* menu = createHeaderMenu(header_->logicalIndexAt(pos));
    // The menu deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header_->mapToGlobal(pos));
}
