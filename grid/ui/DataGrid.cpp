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
constexpr int kFitSample = 300;
constexpr int kFitGroups = 200;

}  // namespace

using namespace datagrid;

// ---------------------------------------------------------------------------------------------
// The grid

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    GridContext& context = *this;
    grouping_ = new GroupingModel(this);
    view_ = new GridView(this, context);
    header_ = new GridHeader(this, context);
    view_->setHeader(header_);
    delegate_ = new GridDelegate(this, context);
    view_->setItemDelegate(delegate_);
    view_->setModel(grouping_);
    groupArea_ = new GroupByArea(this, context);
    indicator_ = new RowIndicator(this, context);
    footer_ = new GridFooter(this, context);
    settings_.gridColor = QColor(0xD4, 0xD4, 0xD4);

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
    QObject::disconnect(view_->selectionModel(),
                        SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), grouping_,
                        SLOT(submit()));
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::viewCurrentChanged);
    connect(grouping_, &QAbstractItemModel::modelAboutToBeReset, this,
            &DataGrid::rememberExpansion);
    connect(grouping_, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpansion);
    connect(grouping_, &QAbstractItemModel::rowsInserted, this, &DataGrid::groupRowsInserted);
    connect(grouping_, &GroupingModel::summariesChanged, footer_, qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(header_, signal, this, [this] { refreshSideParts(); });
    connect(header_, &QHeaderView::geometriesChanged, this, [this] { refreshSideParts(); });
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { sectionResized(logical, newSize); });
    view_->viewport()->installEventFilter(this);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
    connect(qApp, &QApplication::focusChanged, this, &DataGrid::focusChanged);
    applyMode();
}

DataGrid::~DataGrid()
{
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
    delete link_;
    link_ = nullptr;
    editorClosed();
    currentRow_ = currentRow;
    editable_ = qobject_cast<EditableTableModel*>(model);
    bindSource(model);
    if (currentRow && model) {
        link_ = new CurrentRowLink(currentRow, view_->selectionModel(), this);
        link_->setDeferredReturn(true);
        link_->setShowRow([this](const QModelIndex& idx) { showRow(idx); });
        // A row the user picks is a move the source may refuse (a pending row it cannot write).
        link_->setMoveGuard([this](const std::function<bool()>& move) { return runEdit(move); });
        connect(model, &QAbstractItemModel::headerDataChanged, indicator_,
                [this](Qt::Orientation o) {
                    if (o == Qt::Vertical)
                        indicator_->update();
                });
        followSource();
    }
}

void DataGrid::setSumFormatter(GroupingModel::SumFormatter formatter)
{
    sumFormatter_ = std::move(formatter);
}

void DataGrid::bindSource(QAbstractItemModel* model)
{
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = model;
    grouping_->setSumFormatter([this](int column, double sum) {
        return sumFormatter_ ? sumFormatter_(column, sum) : Format::number(sum);
    });
    grouping_->setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::resolveColumns);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { emptyBeforeReset_ = source_->rowCount() == 0; });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (emptyBeforeReset_ && source_->rowCount() > 0 && !settings_.plain)
                fitSoon();
        });
        connect(
            model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceRowsInserted(first, last); });
    }
    resolveColumns();
}

void DataGrid::sourceRowsInserted(int first, int last)
{
    // The first rows of an empty list: the columns take their widths from them.
    if (source_->rowCount() == last - first + 1 && !settings_.plain)
        fitSoon();
}

// A group made by an insert opens like the others: expanded unless the user closed one.
void DataGrid::groupRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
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
    for (int r = first; r <= last; ++r) {
        const QModelIndex i = grouping_->index(r, 0);
        if (grouping_->rowKind(i) == GroupingModel::RowKind::Group)
            view_->expand(i);
    }
}

void DataGrid::fitSoon()
{
    if (fitPending_)
        return;
    fitPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A fit made meanwhile has served the request.
        if (fitPending_)
            bestFit();
    });
}

// --- columns -----------------------------------------------------------------------------------

