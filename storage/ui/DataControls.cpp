#include "storage/ui/DataControls.h"

#include "base/Prompter.h"
#include "grid/ItemRoles.h"

#include <QFocusEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

DbEdit::DbEdit(CurrentRowMapper& mapper, const QString& field, QWidget* parent)
    : QLineEdit(parent), mapper_(mapper), field_(field)
{
    mapper_.addControl(this, this);
    connect(this, &QLineEdit::returnPressed, this, &DbEdit::commitText);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!mapper_.editing() && mapper_.active()) {
            beginning_ = true;
            mapper_.beginEdit();
            beginning_ = false;
        }
        noteHolding();
    });
    refresh();
}

void DbEdit::noteHolding()
{
    mapper_.setHolding(this, isModified() || !refused_.isEmpty());
}

void DbEdit::refresh()
{
    if (hasFocus() && isModified())
        return;
    const int most = mapper_.maxLength(field_);
    showing_ = true;
    setMaxLength(most > 0 ? most : 32767);
    setText(mapper_.value(field_).toString());
    setModified(false);
    showing_ = false;
    noteHolding();
}

void DbEdit::rowLeft()
{
    if (!beginning_) {
        setModified(false);
        refused_.clear();
    }
    refresh();
}

bool DbEdit::handIn()
{
    if (!isModified())
        return true;
    const QString t = text();
    // Refused once already (leaving the box, then the post): told once.
    if (t == refused_)
        return false;
    setModified(false);
    if (!mapper_.write(field_, t.trimmed().isEmpty() ? QVariant() : QVariant(t))) {
        // Refused: the text stays for the user to mend.
        refused_ = t;
        setText(t);
        setModified(true);
        noteHolding();
        return false;
    }
    refused_.clear();
    refresh();
    return true;
}

void DbEdit::dropTyped()
{
    setModified(false);
    refused_.clear();
    noteHolding();
}

void DbEdit::commitText()
{
    handIn();
}

void DbEdit::focusOutEvent(QFocusEvent* e)
{
    commitText();
    QLineEdit::focusOutEvent(e);
}

DbMemo::DbMemo(CurrentRowMapper& mapper, const QString& field, QWidget* parent)
    : QPlainTextEdit(parent), mapper_(mapper), field_(field)
{
    mapper_.addControl(this, this);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::typed);
    refresh();
}

void DbMemo::typed()
{
    if (showing_)
        return;
    dirty_ = true;
    // The box takes no more than the field holds: what goes beyond is dropped as it is typed.
    const int most = mapper_.maxLength(field_);
    if (most > 0 && document()->characterCount() - 1 > most) {
        QTextCursor c = textCursor();
        const int excess = document()->characterCount() - 1 - most;
        showing_ = true;
        c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor,
                       std::min(excess, c.position()));
        c.removeSelectedText();
        showing_ = false;
    }
    // The first keystroke puts the row into edit, as in every bound control.
    if (!mapper_.editing() && mapper_.onRow()) {
        beginning_ = true;
        mapper_.beginEdit();
        beginning_ = false;
    }
    noteHolding();
}

void DbMemo::noteHolding()
{
    mapper_.setHolding(this, dirty_ || !refused_.isEmpty());
}

bool DbMemo::handIn()
{
    if (!dirty_)
        return true;
    const QString t = toPlainText();
    // Refused once already (leaving the box, then the post): told once.
    if (t == refused_)
        return false;
    dirty_ = false;
    if (!mapper_.write(field_, t)) {
        refused_ = t;
        dirty_ = true;
        noteHolding();
        return false;
    }
    refused_.clear();
    refresh();
    return true;
}

void DbMemo::dropTyped()
{
    dirty_ = false;
    refused_.clear();
    noteHolding();
}

void DbMemo::refresh()
{
    // Text typed and not yet handed in stays until the row is left, posted or cancelled.
    if (dirty_)
        return;
    showing_ = true;
    setPlainText(mapper_.value(field_, Qt::EditRole).toString());
    showing_ = false;
    dirty_ = false;
    noteHolding();
}

void DbMemo::rowLeft()
{
    if (!beginning_) {
        dirty_ = false;
        refused_.clear();
    }
    refresh();
}

void DbMemo::focusOutEvent(QFocusEvent* e)
{
    handIn();
    QPlainTextEdit::focusOutEvent(e);
}

DbLookupCombo::DbLookupCombo(CurrentRowMapper& mapper, const QString& lookupField, QWidget* parent)
    : LookupCombo(parent), mapper_(mapper), field_(lookupField)
{
    // The list the grid's cell chooses from: one list, following the lookup record set.
    if (QAbstractItemModel* list = mapper_.lookupList(field_))
        setLookupModel(list);
    setTypedNames(true);
    mapper_.addControl(this, this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (showing_)
            return;
        mapper_.write(field_, keyAt(index), ItemRole::Key);
        refused_.clear();
        refresh();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { noteHolding(); });
    refresh();
}

void DbLookupCombo::noteHolding()
{
    mapper_.setHolding(this, nameTyped());
}

void DbLookupCombo::refresh()
{
    // A name being typed stays until it is written or dropped.
    if (hasFocus() && nameTyped())
        return;
    // The entry's own key picks the item, so two rows of the same name are told apart.
    showing_ = true;
    showValue(mapper_.value(field_, ItemRole::Key));
    showing_ = false;
    noteHolding();
}

void DbLookupCombo::rowLeft()
{
    refused_.clear();
    showing_ = true;
    showValue(mapper_.value(field_, ItemRole::Key));
    showing_ = false;
    noteHolding();
}

bool DbLookupCombo::handIn()
{
    if (!nameTyped())
        return true;
    const QString name = typedName();
    const QVariant chosen = mapper_.value(field_, ItemRole::Key);
    bool written = true;
    if (name.isEmpty()) {
        written = chosen.isNull() || mapper_.write(field_, QVariant(), ItemRole::Key);
    } else if (const int row = rowOfName(name); row >= 0) {
        written = keyAt(row) == chosen || mapper_.write(field_, keyAt(row), ItemRole::Key);
    } else {
        const QString question = mapper_.newRowQuestion(field_);
        if (question.isEmpty()) {
            dropTypedName();  // a list that takes no new names keeps the choice
            noteHolding();
            return true;
        }
        // Asked once for a name: "Não" leaves it in the box for the user to mend.
        if (name == refused_)
            return false;
        refused_ = name;
        written = Prompter::instance().ask(question.arg(name)) &&
                  mapper_.write(field_, name, ItemRole::NewListRow);
    }
    if (!written)
        return false;
    refused_.clear();
    showing_ = true;
    showValue(mapper_.value(field_, ItemRole::Key));
    showing_ = false;
    noteHolding();
    return true;
}

void DbLookupCombo::dropTyped()
{
    refused_.clear();
    dropTypedName();
    noteHolding();
}

void DbLookupCombo::focusOutEvent(QFocusEvent* e)
{
    // Its own list opening is not leaving the box.
    if (e->reason() != Qt::PopupFocusReason)
        handIn();
    LookupCombo::focusOutEvent(e);
}
