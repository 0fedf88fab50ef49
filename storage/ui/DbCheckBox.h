#pragma once
#include "storage/ui/CurrentRowMapper.h"

#include <QCheckBox>
#include <QVariant>

// A check box bound to a field of the current row of a record set's model, through a
// CurrentRowMapper: ticked exactly when the field holds the checked value. A click begins the
// row's edit (or the first row of an empty record set) and writes the checked or the unchecked
// value through the model.
class DbCheckBox : public QCheckBox, public CurrentRowMapper::Control {
    Q_OBJECT
public:
    DbCheckBox(CurrentRowMapper& mapper, const QString& field, const QVariant& checked,
               const QVariant& unchecked, const QString& caption, QWidget* parent = nullptr);
    void refresh() override;
    void rowLeft() override { refresh(); }
    // A click is written as it is made: nothing waits to be handed in or dropped.
    bool handIn() override { return true; }
    void dropTyped() override {}

private:
    void write(bool on);

    CurrentRowMapper& mapper_;
    QString field_;
    QVariant checked_, unchecked_;
    bool showing_ = false;
};
