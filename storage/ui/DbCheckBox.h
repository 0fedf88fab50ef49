#pragma once
#include <QCheckBox>
#include <QVariant>

class RecordSet;

// A check box bound to a field of a record set's current row: ticked exactly when the field holds
// the checked value. A click puts the record set into edit (or begins the first row of an empty
// one) and writes the checked or the unchecked value.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    DbCheckBox(RecordSet& rs, const QString& field, const QVariant& checked,
               const QVariant& unchecked, const QString& caption, QWidget* parent = nullptr);
    void refresh();

private:
    void write(bool on);

    RecordSet& rs_;
    QString field_;
    QVariant checked_, unchecked_;
    bool showing_ = false;
};
