/*
 * Adapts a RecordSet to Qt's table model interface. Rows follow the record set's record count, and
 * columns are field names chosen at construction or at a reset, looked up lazily as Field objects
 * and matched to the record set's fields version. Record set signals drive the model's reset,
 * insert, remove and change notifications, and a frozen flag mutes them while the display is off
 * until the next reset. Edits, inserts, removals, submit and revert go to the record set inside
 * try blocks: each outcome passes through answered, and any exception goes to refused. A private
 * selection model mirrors the current row, with a syncing flag that keeps the two directions from
 * echoing.
 */
#include "storage/RecordSetModel.h"

#include "grid/CurrentRowLink.h"
#include "grid/ItemRoles.h"
#include "storage/Field.h"
#include "storage/RecordSet.h"

#include <QItemSelectionModel>

RecordSetModel::RecordSetModel(RecordSet& recordSet, QObject* parent)
    : RecordSetModel(recordSet, QStringList(), parent)
{
}

// Columns are chosen before the row count is read, and the signals are connected only once the
// state copied from the record set is in place.
RecordSetModel::RecordSetModel(RecordSet& recordSet, const QStringList& fieldNames, QObject* parent)
    : EditableTableModel(parent), rs_(&recordSet), names_(fieldNames)
{
    chooseColumns();
    rows_ = rs_->recordCount();
    // A record set whose controls are already disabled starts the model frozen, so row and header
    // updates stay muted until its resetDone.
    frozen_ = rs_->controlsDisabled();
    connectRecordSet();
}

RecordSetModel::~RecordSetModel() = default;

