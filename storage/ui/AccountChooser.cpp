#include "storage/ui/AccountChooser.h"

#include "storage/RecordSet.h"

namespace {
// Keys are compared as the database would: an empty key matches nothing, 2 matches 2.0.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return false;
    return a.toString() == b.toString();
}
}  // namespace

AccountChooser::AccountChooser(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(24);
    connect(this, &QComboBox::currentIndexChanged, this, &AccountChooser::picked);
}

void AccountChooser::setRecordSet(RecordSet* recordSet, const QString& keyField,
                                  const QString& listField)
{
    if (recordSet_)
        disconnect(recordSet_, nullptr, this, nullptr);
    recordSet_ = recordSet;
    keyField_ = keyField;
    listField_ = listField;
    if (recordSet_) {
        // A read-only list changes only by being reopened; rows changed in place are followed
        // too, so that the chooser may also sit on an editable record set.
        connect(recordSet_, &RecordSet::resetDone, this, &AccountChooser::reload);
        connect(recordSet_, &RecordSet::rowInserted, this, &AccountChooser::reload);
        connect(recordSet_, &RecordSet::rowRemoved, this, &AccountChooser::reload);
        connect(recordSet_, &RecordSet::rowChanged, this, &AccountChooser::reload);
    }
    reload();
}

void AccountChooser::reload()
{
    loading_ = true;
    clear();
    if (recordSet_ && recordSet_->active()) {
        // Field objects may be made anew at each opening: they are looked up every time.
        const Field* key = recordSet_->findField(keyField_);
        const Field* shown = recordSet_->findField(listField_);
        if (key && shown) {
            for (int row = 0; row < recordSet_->recordCount(); ++row)
                addItem(recordSet_->valueAt(row, *shown).toString(),
                        recordSet_->valueAt(row, *key));
        }
    }
    setCurrentIndex(indexOfKey(value_));
    loading_ = false;
}

void AccountChooser::picked(int index)
{
    if (loading_ || index < 0)
        return;
    const QVariant key = itemData(index);
    if (sameKey(key, value_))
        return;
    value_ = key;
    emit valueChanged(value_);
}

int AccountChooser::indexOfKey(const QVariant& key) const
{
    for (int i = 0; i < count(); ++i)
        if (sameKey(itemData(i), key))
            return i;
    return -1;
}

void AccountChooser::setValue(const QVariant& value)
{
    const bool changed = !(sameKey(value, value_) || (value.isNull() && value_.isNull()));
    value_ = value;
    loading_ = true;
    setCurrentIndex(indexOfKey(value_));
    loading_ = false;
    if (changed)
        emit valueChanged(value_);
}

QString AccountChooser::shownText() const
{
    return currentIndex() >= 0 ? currentText() : QString();
}