DataGrid::Column& DataGrid::addColumn(const QString& field)
{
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
    for (const auto& c : columns_)
        if (c->field_.compare(field, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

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

// Finds each declared column's model column again (a model's fields may come and go with
// its statement) and applies captions, hidden columns, widths, grouping and sums.
void DataGrid::resolveColumns()
{
    for (const auto& c : columns_)
        c->modelColumn_ = modelColumnOfField(c->field_);
    const int count = grouping_->columnCount();
    for (int m = 0; m < count; ++m)
        if (!columnOfModel(m))
            grouping_->setHeaderData(m, Qt::Horizontal, QVariant());
    for (const auto& c : columns_)
        applyColumnLook(*c);
    for (const auto& c : modelColumns_)
        applyColumnLook(*c);
    const auto& fieldColumns = modelColumnsOf(QStringList{settings_.groupField});
    grouping_->setGroupColumn(
        settings_.groupField.isEmpty() || fieldColumns.isEmpty() ? -1 : fieldColumns.front());
    grouping_->setSummaries(Placement::GroupRow, modelColumnsOf(settings_.sums[0]));
    grouping_->setSummaries(Placement::GroupFooter, modelColumnsOf(settings_.sums[1]));
    grouping_->setSummaries(Placement::Footer, modelColumnsOf(settings_.sums[2]));
    groupArea_->update();
    footer_->update();
}

void DataGrid::applyColumnLook(Column& c)
{
    const int m = c.modelColumn_;
    if (m < 0 || m >= grouping_->columnCount())
        return;
    grouping_->setHeaderData(m, Qt::Horizontal, c.caption_ ? QVariant(*c.caption_) : QVariant());
    view_->setColumnHidden(m, c.hidden_);
    if (c.widthPending_ && c.width_ > 0) {
        header_->resizeSection(m, c.width_);
        c.widthPending_ = false;
    }
}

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
    return modelColumn >= 0 ? QString::number(modelColumn) : QString();
}

QString DataGrid::captionOf(int modelColumn) const
{
    if (modelColumn < 0)
        return QString();
    return grouping_->headerData(modelColumn, Qt::Horizontal).toString();
}

// --- editing -----------------------------------------------------------------------------------

void DataGrid::setReadOnly(bool on)
{
    settings_.readOnly = on;
    grouping_->setReadOnly(on);
    applyMode();
}

int DataGrid::modelColumnOfField(const QString& field) const
{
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
    return currentRow_ && currentRow_->currentIndex().isValid() ? currentRow_->currentIndex().row()
                                                                : -1;
}

RowState DataGrid::currentRowState() const
{
    const int row = sourceCurrentRow();
    if (!source_ || row < 0)
        return RowState::Browse;
    return RowState(source_->headerData(row, Qt::Vertical, ItemRole::RowState).toInt());
}

bool DataGrid::insertRow()
{
    if (settings_.readOnly || !source_ ||
        !source_->headerData(0, Qt::Horizontal, ItemRole::CanInsert).toBool())
        return false;
    const int row = sourceCurrentRow();
    return runEdit([&] { return source_->insertRows(row >= 0 ? row : source_->rowCount(), 1); });
}

bool DataGrid::deleteRow()
{
    const int row = sourceCurrentRow();
    if (settings_.readOnly || !source_ || row < 0 ||
        !source_->headerData(0, Qt::Horizontal, ItemRole::CanRemove).toBool())
        return false;
    if (!Prompter::instance().message(QStringLiteral("Apagar registro?"), MessageKind::Question))
        return false;
    return runEdit([&] { return source_->removeRows(row, 1); });
}

bool DataGrid::handleKey(QKeyEvent* e)
{
    if (view_->isEditing())
        return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Insert && mods == Qt::NoModifier && !settings_.readOnly &&
        currentRow_) {
        insertRow();
        return true;
    }
    if (e->key() == Qt::Key_Delete && mods == Qt::ControlModifier && !settings_.readOnly &&
        currentRow_) {
        deleteRow();
        return true;
    }
    if (settings_.incrementalSearch) {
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
            searchFor(searchText_ + text);
            return true;
        }
    }
    if (e->key() == Qt::Key_Escape && currentRowState() != RowState::Browse) {
        runEdit([this] {
            source_->revert();
            return !(editable_ && editable_->failure());
        });
        return true;
    }
    return false;
}

bool DataGrid::runEdit(const std::function<bool()>& edit)
{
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
    if (row < 0 || !editable_)
        return;
    connect(editable_, &EditableTableModel::handInRequested, this, &DataGrid::handInEditor,
            Qt::UniqueConnection);
    connect(editable_, &EditableTableModel::dropRequested, this, &DataGrid::dropEditor,
            Qt::UniqueConnection);
    if (currentRowState() == RowState::Browse)
        runEdit([&] { return editable_->beginEdit(row); });
}

void DataGrid::editorClosed()
{
    if (!editable_)
        return;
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
    view_->finishEditing(false);
}

void DataGrid::focusFirstEditableCell()
{
    const int row = sourceCurrentRow();
    if (row < 0 || settings_.readOnly)
        return;
    for (int c : visibleColumns()) {
        const QModelIndex at = indexOfSourceRow(row, c);
        if (at.isValid() && (at.flags() & Qt::ItemIsEditable)) {
            view_->setCurrentIndex(at);
            view_->scrollTo(at);
            break;
        }
    }
    view_->setFocus(Qt::OtherFocusReason);
}

