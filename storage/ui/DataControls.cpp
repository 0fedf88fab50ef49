#include "storage/ui/DataControls.h"

#include "base/Guarded.h"
#include "base/DatabaseError.h"
#include "storage/RecordSet.h"
#include "storage/RecordSetModel.h"

namespace {
// Follows the current row and the row's changes.
template <typename Control>
void follow(RecordSet& rs, Control* c)
{
    QObject::connect(&rs, &RecordSet::currentRowChanged, c, [c] { c->rowLeft(); });
    QObject::connect(&rs, &RecordSet::rowChanged, c, [c] { c->refresh(); });
    QObject::connect(&rs, &RecordSet::resetDone, c, [c] { c->rowLeft(); });
    QObject::connect(&rs, &RecordSet::stateChanged, c, [c] { c->refresh(); });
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
    setText(f && rs_.active() && rs_.recNo() >= 0 ? f->displayText() : QString());
    setModified(false);
    showing_ = false;
}

void DbEdit::rowLeft()
{
    if (!beginning_)
        setModified(false);
    refresh();
}

void DbEdit::commitText()
{
    if (!isModified())
        return;
    Field* f = rs_.findField(field_);
    if (!f)
        return;
    setModified(false);
    const QString t = text();
    write(rs_, *f, t.trimmed().isEmpty() ? QVariant() : QVariant(t));
    refresh();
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
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            dirty_ = true;
    });
    refresh();
}

void DbMemo::refresh()
{
    if (hasFocus() && dirty_)
        return;
    Field* f = rs_.findField(field_);
    showing_ = true;
    setPlainText(f && rs_.active() && rs_.recNo() >= 0 ? f->asString() : QString());
    showing_ = false;
    dirty_ = false;
}

void DbMemo::rowLeft()
{
    dirty_ = false;
    refresh();
}

void DbMemo::focusOutEvent(QFocusEvent* e)
{
    if (dirty_) {
        dirty_ = false;
        if (Field* f = rs_.findField(field_))
            write(rs_, *f, toPlainText());
        refresh();
    }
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
