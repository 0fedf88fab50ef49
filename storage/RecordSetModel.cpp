#include "storage/RecordSetModel.h"

#include "base/Guarded.h"
#include "base/Prompter.h"
#include "base/DatabaseError.h"
#include "storage/Field.h"
#include "storage/RecordSet.h"

#include <QItemSelectionModel>

RecordSetModel::RecordSetModel(RecordSet& recordSet, QObject* parent)
    : RecordSetModel(recordSet, QStringList(), parent)
{
}

RecordSetModel::RecordSetModel(RecordSet& recordSet, const QStringList& fieldNames, QObject* parent)
    : QAbstractTableModel(parent), rs_(&recordSet), names_(fieldNames)
{
    chooseColumns();
    rows_ = rs_->recordCount();
    frozen_ = rs_->controlsDisabled();
    connectRecordSet();
}

RecordSetModel::~RecordSetModel() = default;

void RecordSetModel::connectRecordSet()
{
    RecordSet* rs = rs_;
    connect(rs, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(rs, &RecordSet::resetDone, this, [this] {
        frozen_ = false;
        chooseColumns();
        rows_ = rs_ ? rs_->recordCount() : 0;
        endResetModel();
    });
    connect(rs, &RecordSet::displaySwitched, this, [this](bool on) {
        // Switching on again is followed by one reset, which brings the model up to date.
        if (!on)
            frozen_ = true;
    });
    connect(rs, &RecordSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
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
        if (frozen_ || row < 0 || row >= rows_ || columns_.empty())
            return;
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    });
    connect(rs, &RecordSet::currentRowChanged, this, [this](int row) {
        showCurrentRow(row);
        emit currentRowChanged(row);
    });
    connect(rs, &QObject::destroyed, this, [this] {
        beginResetModel();
        rows_ = 0;
        columns_.clear();
        columnNames_.clear();
        endResetModel();
    });
}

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
    fieldsVersion_ = -1;
    resolveColumns();
}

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
    fieldsVersion_ = rs_->fieldsVersion();
}

Field* RecordSetModel::fieldAt(int column) const
{
    resolveColumns();
    if (column < 0 || column >= int(columns_.size()))
        return nullptr;
    return columns_[size_t(column)];
}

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
        default:
            return QVariant();
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field* f = fieldAt(section);
    if (!f)
        return QVariant();
    if (role == Qt::DisplayRole)
        return f->displayLabel();
    if (role == Qt::TextAlignmentRole && f->isNumeric())
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return QVariant();
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field* f = fieldAt(index.column());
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
        case Field::Kind::Calculated:
            break;
    }
    return editable ? flags | Qt::ItemIsEditable : flags;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Field* f = fieldAt(index.column());
    if (!f || index.row() >= rs_->recordCount())
        return false;
    bool done = false;
    guarded([&] {
        if ((rs_->recNo() == index.row() || rs_->moveTo(index.row())) && rs_->edit()) {
            f->setValue(value);
            done = true;
        }
    });
    return done;
}

bool RecordSetModel::submit()
{
    if (!rs_ || !rs_->editing())
        return true;
    bool done = false;
    guarded([&] { done = rs_->post(); });
    return done;
}

void RecordSetModel::revert()
{
    if (rs_)
        guarded([this] { rs_->cancel(); });
}

bool RecordSetModel::setCurrentRow(int row)
{
    if (!rs_ || row < 0 || row >= rs_->recordCount())
        return false;
    if (rs_->recNo() == row)
        return true;
    bool done = false;
    guarded([&] { done = rs_->moveTo(row); });
    return done;
}

void RecordSetModel::bindSelection(QItemSelectionModel* selection)
{
    if (selection_)
        disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    if (!selection_)
        return;
    connect(selection_, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followSelection(current); });
    if (rs_)
        showCurrentRow(rs_->recNo());
}

void RecordSetModel::followSelection(const QModelIndex& current)
{
    if (syncing_ || !rs_ || !current.isValid())
        return;
    if (!setCurrentRow(current.row()))
        showCurrentRow(rs_->recNo());  // the move was refused: the view goes back
}

void RecordSetModel::showCurrentRow(int row)
{
    if (!selection_ || frozen_ || syncing_)
        return;
    const QModelIndex current = selection_->currentIndex();
    if (row < 0 || row >= rows_) {
        return;
    }
    if (current.isValid() && current.row() == row)
        return;
    syncing_ = true;
    const int column = current.isValid() ? current.column() : 0;
    selection_->setCurrentIndex(index(row, column),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}
