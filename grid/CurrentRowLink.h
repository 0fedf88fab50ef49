#pragma once
#include <QModelIndex>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemModel;
class QItemSelectionModel;

// Keeps a view's current row and a source model's current row in step, both ways, through any
// stack of proxy models between them (a grouping, a sort). The source side is a selection model
// over the source model whose current index stands for the source's current row; a source that
// refuses a move puts its current index back, and the link then takes the view back too.
class CurrentRowLink : public QObject {
    Q_OBJECT
public:
    CurrentRowLink(QItemSelectionModel* source, QItemSelectionModel* view,
                   QObject* parent = nullptr);

    // How the view is brought to a source row; by default its current index is set and the row
    // selected. The index is the view model's, already mapped.
    using ShowRow = std::function<void(const QModelIndex& viewIndex)>;
    void setShowRow(ShowRow show) { show_ = std::move(show); }
    // When on, the view goes back to the source's row after a refused move from the event loop
    // rather than at once (a view may not take a new current index inside its own change).
    void setDeferredReturn(bool on) { deferred_ = on; }
    // Runs the source's move when the view moves (by default it just runs) and answers whether
    // the source moved: a grid runs it at the window's edge, telling the user why it was refused.
    using MoveGuard = std::function<bool(const std::function<bool()>& move)>;
    void setMoveGuard(MoveGuard guard) { guard_ = std::move(guard); }

    // Brings the view to the source's current row.
    void showSourceRow();
    // The source row under a view index, -1 when it stands for no source row (a group row).
    int sourceRowOf(const QModelIndex& viewIndex) const;
    // The view index of a source row in the view's current column (or `column`).
    QModelIndex viewIndexOf(int sourceRow, int column = -1) const;

    // Maps an index down the proxies to `target`, or up from `target`'s index to `model`.
    static QModelIndex mapDown(QModelIndex index, const QAbstractItemModel* target);
    static QModelIndex mapUp(const QModelIndex& index, const QAbstractItemModel* model);

private:
    void viewMoved(const QModelIndex& current);
    void sourceMoved(const QModelIndex& current);

    QPointer<QItemSelectionModel> source_;
    QPointer<QItemSelectionModel> view_;
    ShowRow show_;
    MoveGuard guard_;
    bool deferred_ = false;
    bool syncing_ = false;
};
