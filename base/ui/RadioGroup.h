#pragma once
#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

// A captioned group of mutually exclusive choices, known by the index of the chosen item. The
// group is one stop of the tab order: the focus enters it on the chosen item and the arrow keys
// move between the items.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    // The items stand one under the other, or side by side with Qt::Horizontal.
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr,
               Qt::Orientation orientation = Qt::Vertical);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QRadioButton* item(int index) const;

private:
    void followChoice();

    QButtonGroup* group_;
};
