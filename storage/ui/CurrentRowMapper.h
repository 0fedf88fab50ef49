#pragma once
#include "storage/RecordSetModel.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <vector>

class QAbstractItemModel;

// Binds the controls of an editor panel to the current row of a record set's model, the model a
// grid of the same page shows, as Qt's QDataWidgetMapper binds widgets to a model's current row.
// The controls show the current row's fields and follow it as it moves or changes; they begin
// the row's edit and write their values through the model, as the grid's cells do, so a cell and
// a panel control edit the record through one path. Unlike QDataWidgetMapper it keeps what the
// record set needs of them: a control hands in what it still holds before the row is written
// (refusing the post when the field refuses it) and drops it when the row is cancelled, and a
// refusal is told to the user here, at the window's edge. A control's field is one of the model's
// columns, as a QDataWidgetMapper section is.
//
// The controls form a form the user types through: Enter in a one-line control writes it and
// goes on to the next control, and in the last one-line control posts the row; Ctrl+Enter posts
// from any control; a multi-line box keeps Enter for its new lines.
class CurrentRowMapper : public QObject {
    Q_OBJECT
public:
    // What the mapper asks of each control it binds.
    class Control {
    public:
        // The row changed, or its state did: show the field again.
        virtual void refresh() = 0;
        // The current row moved or was read again: what was typed for the row left goes.
        virtual void rowLeft() = 0;
        // The row is about to be written: write what is still held; false when it was refused.
        virtual bool handIn() = 0;
        // The row is being cancelled: forget what is still held.
        virtual void dropTyped() = 0;
        // Enter makes a new line in the control rather than moving on.
        virtual bool multiLine() const { return false; }

    protected:
        ~Control() = default;
    };

    explicit CurrentRowMapper(RecordSetModel& model, QObject* parent = nullptr);
    ~CurrentRowMapper() override;

    RecordSetModel& model() const { return *model_; }
    // Binds a control for as long as `widget` lives.
    void addControl(Control* control, QObject* widget);
    // A control began, or stopped, holding something typed and not yet written. Only the
    // holders are asked to hand it in before a post, or to drop it at a cancel.
    void setHolding(Control* control, bool holding);

    // Whether the model has a current row, and whether it is being changed.
    bool onRow() const;
    bool editing() const;
    bool active() const;
    // A field of the current row in a role (DisplayRole: the text a cell shows; EditRole: the
    // value; ItemRole::Key: a lookup field's key); invalid off a row.
    QVariant value(const QString& field, int role = Qt::DisplayRole) const;
    // The most characters a text field holds; 0 when unbounded.
    int maxLength(const QString& field) const;
    // The list a lookup field chooses from, each listed row with its key in ItemRole::Key.
    QAbstractItemModel* lookupList(const QString& field) const;
    // The question asked before a name typed for a lookup field is added to its list (`%1` the
    // name); empty when its list takes no new names.
    QString newRowQuestion(const QString& field) const;

    // Begins the current row's edit (an empty record set begins a new row), at the window's edge:
    // a refusal is told to the user. False when refused.
    bool beginEdit();
    // Writes a value into a field of the current row, beginning its edit first; a refusal is told
    // to the user. False when refused.
    bool write(const QString& field, const QVariant& value, int role = Qt::EditRole);
    // Writes the pending row, with what the controls still hold; a refusal is told to the user.
    bool post();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename F>
    void forEach(F f);
    void handIn();
    void dropTyped();
    // Enter in a bound control; true when answered.
    bool enterPressed(QObject* watched, bool control);

    QPointer<RecordSetModel> model_;
    struct Bound {
        Control* control;
        QPointer<QObject> widget;
    };
    std::vector<Bound> controls_;
    std::vector<Control*> holders_;
};
