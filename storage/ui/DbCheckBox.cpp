#include "storage/ui/DbCheckBox.h"

#include "base/Guarded.h"
#include "storage/RecordSet.h"

DbCheckBox::DbCheckBox(RecordSet& rs, const QString& field, const QVariant& checked,
                       const QVariant& unchecked, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), rs_(rs), field_(field), checked_(checked), unchecked_(unchecked)
{
    connect(&rs_, &RecordSet::currentRowChanged, this, &DbCheckBox::refresh);
    connect(&rs_, &RecordSet::rowChanged, this, &DbCheckBox::refresh);
    connect(&rs_, &RecordSet::stateChanged, this, &DbCheckBox::refresh);
    connect(&rs_, &RecordSet::resetDone, this, &DbCheckBox::refresh);
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            write(on);
    });
    refresh();
}

void DbCheckBox::refresh()
{
    const Field* f = rs_.findField(field_);
    const bool on = f && rs_.active() && rs_.recNo() >= 0 && f->value() == checked_;
    showing_ = true;
    setChecked(on);
    showing_ = false;
}

void DbCheckBox::write(bool on)
{
    guarded([&] {
        if (rs_.active() && (rs_.editing() || rs_.edit()))
            rs_.fieldByName(field_).setValue(on ? checked_ : unchecked_);
    });
    refresh();
}
