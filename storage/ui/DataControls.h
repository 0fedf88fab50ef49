#pragma once
#include "grid/ui/LookupCombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

class RecordSet;
class Field;

// Edit controls bound to a field of a record set's current row: they show the value as the row
// moves and, as soon as the user types, put the record set into edit and write the value.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    DbEdit(RecordSet& rs, const QString& field, QWidget* parent = nullptr);
    void refresh();
    // The record set went to another row (or was read again): text typed for the row it left
    // must not land on the new one.
    void rowLeft();
    // Writes the text typed and not yet written; false when the field refused it (the text
    // stays for the user to mend).
    bool handIn();
    // Forgets the text typed: the field's value is shown again.
    void dropTyped();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void commitText();
    RecordSet& rs_;
    QString field_;
    bool showing_ = false;
    bool beginning_ = false;  // the first keystroke is putting the row into edit
    QString refused_;         // the text the field last refused
};

class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    DbMemo(RecordSet& rs, const QString& field, QWidget* parent = nullptr);
    void refresh();
    void rowLeft();
    bool handIn();
    void dropTyped();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void typed();

    RecordSet& rs_;
    QString field_;
    bool showing_ = false;
    bool dirty_ = false;
    bool beginning_ = false;
    QString refused_;
};

// A drop-down over a lookup field: lists the lookup record set's result column as it is now
// (a row added a moment ago is there) and, on a choice, sets the key field.
class DbLookupCombo : public LookupCombo {
    Q_OBJECT
public:
    DbLookupCombo(RecordSet& rs, const QString& lookupField, QWidget* parent = nullptr);
    void refresh();
    void rowLeft() { refresh(); }
    // A choice is written as it is made: nothing waits to be handed in or dropped.
    bool handIn();
    void dropTyped();

private:
    RecordSet& rs_;
    QString field_;
    bool showing_ = false;
};
