#pragma once
#include "grid/ui/LookupCombo.h"
#include "storage/ui/CurrentRowMapper.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

// Edit controls bound to a field of the current row of a record set's model, through a
// CurrentRowMapper: they show the value as the row moves and, as soon as the user types, begin
// the row's edit and write the value through the model.
class DbEdit : public QLineEdit, public CurrentRowMapper::Control {
    Q_OBJECT
public:
    DbEdit(CurrentRowMapper& mapper, const QString& field, QWidget* parent = nullptr);
    void refresh() override;
    // The record set went to another row (or was read again): text typed for the row it left
    // must not land on the new one.
    void rowLeft() override;
    // Writes the text typed and not yet written; false when the field refused it (the text
    // stays for the user to mend).
    bool handIn() override;
    // Forgets the text typed: the field's value is shown again.
    void dropTyped() override;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void commitText();
    // Tells the mapper whether the box holds something typed and not yet written.
    void noteHolding();
    CurrentRowMapper& mapper_;
    QString field_;
    bool showing_ = false;
    bool beginning_ = false;  // the first keystroke is putting the row into edit
    QString refused_;         // the text the field last refused
};

class DbMemo : public QPlainTextEdit, public CurrentRowMapper::Control {
    Q_OBJECT
public:
    DbMemo(CurrentRowMapper& mapper, const QString& field, QWidget* parent = nullptr);
    void refresh() override;
    void rowLeft() override;
    bool handIn() override;
    void dropTyped() override;
    bool multiLine() const override { return true; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void typed();
    void noteHolding();

    CurrentRowMapper& mapper_;
    QString field_;
    bool showing_ = false;
    bool dirty_ = false;
    bool beginning_ = false;
    QString refused_;
};

// A drop-down over a lookup field: lists the lookup record set's result column as it is now
// (a row added a moment ago is there) and, on a choice, sets the key field. It is typed into:
// the name is completed from the list, and a name that names no listed row is added to the
// list on the user's word, where the field's list takes new names.
class DbLookupCombo : public LookupCombo, public CurrentRowMapper::Control {
    Q_OBJECT
public:
    DbLookupCombo(CurrentRowMapper& mapper, const QString& lookupField, QWidget* parent = nullptr);
    void refresh() override;
    void rowLeft() override;
    // A choice is written as it is made; a name typed is written here (leaving the box, Enter,
    // a post). False when the name was not taken: the user said no to adding it.
    bool handIn() override;
    void dropTyped() override;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    void noteHolding();
    CurrentRowMapper& mapper_;
    QString field_;
    bool showing_ = false;
    QString refused_;  // the name the user last declined to add
};
