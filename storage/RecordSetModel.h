#pragma once
#include <QAbstractTableModel>
#include <QPointer>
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
class RecordSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordSetModel(RecordSet& recordSet, QObject* parent = nullptr);
    RecordSetModel(RecordSet& recordSet, const QStringList& fieldNames, QObject* parent = nullptr);
    ~RecordSetModel() override;

    RecordSet* recordSet() const { return rs_; }

    // An explicit column list by field name; empty means the visible fields in their order.
    void setFieldNames(const QStringList& names);
    QStringList fieldNames() const { return names_; }
    // The field shown in a column, or null.
    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;

    // A read-only model refuses every edit, whatever the record set allows.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves the record set to the row, puts it into edit state and sets the field. False when
    // the model is read only, the move (posting another row) or the edit was refused, or the
    // value was refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Posts the pending row; false when the post was refused or failed.
    bool submit() override;
    // Cancels the pending row.
    void revert() override;

    // Makes `row` the record set's current row (posting a pending change first); false when
    // that was refused.
    bool setCurrentRow(int row);
    // Keeps a view's current index and the record set's current row in step, both ways.
    void bindSelection(QItemSelectionModel* selection);

signals:
    // The record set's current row moved (-1 when it has none).
    void currentRowChanged(int row);

private:
    void connectRecordSet();
    // Chooses the columns again (at a reset) and finds their field objects.
    void chooseColumns();
    void resolveColumns() const;
    void followSelection(const QModelIndex& current);
    void showCurrentRow(int row);

    QPointer<RecordSet> rs_;
    QStringList names_;
    QStringList columnNames_;  // the columns shown since the last reset
    mutable std::vector<Field*> columns_;
    mutable int fieldsVersion_ = -1;
    int rows_ = 0;
    bool frozen_ = false;
    bool readOnly_ = false;
    QPointer<QItemSelectionModel> selection_;
    bool syncing_ = false;
};
