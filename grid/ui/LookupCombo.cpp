#include "grid/ui/LookupCombo.h"

#include "grid/ItemRoles.h"

#include <QAbstractItemModel>
#include <QCompleter>
#include <QLineEdit>

namespace {
// Keys are compared as the database would: an empty key matches nothing, 2 matches 2.0.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull() || !a.isValid() || !b.isValid())
        return false;
    return a.toString() == b.toString();
}
}  // namespace

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, &LookupCombo::picked);
}

void LookupCombo::setLookupModel(QAbstractItemModel* model)
{
    loading_ = true;
    setModel(model);
    setModelColumn(0);
    if (completer())
        completer()->setModel(model);
    rowsByKeyValid_ = false;
    loading_ = false;
    // The combo box follows the rows first (connected in setModel) and may pick one of its own;
    // these come after it and put the chosen value back.
    auto hold = [this] {
        loading_ = true;
        rowsByKeyValid_ = false;
    };
    auto follow = [this] {
        rowsByKeyValid_ = false;
        listChanged();
    };
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, hold);
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(model, &QAbstractItemModel::layoutChanged, this, follow);
    connect(model, &QAbstractItemModel::dataChanged, this, follow);
    listChanged();
}

void LookupCombo::listChanged()
{
    loading_ = true;
    const int at = indexOfKey(value_);
    setCurrentIndex(at);
    // A value that names no row shows no name, also in a box typed into.
    if (isEditable() && at < 0)
        setEditText(QString());
    // A long name is shown from its start while nobody types into it.
    if (isEditable() && !hasFocus())
        lineEdit()->setCursorPosition(0);
    loading_ = false;
}

QVariant LookupCombo::keyAt(int index) const
{
    return model() ? model()->index(index, 0, rootModelIndex()).data(ItemRole::Key) : QVariant();
}

int LookupCombo::indexOfKey(const QVariant& key) const
{
    if (key.isNull() || !key.isValid())
        return -1;
    if (!rowsByKeyValid_) {
        rowsByKey_.clear();
        for (int i = count() - 1; i >= 0; --i) {
            const QVariant k = keyAt(i);
            if (k.isValid() && !k.isNull())
                rowsByKey_.insert(k.toString(), i);  // the first row of a key wins
        }
        rowsByKeyValid_ = true;
    }
    return rowsByKey_.value(key.toString(), -1);
}

void LookupCombo::picked(int index)
{
    if (loading_ || index < 0)
        return;
    const QVariant key = keyAt(index);
    if (sameKey(key, value_))
        return;
    value_ = key;
    emit valueChanged(value_);
}

void LookupCombo::setValue(const QVariant& value)
{
    const bool changed = !(sameKey(value, value_) || (value.isNull() && value_.isNull()));
    showValue(value);
    if (changed)
        emit valueChanged(value_);
}

void LookupCombo::showValue(const QVariant& value)
{
    value_ = value;
    listChanged();
}

QString LookupCombo::shownText() const
{
    return currentIndex() >= 0 ? currentText() : QString();
}

void LookupCombo::setTypedNames(bool on)
{
    if (on == isEditable())
        return;
    setEditable(on);
    if (!on)
        return;
    setInsertPolicy(QComboBox::NoInsert);
    auto* completer = new QCompleter(model(), this);
    completer->setCompletionColumn(modelColumn());
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    setCompleter(completer);
    listChanged();
}

QString LookupCombo::typedName() const
{
    return isEditable() ? currentText().trimmed() : shownText();
}

bool LookupCombo::nameTyped() const
{
    return isEditable() &&
           typedName() != (currentIndex() >= 0 ? itemText(currentIndex()).trimmed() : QString());
}

int LookupCombo::rowOfName(const QString& name) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return -1;
    // The chosen row first, so that two rows of one name stay apart.
    if (currentIndex() >= 0 &&
        itemText(currentIndex()).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
        return currentIndex();
    for (int i = 0; i < count(); ++i)
        if (itemText(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void LookupCombo::dropTypedName()
{
    listChanged();
}
