#pragma once
#include <QComboBox>
#include <QHash>
#include <QVariant>

class QAbstractItemModel;

// A drop-down over a lookup list: any model whose first column names the rows and whose rows
// carry their keys in the ItemRole::Key role. Its value is a key, so two rows showing the same
// name are told apart. A value that names no listed row, such as 0 or an empty value, is kept as
// it is and shows no text. The list follows the model as its rows come, go, change or are read
// again, keeping the chosen value.
//
// With typed names on, the box is typed into: the name is completed from the list as it is
// typed (the first listed name that starts with the text, without regard to case), and whoever
// owns the box resolves the text when it is done (typedName, rowOfName): a listed name is a
// choice, any other name is for the owner to refuse or to add to the list.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr);

    void setLookupModel(QAbstractItemModel* model);

    QVariant value() const { return value_; }
    // Shows the row of the key (none when it names no row); emits valueChanged when it differs.
    void setValue(const QVariant& value);
    // Shows the row of the key without telling anyone: the value was read, not chosen.
    void showValue(const QVariant& value);
    // The list column of the chosen row; empty when the value names no row.
    QString shownText() const;
    // The list row of a key, -1 when none.
    int indexOfKey(const QVariant& key) const;
    QVariant keyAt(int index) const;

    void setTypedNames(bool on);
    bool typedNames() const { return isEditable(); }
    // The name in the box, without surrounding blanks.
    QString typedName() const;
    // The name typed differs from the chosen row's.
    bool nameTyped() const;
    // The first listed row whose name is `name` (without regard to case), -1 when none.
    int rowOfName(const QString& name) const;
    // Shows the chosen row's name again, dropping what was typed.
    void dropTypedName();

signals:
    // The value changed, by the user's choice or by setValue.
    void valueChanged(const QVariant& value);

private:
    void picked(int index);
    void listChanged();

    QVariant value_;
    bool loading_ = false;
    // List rows by key text, made at the first look-up after the list changed: showing the
    // value of each row a record set moves to costs no walk through a long list.
    mutable QHash<QString, int> rowsByKey_;
    mutable bool rowsByKeyValid_ = false;
};