void RecordSetModel::connectRecordSet()
{
    // The lambdas read rs_, the guarded pointer, instead of capturing rs. That way the ones that
    // test it see null once the record set is gone.
    RecordSet* rs = rs_;
    connect(rs, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    // The current row is shown only after endResetModel, because showCurrentRow checks against the
    // new rows_ and needs indexes of the reset model.
    connect(rs, &RecordSet::resetDone, this, [this] {
        frozen_ = false;
        chooseColumns();
        rows_ = rs_ ? rs_->recordCount() : 0;
        endResetModel();
        if (rs_)
            showCurrentRow(rs_->recNo());
    });
    connect(rs, &RecordSet::displaySwitched, this, [this](bool on) {
        // Switching on again is followed by one reset, which brings the model up to date.
        if (!on)
            frozen_ = true;
    });
    connect(rs, &RecordSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    // rows_ changes between the begin and end calls, so rowCount reports the new count exactly
    // when Qt expects it. The same holds for removal below.
    connect(rs, &RecordSet::rowInserted, this, [this](int) {
        ++rows_;
        endInsertRows();
    });
    connect(rs, &RecordSet::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(rs, &RecordSet::rowRemoved, this, [this](int) {
        --rows_;
        endRemoveRows();
    });
    connect(rs, &RecordSet::rowChanged, this, [this](int row) {
        // While frozen, row changes are ignored and the next reset redraws everything. An
        // out-of-range row or zero columns would build invalid indexes.
        if (frozen_ || row < 0 || row >= rows_ || columns_.empty())
            return;
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
    // Repaints only the current row's vertical header, since the RowState role depends on it. The
    // model's own stateChanged is emitted even while frozen.
    connect(rs, &RecordSet::stateChanged, this, [this] {
        const int row = rs_ ? rs_->recNo() : -1;
        if (!frozen_ && row >= 0 && row < rows_)
            emit headerDataChanged(Qt::Vertical, row, row);
        emit stateChanged();
    });
    // Before the record set writes a row, whatever edits it hands in what it still holds; a text
    // the record set refuses stops the post there.
    connect(rs, &RecordSet::postStarting, this, [this] {
        if (!collectHandIns() && rs_)
            rs_->refuseHandIn();
    });
    connect(rs, &RecordSet::cancelStarting, this, &EditableTableModel::dropRequested);
    connect(rs, &RecordSet::currentRowChanged, this, [this](int row) {
        showCurrentRow(row);
        emit currentRowChanged(row);
    });
    // Empties rows and columns in a reset so views stop asking for cells of a record set that no
    // longer exists.
    connect(rs, &QObject::destroyed, this, [this] {
        beginResetModel();
        rows_ = 0;
        columns_.clear();
        columnNames_.clear();
        endResetModel();
    });
}

// Leaves rows_ as it is, since only the columns change.
void RecordSetModel::setFieldNames(const QStringList& names)
{
    beginResetModel();
    names_ = names;
    chooseColumns();
    endResetModel();
}

void RecordSetModel::chooseColumns()
{
    columnNames_.clear();
    if (rs_) {
        // With no explicit names, every visible field becomes a column in field order. Otherwise
        // names the record set cannot find are dropped, so {"id", "nope"} gives the single column
        // "id".
        if (names_.isEmpty()) {
            for (const auto& f : rs_->fields())
                if (f->visible())
                    columnNames_ << f->name();
        } else {
            for (const QString& n : names_)
                if (rs_->findField(n))
                    columnNames_ << n;
        }
    }
    // Invalidates the cache so resolveColumns looks the fields up again right away.
    fieldsVersion_ = -1;
    resolveColumns();
}

// The Field pointers are cached until the record set's fields version changes, so fieldAt can be
// called per cell cheaply. Without a record set the cache holds one null per column name, which
// keeps column indexes in range.
void RecordSetModel::resolveColumns() const
{
    if (!rs_) {
        columns_.assign(size_t(columnNames_.size()), nullptr);
        return;
    }
    if (fieldsVersion_ == rs_->fieldsVersion())
        return;
    // Fields made from a statement's columns are made anew at every opening; the columns keep
    // their names until the next reset.
    columns_.clear();
    columns_.reserve(size_t(columnNames_.size()));
    for (const QString& n : columnNames_)
        columns_.push_back(rs_->findField(n));
    // The key field is resolved together with the columns and shares their version check.
    key_ = keyField_.isEmpty() ? nullptr : rs_->findField(keyField_);
    fieldsVersion_ = rs_->fieldsVersion();
}

Field* RecordSetModel::fieldAt(int column) const
{
    resolveColumns();
    if (column < 0 || column >= int(columns_.size()))
        return nullptr;
    return columns_[size_t(column)];
}

// Compares case-insensitively against the chosen column names, not the resolved fields, and
// answers -1 when no column matches.
int RecordSetModel::columnOf(const QString& fieldName) const
{
    for (int i = 0; i < columnNames_.size(); ++i)
        if (columnNames_.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnNames_.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    // Rows are bounded by rows_, the count views were told about, not by the record set's current
    // count.
    if (!rs_ || !index.isValid() || index.row() >= rows_)
        return QVariant();
    const Field* f = fieldAt(index.column());
    if (!f)
        return QVariant();
    switch (role) {
        case Qt::DisplayRole:
            return rs_->displayTextAt(index.row(), *f);
        case Qt::EditRole:
            return rs_->valueAt(index.row(), *f);
        case Qt::TextAlignmentRole:
            if (f->isNumeric())
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant();
        // A lookup column answers the value of the key field its lookup names. Other columns
        // answer the model's own key field, as set by makeLookupList, so a list showing "name" can
        // hand back "id".
        case ItemRole::Key: {
            const Field* key =
                f->kind() == Field::Kind::Lookup ? rs_->findField(f->keyFieldName()) : key_;
            return key ? rs_->valueAt(index.row(), *key) : QVariant();
        }
        default:
            return QVariant();
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header answers only RowState, and only the current row can be in Edit or Insert
    // state. Every other row reports Browse.
    if (orientation != Qt::Horizontal) {
        if (role != ItemRole::RowState)
            return QAbstractTableModel::headerData(section, orientation, role);
        RowState state = RowState::Browse;
        if (rs_ && section == rs_->recNo() && rs_->state() == RecordSet::State::Edit)
            state = RowState::Edit;
        else if (rs_ && section == rs_->recNo() && rs_->state() == RecordSet::State::Insert)
            state = RowState::Insert;
        return int(state);
    }
    if (role == ItemRole::CanInsert)
        return editableNow();
    // Removal also requires a non-empty delete statement and at least one row.
    if (role == ItemRole::CanRemove)
        return !readOnly_ && rs_ && rs_->active() && !rs_->isEmpty() && !rs_->deleteSql().isEmpty();
    if (role == ItemRole::FieldName)
        return section >= 0 && section < columnNames_.size() ? columnNames_.at(section)
                                                             : QVariant();
    if (role == ItemRole::LookupList) {
        RecordSetModel* list = lookupModel(section);
        return list ? QVariant::fromValue(static_cast<QAbstractItemModel*>(list)) : QVariant();
    }
    const Field* f = fieldAt(section);
    if (!f)
        return QVariant();
    if (role == Qt::DisplayRole)
        return f->displayLabel();
    if (role == Qt::TextAlignmentRole && f->isNumeric())
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // Only non-numeric data fields report their size here. All other fields answer 0.
    if (role == ItemRole::MaxLength)
        return f->kind() == Field::Kind::Data && !f->isNumeric() ? f->size() : 0;
    if (role == ItemRole::GeneratedKey)
        return rs_ && !rs_->generatorField().isEmpty() &&
               f->name().compare(rs_->generatorField(), Qt::CaseInsensitive) == 0;
    // The question is offered only when the lookup's list can take new rows. Otherwise an empty
    // string is answered.
    if (role == ItemRole::NewRowQuestion)
        return f->kind() == Field::Kind::Lookup && f->lookupSet() && f->lookupSet()->editable()
                   ? f->newRowQuestion()
                   : QString();
    return QVariant();
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field* f = fieldAt(index.column());
    // Read-only models, missing fields and non-editable record sets leave cells selectable and
    // enabled but not editable.
    if (!f || readOnly_ || !rs_ || !rs_->editable())
        return flags;
    bool editable = false;
    switch (f->kind()) {
        case Field::Kind::Data:
            editable = !f->readOnly();
            break;
        case Field::Kind::Lookup: {
            // A lookup column is edited by choosing from the lookup list, which sets the key field.
            const Field* key = rs_->findField(f->keyFieldName());
            editable = key && key->kind() == Field::Kind::Data && !key->readOnly();
            break;
        }
        // Calculated fields are never editable.
        case Field::Kind::Calculated:
            break;
    }
    return editable ? flags | Qt::ItemIsEditable : flags;
}

RecordSet* RecordSetModel::recordSet() const
{
    return rs_;
}

bool RecordSetModel::active() const
{
    return rs_ && rs_->active();
}

int RecordSetModel::currentRow() const
{
    return rs_ ? rs_->recNo() : -1;
}

bool RecordSetModel::editing() const
{
    return rs_ && rs_->editing();
}

// When a row is already being edited and it is the one asked for, or -1 was passed, this succeeds
// without calling edit again. Otherwise the move to another row comes first and edit follows.
// Exceptions propagate to the callers, which catch them.
bool RecordSetModel::startEdit(int row)
{
    if (readOnly_ || !rs_ || !rs_->active())
        return false;
    if (rs_->editing() && (row < 0 || rs_->recNo() == row))
        return true;
    return (row < 0 || rs_->recNo() == row || rs_->moveTo(row)) && rs_->edit();
}

bool RecordSetModel::beginEdit(int row)
{
    try {
        return answered(startEdit(row));
    } catch (...) {
        return refused();
    }
}

// Key and NewListRow are choices and are accepted only for lookup columns. The flags test already
// guarantees rs_ is set before it is dereferenced below.
bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    try {
        if ((role != Qt::EditRole && role != ItemRole::Key && role != ItemRole::NewListRow) ||
            !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
            return answered(false);
        Field* f = fieldAt(index.column());
        const bool choice = role == ItemRole::Key || role == ItemRole::NewListRow;
        if (!f || index.row() >= rs_->recordCount() ||
            (choice && f->kind() != Field::Kind::Lookup) || !startEdit(index.row()))
            return answered(false);
        QVariant key = value;
        // A typed name first becomes a row of the lookup record set, and its new key is then used
        // as the choice. A null key ends the write.
        if (role == ItemRole::NewListRow) {
            key = addListRow(*f, value.toString().trimmed());
            if (key.isNull())
                return answered(false);
        }
        // A key chooses the lookup row itself, so two rows showing the same name stay apart.
        f->setValue(choice ? QVariant::fromValue(LookupChoice{key}) : value);
        return answered(true);
    } catch (...) {
        return refused();
    }
}

QVariant RecordSetModel::addListRow(const Field& lookup, const QString& name)
{
    RecordSet* list = lookup.lookupSet();
    // Nothing is added for an empty name, a closed or read-only list, or a lookup without a
    // new-row question.
    if (name.isEmpty() || !list || !list->active() || !list->editable() ||
        lookup.newRowQuestion().isEmpty())
        return QVariant();
    list->append();
    try {
        list->fieldByName(lookup.lookupResultName()).setValue(name);
        // A refused post or an exception cancels the appended row so the lookup set is not left in
        // insert state. The exception is rethrown for setData to catch.
        if (!list->post()) {
            list->cancel();
            return QVariant();
        }
    } catch (...) {
        list->cancel();
        throw;
    }
    // After a successful post the new row is the lookup set's current row, so its key is read from
    // there.
    return list->valueAt(list->recNo(), list->fieldByName(lookup.lookupKeyName()));
}

// Prefers the generator field when it names an existing field, then the first data field.
// keyField_ plays no part here.
const Field* RecordSetModel::keyOfRows() const
{
    if (!rs_)
        return nullptr;
    if (!rs_->generatorField().isEmpty())
        if (const Field* f = rs_->findField(rs_->generatorField()))
            return f;
    for (const auto& f : rs_->fields())
        if (f->kind() == Field::Kind::Data)
            return f.get();
    return nullptr;
}

QVariant RecordSetModel::rowKey(int row) const
{
    const Field* key = keyOfRows();
    return key && row >= 0 && row < rows_ ? rs_->valueAt(row, *key) : QVariant();
}

int RecordSetModel::rowOfKey(const QVariant& key) const
{
    const Field* f = keyOfRows();
    // A null or invalid key never matches. The scan checks the current row first, then every row
    // in order, answering the first match.
    if (!f || key.isNull() || !key.isValid())
        return -1;
    // Where the record set kept its row (read again in place), the look is over at once.
    const int current = rs_->recNo();
    if (current >= 0 && current < rows_ && rs_->valueAt(current, *f) == key)
        return current;
    for (int r = 0; r < rows_; ++r)
        if (rs_->valueAt(r, *f) == key)
            return r;
    return -1;
}

bool RecordSetModel::submit()
{
    try {
        // Nothing to post counts as success, including when there is no record set.
        return answered(!rs_ || !rs_->editing() || rs_->post());
    } catch (...) {
        return refused();
    }
}

void RecordSetModel::revert()
{
    try {
        if (rs_)
            rs_->cancel();
        answered(true);
    } catch (...) {
        refused();
    }
}

bool RecordSetModel::editableNow() const
{
    return !readOnly_ && rs_ && rs_->active() && rs_->editable();
}

bool RecordSetModel::insertRows(int row, int count, const QModelIndex& parent)
{
    try {
        // Only single-row inserts are accepted, and row may equal rows_ to append at the end.
        if (parent.isValid() || count != 1 || row < 0 || row > rows_ || !editableNow())
            return answered(false);
        if (row == rs_->recordCount()) {
            rs_->append();
        } else {
            if (rs_->recNo() != row && !rs_->moveTo(row))
                return answered(false);
            rs_->insert();
        }
        // Success is judged by the record set reaching insert state. The row itself reaches the
        // model through the rowAboutToBeInserted and rowInserted signals.
        return answered(rs_->state() == RecordSet::State::Insert);
    } catch (...) {
        return refused();
    }
}

bool RecordSetModel::removeRows(int row, int count, const QModelIndex& parent)
{
    try {
        // Reuses the CanRemove header answer so removal follows the same conditions the grid is
        // shown.
        if (parent.isValid() || count != 1 || row < 0 || row >= rows_ ||
            !headerData(0, Qt::Horizontal, ItemRole::CanRemove).toBool())
            return answered(false);
        return answered((rs_->recNo() == row || rs_->moveTo(row)) && rs_->remove());
    } catch (...) {
        return refused();
    }
}

RecordSetModel* RecordSetModel::makeLookupList(RecordSet& recordSet, const QString& keyField,
                                               const QString& listField, QObject* parent)
{
    // The list is read-only and reports keyField in its Key role.
    auto* list = new RecordSetModel(recordSet, QStringList{listField}, parent);
    list->setKeyField(keyField);
    list->setReadOnly(true);
    return list;
}

RecordSetModel* RecordSetModel::lookupModel(int column) const
{
    const Field* f = fieldAt(column);
    if (!f || f->kind() != Field::Kind::Lookup || !f->lookupSet())
        return nullptr;
    // One list is cached per lookup field name and rebuilt when the field now points at a
    // different lookup record set.
    RecordSetModel*& list = lookups_[f->name()];
    if (!list || list->recordSet() != f->lookupSet())
        list = makeLookupList(*f->lookupSet(), f->lookupKeyName(), f->lookupResultName(),
                              const_cast<RecordSetModel*>(this));
    return list;
}

bool RecordSetModel::setCurrentRow(int row)
{
    try {
        // Rows are bounded by the record set's own count. Moving to the row that is already
        // current succeeds at once.
        if (!rs_ || row < 0 || row >= rs_->recordCount())
            return answered(false);
        return answered(rs_->recNo() == row || rs_->moveTo(row));
    } catch (...) {
        return refused();
    }
}

bool RecordSetModel::reopen()
{
    try {
        if (rs_)
            rs_->reopen();
        return answered(true);
    } catch (...) {
        return refused();
    }
}

QItemSelectionModel* RecordSetModel::currentRowSelection()
{
    if (!currentRow_) {
        // Created on first request and parented to this model. It is aligned with the record set's
        // current row immediately.
        currentRow_ = new QItemSelectionModel(this, this);
        connect(currentRow_, &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { followSelection(current); });
        if (rs_)
            showCurrentRow(rs_->recNo());
    }
    return currentRow_;
}

void RecordSetModel::bindSelection(QItemSelectionModel* selection)
{
    if (selection)
        new CurrentRowLink(currentRowSelection(), selection, selection);
}

void RecordSetModel::followSelection(const QModelIndex& current)
{
    // syncing_ drops the echo of this model's own setCurrentIndex. A frozen model ignores
    // selection moves.
    if (syncing_ || frozen_ || !rs_ || !current.isValid())
        return;
    if (!setCurrentRow(current.row()))
        showCurrentRow(rs_->recNo());  // the move was refused: the selection goes back
}

void RecordSetModel::showCurrentRow(int row)
{
    // Does nothing until a selection model exists, while frozen, during an echo, or for rows
    // outside the model.
    if (!currentRow_ || frozen_ || syncing_ || row < 0 || row >= rows_)
        return;
    const QModelIndex current = currentRow_->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    syncing_ = true;
    // The current column is kept and NoUpdate moves only the current index, leaving the selected
    // cells unchanged.
    currentRow_->setCurrentIndex(index(row, current.isValid() ? current.column() : 0),
                                 QItemSelectionModel::NoUpdate);
    syncing_ = false;
}
