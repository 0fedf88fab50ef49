#include "storage/ui/DataControls.h"

#include "base/Guarded.h"
#include "base/DatabaseError.h"
#include "storage/RecordSet.h"
#include "storage/RecordSetModel.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
// Follows the current row and the row's changes.
template <typename Control>
void follow(RecordSet& rs, Control* c)
{
    QObject::connect(&rs, &RecordSet::currentRowChanged, c, [c] { c->rowLeft(); });
    QObject::connect(&rs, &RecordSet::rowChanged, c, [c] { c->refresh(); });
    QObject::connect(&rs, &RecordSet::resetDone, c, [c] { c->rowLeft(); });
    QObject::connect(&rs, &RecordSet::stateChanged, c, [c] { c->refresh(); });
    // What the control still holds goes in with a post and is dropped by a cancel, wherever the
    // focus is when the navigator's button is pressed.
    QObject::connect(&rs, &RecordSet::postStarting, c, [c, &rs] {
        if (!c->handIn())
            rs.refuseHandIn();
    });
    QObject::connect(&rs, &RecordSet::cancelStarting, c, [c] { c->dropTyped(); });
}

// The most characters a text field holds; 0 when unbounded.
int textLimit(const Field* f)
{
    return f && f->kind() == Field::Kind::Data && !f->isNumeric() ? f->size() : 0;
}

// Writes a typed value; a refusal is told to the user and the control shows the field again.
bool write(RecordSet& rs, Field& f, const QVariant& value)
{
    bool done = false;
    guarded([&] {
        if (rs.active() && (rs.editing() || rs.edit())) {
            f.setValue(value);
            done = true;
        }
    });
    return done;
}
}  // namespace

DbEdit::DbEdit(RecordSet& rs, const QString& field, QWidget* parent)
    : QLineEdit(parent), rs_(rs), field_(field)
{
    follow(rs_, this);
    connect(this, &QLineEdit::returnPressed, this, &DbEdit::commitText);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!rs_.editing() && rs_.active()) {
            beginning_ = true;
            guarded([this] { rs_.edit(); });
            beginning_ = false;
        }
    });
    refresh();
}

void DbEdit::refresh()
{
    if (hasFocus() && isModified())
        return;
    Field* f = rs_.findField(field_);
    showing_ = true;
    setMaxLength(textLimit(f) > 0 ? textLimit(f) : 32767);
    setText(f && rs_.active() && rs_.recNo() >= 0 ? f->displayText() : QString());
    setModified(false);
    showing_ = false;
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
    Field* f = rs_.findField(field_);
    if (!f)
        return true;
    const QString t = text();
    // Refused once already (leaving the box, then the post): told once.
    if (t == refused_)
        return false;
    setModified(false);
    if (!write(rs_, *f, t.trimmed().isEmpty() ? QVariant() : QVariant(t))) {
        // Refused: the text stays for the user to mend.
        refused_ = t;
        setText(t);
        setModified(true);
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

DbMemo::DbMemo(RecordSet& rs, const QString& field, QWidget* parent)
    : QPlainTextEdit(parent), rs_(rs), field_(field)
{
    follow(rs_, this);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::typed);
    refresh();
}

void DbMemo::typed()
{
    if (showing_)
        return;
    dirty_ = true;
    // The box takes no more than the field holds: what goes beyond is dropped as it is typed.
    const int most = textLimit(rs_.findField(field_));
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
    if (!rs_.editing() && rs_.active() && rs_.recNo() >= 0) {
        beginning_ = true;
        guarded([this] { rs_.edit(); });
        beginning_ = false;
    }
}

bool DbMemo::handIn()
{
    if (!dirty_)
        return true;
    Field* f = rs_.findField(field_);
    if (!f)
        return true;
    const QString t = toPlainText();
    // Refused once already (leaving the box, then the post): told once.
    if (t == refused_)
        return false;
    dirty_ = false;
    if (!write(rs_, *f, t)) {
        refused_ = t;
        dirty_ = true;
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
}

void DbMemo::refresh()
{
    // Text typed and not yet handed in stays until the row is left, posted or cancelled.
    if (dirty_)
        return;
    Field* f = rs_.findField(field_);
    showing_ = true;
    setPlainText(f && rs_.active() && rs_.recNo() >= 0 ? f->asString() : QString());
    showing_ = false;
    dirty_ = false;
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

DbLookupCombo::DbLookupCombo(RecordSet& rs, const QString& lookupField, QWidget* parent)
    : LookupCombo(parent), rs_(rs), field_(lookupField)
{
    if (const Field* f = rs_.findField(field_); f && f->lookupSet())
        setLookupModel(RecordSetModel::makeLookupList(*f->lookupSet(), f->lookupKeyName(),
                                                      f->lookupResultName(), this));
    follow(rs_, this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (showing_)
            return;
        if (Field* f = rs_.findField(field_))
            write(rs_, *f, QVariant::fromValue(LookupChoice{keyAt(index)}));
        refresh();
    });
    refresh();
}

bool DbLookupCombo::handIn()
{
    return true;
}

void DbLookupCombo::dropTyped()
{
}

void DbLookupCombo::refresh()
{
    Field* f = rs_.findField(field_);
    Field* key = f ? rs_.findField(f->keyFieldName()) : nullptr;
    const bool onRow = f && key && rs_.active() && rs_.recNo() >= 0;
    // The entry's own key picks the item, so two rows of the same name are told apart.
    showing_ = true;
    showValue(onRow ? key->value() : QVariant());
    showing_ = false;
}
