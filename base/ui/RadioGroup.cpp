/*
 * Builds a captioned box of radio buttons, stacked or side by side, inside a QButtonGroup whose
 * ids are the buttons' positions. The chosen index is therefore the group's checked id. Whenever a
 * button turns on, or setItemIndex runs, followChoice makes only the chosen button a tab stop.
 */
#include "base/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                       Qt::Orientation orientation)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    QBoxLayout* column = orientation == Qt::Vertical
                             ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                             : new QHBoxLayout(this);
    column->setSpacing(orientation == Qt::Vertical ? 6 : 14);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        // The id equals the position, so checkedId() and button(index) speak in item indexes.
        group_->addButton(b, i);
        column->addWidget(b);
        if (i > 0)
            setTabOrder(item(i - 1), b);
    }
    // idToggled also fires for the button turning off; reacting only to the one turning on runs
    // followChoice once per change.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            followChoice();
    });
    setItemIndex(items.isEmpty() ? -1 : 0);
}

int RadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index with no button (for example -1 or count()) checks nothing and leaves the current
    // choice as it was.
    if (QRadioButton* b = item(index))
        b->setChecked(true);
    followChoice();
}

int RadioGroup::count() const
{
    return int(group_->buttons().size());
}

QRadioButton* RadioGroup::item(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

void RadioGroup::followChoice()
{
    // Only the chosen item is a tab stop; the others are reached with the arrow keys or a click.
    const int chosen = qMax(itemIndex(), 0);
    for (int i = 0; i < count(); ++i)
        item(i)->setFocusPolicy(i == chosen ? Qt::StrongFocus : Qt::ClickFocus);
}
