#pragma once
#include <QAbstractTableModel>

#include <exception>

// A table model whose rows are edited whole, as records: a row is begun before its first change,
// what the editors over it still hold is handed in before it is written and dropped when it is
// cancelled, and it is written (submit) or cancelled (revert) as one. A grid over such a model,
// the controls of an editor panel and a navigator all edit its rows through it.
//
// The model never tells the user anything: a refused call answers false and keeps its reason
// (failure()), and whoever made the call, at the window's edge, decides what the user reads.
class EditableTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Makes `row` current (writing the row being edited first) and begins its edit; -1 begins the
    // current row's. True at once when that row is being edited already; false when refused.
    virtual bool beginEdit(int row) = 0;

    // What tells a row from the others across a reading of the rows (its stored key); null when
    // the rows have none. A view finds the row the user was on again with it.
    virtual QVariant rowKey(int row) const
    {
        (void)row;
        return QVariant();
    }
    // The row holding `key` now, -1 when none does.
    virtual int rowOfKey(const QVariant& key) const
    {
        (void)key;
        return -1;
    }

    // Why the last call of the model's verbs was refused: the error or refusal it ended with, or
    // a silent stop (Abort: a rule has told the user already); null when it answered by itself.
    std::exception_ptr failure() const { return failure_; }

    // Called by an editor holder while handInRequested is heard: the text it holds was refused,
    // so the row is not written.
    void refuseHandIn() { handInRefused_ = true; }

signals:
    // The row is about to be written: editors hand in the text they still hold.
    void handInRequested();
    // The row is being cancelled: editors drop the text they still hold.
    void dropRequested();

protected:
    // How each verb ends: with its own answer (nothing left to tell: whatever an editor's
    // hand-in left meanwhile was told where that hand-in was asked for), or, from inside a catch
    // block, refused with the exception in flight kept as failure().
    bool answered(bool done)
    {
        failure_ = nullptr;
        return done;
    }
    bool refused()
    {
        failure_ = std::current_exception();
        return false;
    }
    // Asks the editors for what they hold; false when one of them was refused.
    bool collectHandIns()
    {
        handInRefused_ = false;
        emit handInRequested();
        return !handInRefused_;
    }

private:
    std::exception_ptr failure_;
    bool handInRefused_ = false;
};