void DataGrid::focusField(const QString& field)
{
    const int row = sourceCurrentRow();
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
    if (field == settings_.groupField)
        return;
    settings_.groupField = field;
    const QList<int> m = modelColumnsOf(QStringList{field});
    grouping_->setGroupColumn(field.isEmpty() || m.isEmpty() ? -1 : m.front());
    groupArea_->update();
    emit groupingChanged(field);
}

int DataGrid::groupColumn() const
{
    return grouping_->groupColumn();
}

void DataGrid::groupByModelColumn(int modelColumn)
{
    const QString field = fieldOfModelColumn(modelColumn);
    if (!field.isEmpty())
        setGroupColumn(field);
}

void DataGrid::setSummaries(Placement where, const QStringList& fields)
{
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
    const int n = grouping_->groupCount();
    if (n == 0)
        return;
    expanded_.clear();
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
    // The reset has left the view's layout pending: the groups opened here are only noted, and
    // the rows are laid out once, when they are first needed.
    const int n = grouping_->groupCount();
    for (int g = 0; g < n; ++g)
        if (allExpanded_ || expanded_.contains(grouping_->groupText(g)))
            view_->expand(grouping_->groupIndex(g));
    followSource();
    refreshSideParts();
}

// --- look --------------------------------------------------------------------------------------

void DataGrid::setRowHeight(int pixels)
{
    if (pixels == settings_.rowHeight || pixels <= 0)
        return;
    settings_.rowHeight = pixels;
    emit delegate_->sizeHintChanged(QModelIndex());
    view_->doItemsLayout();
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
    if (on && !hasFocusInside())
        view_->selectionModel()->clearSelection();
}

void DataGrid::setIncrementalSearch(bool on)
{
    settings_.incrementalSearch = on;
    searchText_.clear();
}

void DataGrid::setGridLines(const QColor& color)
{
    settings_.gridColor = color;
    view_->viewport()->update();
}

void DataGrid::setRowSeparator(int width, const QColor& color)
{
    settings_.separatorWidth = std::max(0, width);
    settings_.separatorColor = color;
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
    if (on)
        setReadOnly(true);
    applyMode();
}

