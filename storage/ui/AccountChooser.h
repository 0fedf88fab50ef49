#pragma once
#include "storage/RecordSet.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

// A drop-down lookup over the rows of a record set: its value is a key (the row's `keyField`)
// and it lists and shows one column (`listField`). A value that names no row of the list, such
// as 0 or an empty value, is kept as it is and shows no text. The list is read again whenever
// the record set is reopened or its rows change, keeping the chosen value.
class AccountChooser : public QComboBox {
    Q_OBJECT
public:
    explicit AccountChooser(QWidget* parent = nullptr);

    void setRecordSet(RecordSet* recordSet, const QString& keyField, const QString& listField);
    RecordSet* recordSet() const { return recordSet_; }

    QVariant value() const { return value_; }
    void setValue(const QVariant& value);
    // The list column of the chosen row; empty when the value names no row.
    QString shownText() const;

signals:
    void valueChanged(const QVariant& value);

private:
    void reload();
    void picked(int index);
    int indexOfKey(const QVariant& key) const;

    QPointer<RecordSet> recordSet_;
    QString keyField_;
    QString listField_;
    QVariant value_;
    bool loading_ = false;
};
