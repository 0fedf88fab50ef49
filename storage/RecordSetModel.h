#pragma once
#include "grid/EditableTableModel.h"

#include <QPointer>
#include <QHash>
#include <QStringList>

#include <vector>

class Field;
class QItemSelectionModel;
class RecordSet;

// The data source of a grid: one row per row of a record set, one column per visible field (or
// per field of an explicit list), captioned with the fields' display labels. Cells show the
// fields' display texts (amounts as "R$ 1.234,50", dates as dd/mm/yyyy, "," decimals) and edit
// the raw values. Edits go through the record set: the row becomes current, is put into edit
// state and takes the value; it is posted when the grid leaves the row (submit) or the record
// set moves. While the record set's display is off the model stands still and redraws once
// when it is switched on again.
//
// Beyond the cells it answers the roles of grid/ItemRoles.h: a lookup column hands out its list
// (a model of its own over the lookup record set, the key of each listed row in the Key role) and
// takes a choice as a key; the vertical header tells each row's state; rows are inserted, removed
// and reverted through the record set. Its current row is a selection model's current index,
// which a CurrentRowLink keeps in step with a view through any proxies.
class RecordSetModel : public EditableTableModel {
    Q_OBJECT
public:
    explicit RecordSetModel(RecordSet& recordSet, QObject* parent = nullptr);
    RecordSetModel(RecordSet& recordSet, const QStringList& fieldNames, QObject* parent = nullptr);
    ~RecordSetModel() override;

    RecordSet* recordSet() const;
    // The record set is open.
    bool active() const;
    // The record set's current row (-1 when it has none) and whether a row is being changed.
    int currentRow() const;
    bool editing() const;

    // An explicit column list by field name; empty means the visible fields in their order.
    void setFieldNames(const QStringList& names);
    QStringList fieldNames() const { return names_; }
    // The field shown in a column, or null.
    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;

    // The field whose value is a row's key (the Key role); a lookup list's key field.
    void setKeyField(const QString& name)
    {
        keyField_ = name;
        fieldsVersion_ = -1;  // found again with the columns
    }
    QString keyField() const { return keyField_; }
    // A list of the record set's rows showing `listField`, each with its `keyField` in the Key
    // role, owned by `parent`.
    static RecordSetModel* makeLookupList(RecordSet& recordSet, const QString& keyField,
                                          const QString& listField, QObject* parent);
    // The list a lookup column chooses from (owned by this model), or null for other columns.
    RecordSetModel* lookupModel(int column) const;

    // A read-only model refuses every edit, whatever the record set allows.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Makes `row` current (posting a pending change first) and puts it into edit state; -1 puts
    // the current row into edit (an empty record set begins a new row). False when the model is
    // read only, or the move or the edit was refused.
    bool beginEdit(int row) override;
    // A row's key is its generated key field (the first data field where there is none).
    QVariant rowKey(int row) const override;
    int rowOfKey(const QVariant& key) const override;
    // Moves the record set to the row, puts it into edit state and sets the field. False when
    // the model is read only, the move (posting another row) or the edit was refused, or the
    // value was refused. A name written to a lookup column in ItemRole::NewListRow is first
    // added to the lookup record set as a new row (posted there at once), which the field then
    // takes as its choice.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Posts the pending row; false when the post was refused or failed.
    bool submit() override;
    // Cancels the pending row.
    void revert() override;
    // One new row: before the row `row` (insert) or, at rowCount(), at the end (append). The
    // row is added by the record set, in insert state, and becomes current.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Deletes one row from the database and the record set; false when refused or failed.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Makes `row` the record set's current row (posting a pending change first); false when
    // that was refused.
    bool setCurrentRow(int row);
    // Reads the rows again, keeping the current row where its key is found again.
    bool reopen();
    // The record set's current row as a selection model's current index: setting it moves the
    // record set (it goes back when the move is refused), and it follows the record set.
    QItemSelectionModel* currentRowSelection();
    // Keeps a view's current index (over this model or proxies of it) and the record set's
    // current row in step, both ways.
    void bindSelection(QItemSelectionModel* selection);

signals:
    // The record set's current row moved (-1 when it has none).
    void currentRowChanged(int row);
    // The record set went into edit or insert state, back to browsing, or was closed.
    void stateChanged();

private:
    void connectRecordSet();
    // Chooses the columns again (at a reset) and finds their field objects.
    void chooseColumns();
    void resolveColumns() const;
    void followSelection(const QModelIndex& current);
    void showCurrentRow(int row);
    bool editableNow() const;
    // beginEdit without its own account of a refusal, for the verbs that begin an edit.
    bool startEdit(int row);
    // The key field of the rows.
    const Field* keyOfRows() const;
    // Adds a row named `name` to a lookup field's record set and answers its key.
    QVariant addListRow(const Field& lookup, const QString& name);

    QPointer<RecordSet> rs_;
    QStringList names_;
    QStringList columnNames_;  // the columns shown since the last reset
    mutable std::vector<Field*> columns_;
    mutable int fieldsVersion_ = -1;
    int rows_ = 0;
    bool frozen_ = false;
    bool readOnly_ = false;
    QString keyField_;
    mutable Field* key_ = nullptr;                     // the key field, found with the columns
    mutable QHash<QString, RecordSetModel*> lookups_;  // by lookup field name
    QItemSelectionModel* currentRow_ = nullptr;
    bool syncing_ = false;
};
