/*
 * Connects a list of controls to the current row of a RecordSetModel. The model's signals reach
 * every bound control: a row change or a reset calls rowLeft, and a data or state change calls
 * refresh. Controls read and write by field name, and the column is looked up again on each call.
 * A control that holds typed input registers through setHolding and is then asked to hand it in or
 * drop it when the model asks. An event filter on each widget turns Enter into a hand-in, followed
 * by a move to the next control or a post.
 */
#include "storage/ui/CurrentRowMapper.h"

#include "base/Guarded.h"
#include "grid/ItemRoles.h"
#include "storage/RecordSetModel.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

CurrentRowMapper::CurrentRowMapper(RecordSetModel& model, QObject* parent)
    : QObject(parent), model_(&model)
{
    RecordSetModel* m = &model;
    connect(m, &RecordSetModel::currentRowChanged, this, [this] { forEach(&Control::rowLeft); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { forEach(&Control::rowLeft); });
    connect(m, &QAbstractItemModel::dataChanged, this, [this] { forEach(&Control::refresh); });
    connect(m, &RecordSetModel::stateChanged, this, [this] { forEach(&Control::refresh); });
}

CurrentRowMapper::~CurrentRowMapper() = default;

void CurrentRowMapper::addControl(Control* control, QObject* widget)
{
    controls_.push_back({control, widget});
    // Only direct children are searched, so a line edit nested deeper gets no filter.
    widget->installEventFilter(this);
    // A box typed into through a line of its own (a drop-down typed into) hears the keys there.
    for (QObject* child : widget->children())
        if (child->isWidgetType() && child->inherits("QLineEdit"))
            child->installEventFilter(this);
    // Once the widget is destroyed, its control stops holding and leaves the list, so no later
    // signal reaches it.
    connect(widget, &QObject::destroyed, this, [this, control] {
        setHolding(control, false);
        controls_.erase(std::remove_if(controls_.begin(), controls_.end(),
                                       [control](const Bound& b) { return b.control == control; }),
                        controls_.end());
    });
}

// What the controls still hold goes in with a post and is dropped by a cancel, wherever the focus
// is when the navigator's button is pressed. The mapper listens only while a control holds
// something: a post with nothing typed in the panel does not call back into it.
void CurrentRowMapper::setHolding(Control* control, bool holding)
{
    const auto at = std::find(holders_.begin(), holders_.end(), control);
    // Adding a control that already holds, or removing one that does not, changes nothing.
    if (holding == (at != holders_.end()))
        return;
    if (holding)
        holders_.push_back(control);
    else
        holders_.erase(at);
    if (!model_)
        return;
    // The signals are connected on the first holder and disconnected with the last, so each is
    // connected once. With two holders, the first to stop leaves the connections in place and the
    // second removes them.
    if (holding && holders_.size() == 1) {
        connect(model_, &EditableTableModel::handInRequested, this, &CurrentRowMapper::handIn);
        connect(model_, &EditableTableModel::dropRequested, this, &CurrentRowMapper::dropTyped);
    } else if (holders_.empty()) {
        disconnect(model_, &EditableTableModel::handInRequested, this, &CurrentRowMapper::handIn);
        disconnect(model_, &EditableTableModel::dropRequested, this, &CurrentRowMapper::dropTyped);
    }
}

template <typename F>
void CurrentRowMapper::forEach(F f)
{
    // A control may go while another one is told (a page closing): each is looked up afresh.
    const std::vector<Bound> bound = controls_;
    for (const Bound& b : bound)
        if (b.widget)
            (b.control->*f)();
}

void CurrentRowMapper::handIn()
{
    // In the order the controls were bound; a holder that hands in stops holding meanwhile.
    bool refused = false;
    const std::vector<Bound> bound = controls_;
    // holders_ is checked as each control is reached, not copied. Every holder is asked even after
    // one has refused, and the model is told of the refusal once.
    for (const Bound& b : bound)
        if (b.widget && std::find(holders_.begin(), holders_.end(), b.control) != holders_.end() &&
            !b.control->handIn())
            refused = true;
    if (refused && model_)
        model_->refuseHandIn();
}

void CurrentRowMapper::dropTyped()
{
    // The list is copied because a control that drops its text may stop holding and erase itself
    // from holders_.
    const std::vector<Control*> holders = holders_;
    for (Control* c : holders)
        c->dropTyped();
}

bool CurrentRowMapper::onRow() const
{
    if (!model_)
        return false;
    const int row = model_->currentRow();
    // A current row of -1, or any row of an empty model, gives false.
    return row >= 0 && row < model_->rowCount();
}

bool CurrentRowMapper::editing() const
{
    return model_ && model_->editing();
}

bool CurrentRowMapper::active() const
{
    return model_ && model_->active();
}

QVariant CurrentRowMapper::value(const QString& field, int role) const
{
    if (!onRow())
        return QVariant();
    const int column = model_->columnOf(field);
    // An empty QVariant is returned when there is no current row or the field names no column.
    return column < 0 ? QVariant() : model_->index(model_->currentRow(), column).data(role);
}

int CurrentRowMapper::maxLength(const QString& field) const
{
    const int column = model_ ? model_->columnOf(field) : -1;
    // The answer is 0 when there is no model or the field names no column.
    return column < 0 ? 0 : model_->headerData(column, Qt::Horizontal, ItemRole::MaxLength).toInt();
}

QAbstractItemModel* CurrentRowMapper::lookupList(const QString& field) const
{
    const int column = model_ ? model_->columnOf(field) : -1;
    return column < 0 ? nullptr : model_->lookupModel(column);
}

bool CurrentRowMapper::beginEdit()
{
    if (!model_)
        return false;
    RecordSetModel* m = model_;
    return guardedCall([m] { return m->beginEdit(-1); }, [m] { return m->failure(); });
}

bool CurrentRowMapper::write(const QString& field, const QVariant& value, int role)
{
    if (!model_)
        return false;
    RecordSetModel* m = model_;
    return guardedCall(
        [&] {
            // The edit is begun first; a refused edit, or a field with no column, gives false
            // without calling setData.
            if (!m->beginEdit(-1))
                return false;
            const int column = m->columnOf(field);
            return column >= 0 && m->setData(m->index(m->currentRow(), column), value, role);
        },
        [m] { return m->failure(); });
}

QString CurrentRowMapper::newRowQuestion(const QString& field) const
{
    const int column = model_ ? model_->columnOf(field) : -1;
    return column < 0
               ? QString()
               : model_->headerData(column, Qt::Horizontal, ItemRole::NewRowQuestion).toString();
}

bool CurrentRowMapper::post()
{
    // Without an edit running, nothing is submitted and false is returned.
    if (!model_ || !model_->editing())
        return false;
    RecordSetModel* m = model_;
    return guardedCall([m] { return m->submit(); }, [m] { return m->failure(); });
}

bool CurrentRowMapper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out, so the keypad's Enter counts as the plain key. Enter with
        // Shift or Alt falls through to the widget.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (mods == Qt::NoModifier || mods == Qt::ControlModifier) &&
            enterPressed(watched, mods == Qt::ControlModifier))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool CurrentRowMapper::enterPressed(QObject* watched, bool control)
{
    auto at = std::find_if(controls_.begin(), controls_.end(), [watched](const Bound& b) {
        // The watched object is either the widget itself or a line edit inside it, whose parent is
        // the widget.
        return b.widget && (b.widget == watched || b.widget == watched->parent());
    });
    if (at == controls_.end())
        return false;
    Control* c = at->control;
    // Plain Enter in a multi-line control is left to the widget, while Ctrl+Enter still goes on to
    // post.
    if (!control && c->multiLine())
        return false;  // a new line
    // What the control holds goes in first; a refused text stays there.
    if (!c->handIn())
        return true;
    // Hidden or disabled controls are passed over.
    auto shown = [](const Bound& b) {
        auto* w = qobject_cast<QWidget*>(b.widget.data());
        return w && w->isVisible() && w->isEnabled();
    };
    QWidget* next = nullptr;
    bool oneLineFollows = false;
    // Say A is one-line, B is multi-line and C is one-line but hidden. Enter in A finds B as next
    // but no one-line control after it, so it posts. If C were shown, focus would move to B.
    for (auto it = at + 1; it != controls_.end(); ++it) {
        if (!shown(*it))
            continue;
        if (!next)
            next = qobject_cast<QWidget*>(it->widget.data());
        if (!it->control->multiLine())
            oneLineFollows = true;
    }
    // Ctrl+Enter always posts once the hand-in is accepted; the key is consumed whichever way it
    // goes.
    if (control || !oneLineFollows || !next)
        post();
    else
        next->setFocus(Qt::TabFocusReason);
    return true;
}