void DataGrid::applyMode()
{
    const bool plain = settings_.plain;
    header_->setVisible(settings_.headerVisible && !plain);
    indicator_->setVisible(settings_.indicatorVisible && !plain);
    groupArea_->setVisible(settings_.groupAreaVisible && !plain);
    footer_->setVisible(settings_.footerVisible && !plain);
    layout()->setContentsMargins(plain ? QMargins() : QMargins(1, 1, 1, 1));
    view_->setSelectionMode(plain ? QAbstractItemView::NoSelection
                                  : QAbstractItemView::SingleSelection);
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
    return 0;
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        if (!header_->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

// --- stretching column -------------------------------------------------------------------------

void DataGrid::setStretchColumn(const QString& field)
{
    stretchField_ = field;
    const Column* c = column(field);
    stretchNatural_ = c && c->modelColumn() >= 0 ? header_->sectionSize(c->modelColumn()) : 0;
    fitStretchColumn();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitStretchColumn();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::sectionResized(int logical, int newSize)
{
    if (stretching_ || stretchField_.isEmpty())
        return;
    const Column* c = column(stretchField_);
    if (c && logical == c->modelColumn()) {
        // Fitted, or dragged by the user: that is the width it stretches from.
        if (newSize > 0)
            stretchNatural_ = newSize;
        return;
    }
    fitStretchColumn();
}

void DataGrid::fitStretchColumn()
{
    const Column* c = stretchField_.isEmpty() ? nullptr : column(stretchField_);
    const int m = c ? c->modelColumn() : -1;
    if (m < 0 || m >= header_->count() || header_->isSectionHidden(m))
        return;
    int others = 0;
    for (int v : visibleColumns())
        if (v != m)
            others += header_->sectionSize(v);
    const int natural = stretchNatural_ > 0 ? stretchNatural_ : header_->sectionSize(m);
    const int floor = std::min(natural, header_->contentsWidth(m));
    // A grid not on screen has no width to share: its column keeps the width it was fitted to.
    const int width =
        view_->isVisible() ? std::max(view_->viewport()->width() - others, floor) : natural;
    if (width == header_->sectionSize(m))
        return;
    stretching_ = true;
    header_->resizeSection(m, width);
    stretching_ = false;
}

// --- best fit ----------------------------------------------------------------------------------

void DataGrid::bestFit()
{
    fitPending_ = false;
    for (int m = 0; m < grouping_->columnCount(); ++m)
        if (!view_->isColumnHidden(m))
            header_->resizeSection(m, bestFitWidth(m));
    fitStretchColumn();
}

int DataGrid::bestFitWidth(int modelColumn) const
{
    if (!source_ || modelColumn < 0 || modelColumn >= source_->columnCount())
        return 0;
    const QFontMetrics fm(view_->font());
    const int pad =
        2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 6;
    int width = settings_.plain || header_->isHidden() ? 0 : header_->contentsWidth(modelColumn);
    const Column* col = columnOfModel(modelColumn);
    // A text cannot be wider than its length in the widest character, and is hardly wider than
    // the sum of its characters' own advances (kerning moves it by a fraction of a pixel per
    // pair): most texts of a column need no shaping once a wide one has been seen.
    const int widest = std::max(1, fm.maxWidth());
    const QFontMetricsF fmf(view_->font());
    std::array<qreal, 256> advances;
    advances.fill(-1);
    auto sumOfAdvances = [&](const QString& text) {
        qreal sum = 0;
        for (const QChar ch : text) {
            if (ch.unicode() >= advances.size())
                return qreal(INT_MAX);
            qreal& a = advances[ch.unicode()];
            if (a < 0)
                a = fmf.horizontalAdvance(ch);
            sum += a;
        }
        return sum + 2 + 0.5 * text.size();
    };
    auto measure = [&](const QString& text) {
        if (text.size() * widest + pad <= width || sumOfAdvances(text) + pad <= width)
            return;
        width = std::max(width, fm.horizontalAdvance(text) + pad);
    };

    if (col && col->editor() == Column::Editor::CheckBox) {
        width = std::max(
            width, view_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view_) + pad);
    } else if (col && col->editor() == Column::Editor::ImageCombo) {
        int widest = 0;
        if (col->showDescription_)
            for (const auto& item : col->images())
                widest = std::max(widest, fm.horizontalAdvance(item.description) + 4);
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
            measureRow(n - 1);
            // The rows the user is looking at count too.
            QModelIndex idx = view_->indexAt(QPoint(1, 1));
            for (int i = 0; idx.isValid() && i < 100; ++i, idx = view_->indexBelow(idx)) {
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
            width = std::max(width, boldFm.horizontalAdvance(text) + pad + 4);
        };
        if (grouping_->summaries(Placement::GroupFooter).contains(modelColumn)) {
            const int groups = grouping_->groupCount();
            const int step = std::max(1, groups / kFitGroups);
            for (int g = 0; g < groups; g += step)
                measureSum(grouping_->formatSum(modelColumn, grouping_->groupSum(g, modelColumn)));
        }
        if (settings_.footerVisible)
            measureSum(footerText(modelColumn));
    }
    if (grouping_->grouped() && modelColumn == firstVisibleColumn())
        width += view_->indentation();
    return width;
}

// --- current row -------------------------------------------------------------------------------

int DataGrid::currentSourceRow() const
{
    return grouping_->sourceRow(view_->currentIndex());
}

QModelIndex DataGrid::indexOfSourceRow(int sourceRow, int modelColumn) const
{
    if (!source_ || sourceRow < 0 || sourceRow >= source_->rowCount())
        return QModelIndex();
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
    if (idx.parent().isValid() && !view_->isExpanded(idx.parent()))
        view_->expand(idx.parent());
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
    if (wasInside == isInside)
        return;
    if (!isInside)
        searchText_.clear();
    if (!settings_.hideSelection)
        return;
    if (isInside) {
        const QModelIndex current = view_->currentIndex();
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
    int column = current.isValid() ? current.column() : firstVisibleColumn();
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
            startGroup = grouping_->groupFootersVisible() ? current.row() / 2 : current.row();
        }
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
    searchText_ = text;
    const QModelIndex idx = indexOfSourceRow(found, column);
    if (idx.parent().isValid())
        view_->expand(idx.parent());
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
    area->setChecked(settings_.groupAreaVisible);
    if (grouping_->grouped()) {
        menu->addAction(QStringLiteral("Expandir todos"), this, [this] { expandAll(); });
        menu->addAction(QStringLiteral("Recolher todos"), this, [this] { collapseAll(); });
    }
    menu->addSeparator();
    if (modelColumn >= 0)
        menu->addAction(QStringLiteral("Ajustar largura"), this, [this, modelColumn] {
            header_->resizeSection(modelColumn, bestFitWidth(modelColumn));
        });
    menu->addAction(QStringLiteral("Ajustar todas as colunas"), this, [this] { bestFit(); });
    menu->addSeparator();
    // Quick customisation: every column, ticked while shown.
    QMenu* columns = menu->addMenu(QStringLiteral("Colunas"));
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
            if (!shown && visible <= 1)
                return;  // the last column stays
            view_->setColumnHidden(m, !shown);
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
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(header_->mapToGlobal(pos));
}
