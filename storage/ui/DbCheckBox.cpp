/*
 * Shows one field of the current row as a check box, ticked only when the field's edit value is
 * valid and equals checked_, and writes checked_ or unchecked_ through the mapper when the user
 * toggles it.
 */
#include "storage/ui/DbCheckBox.h"

DbCheckBox::DbCheckBox(CurrentRowMapper& mapper, const QString& field, const QVariant& checked,
                       const QVariant& unchecked, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent),
      mapper_(mapper),
      field_(field),
      checked_(checked),
      unchecked_(unchecked)
{
    mapper_.addControl(this, this);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            write(on);
    });
    refresh();
}

void DbCheckBox::refresh()
{
    const QVariant value = mapper_.value(field_, Qt::EditRole);
    const bool on = value.isValid() && value == checked_;
    // showing_ keeps the toggled signal raised by setChecked from being written back.
    showing_ = true;
    setChecked(on);
    showing_ = false;
}

void DbCheckBox::write(bool on)
{
    mapper_.write(field_, on ? checked_ : unchecked_);
    refresh();
}
