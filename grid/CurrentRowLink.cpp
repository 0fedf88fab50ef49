/*
 * Keeps the current row of a source selection model and of a view selection model in step, where
 * the view's model sits on top of the source's model through any number of proxies. Each side's
 * currentRowChanged drives the other: a view move is mapped down to a source row and handed to the
 * source (through the optional guard), and a source move is mapped up and shown in the view. The
 * syncing_ flag stops the change each side makes from echoing back. When the source refuses a
 * move, the view is sent back to the source's row, either at once or from the event loop.
 */
#include "grid/CurrentRowLink.h"

#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QList>
#include <QTimer>

#include <algorithm>

CurrentRowLink::CurrentRowLink(QItemSelectionModel* source, QItemSelectionModel* view,
                               QObject* parent)
    : QObject(parent), source_(source), view_(view)
{
    connect(view, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewMoved(current); });
    connect(source, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { sourceMoved(current); });
    // The view is brought to the source's row as soon as the link exists, so a link made over a
    // source that is already positioned starts in step.
    showSourceRow();
}

QModelIndex CurrentRowLink::mapDown(QModelIndex index, const QAbstractItemModel* target)
{
    // Goes down one proxy at a time until the index belongs to `target`. An invalid index, or a
    // model on the way that is not a proxy, ends with an invalid index.
    while (index.isValid() && index.model() != target) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (!proxy)
            return QModelIndex();
        index = proxy->mapToSource(index);
    }
    return index;
}

QModelIndex CurrentRowLink::mapUp(const QModelIndex& index, const QAbstractItemModel* model)
{
    // The chain of proxies from `model` down to the index's model, walked back up.
    QList<const QAbstractProxyModel*> chain;
    const QAbstractItemModel* m = model;
    // With a view model V over a proxy P over a source S, the chain is built as [V], then [P, V],
    // and stops at S. It is then applied from P up to V. When sourceModel() runs out before the
    // index's model is reached, no index is given.
    while (m && m != index.model()) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(m);
        if (!proxy)
            return QModelIndex();
        chain.prepend(proxy);
        m = proxy->sourceModel();
    }
    if (!m)
        return QModelIndex();
    QModelIndex up = index;
    for (const QAbstractProxyModel* p : std::as_const(chain))
        up = p->mapFromSource(up);
    return up;
}

int CurrentRowLink::sourceRowOf(const QModelIndex& viewIndex) const
{
    if (!source_)
        return -1;
    const QModelIndex s = mapDown(viewIndex, source_->model());
    return s.isValid() ? s.row() : -1;
}

QModelIndex CurrentRowLink::viewIndexOf(int sourceRow, int column) const
{
    // An empty source model or an out-of-range row yields no index.
    if (!source_ || !view_ || sourceRow < 0 || sourceRow >= source_->model()->rowCount())
        return QModelIndex();
    if (column < 0)
        column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
    // The column is clamped to the source's last column. For example, a current view column of 7
    // over a source with 5 columns gives 4.
    column = std::min(column, std::max(0, source_->model()->columnCount() - 1));
    return mapUp(source_->model()->index(sourceRow, column), view_->model());
}

void CurrentRowLink::showSourceRow()
{
    if (!source_ || !view_)
        return;
    const QModelIndex current = source_->currentIndex();
    if (!current.isValid())
        return;
    // Returning when the view already stands on the source's row ends the round trip a move would
    // otherwise start.
    if (sourceRowOf(view_->currentIndex()) == current.row())
        return;
    const QModelIndex idx = viewIndexOf(current.row());
    if (!idx.isValid())
        return;
    // While this is set, the view's own currentRowChanged, raised by the line below, does not try
    // to move the source back.
    syncing_ = true;
    if (show_)
        show_(idx);
    else
        view_->setCurrentIndex(idx,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}

void CurrentRowLink::sourceMoved(const QModelIndex&)
{
    // A source move made by viewMoved itself is skipped, since the view is already on that row.
    if (!syncing_)
        showSourceRow();
}

void CurrentRowLink::viewMoved(const QModelIndex& current)
{
    if (syncing_ || !source_ || !view_)
        return;
    const QModelIndex s = mapDown(current, source_->model());
    // A view row that maps to no source row (a group row), or to the source's current row, leaves
    // the source alone.
    if (!s.isValid() || s.row() == source_->currentIndex().row())
        return;
    // Persistent, so that the index still names the same row if the model's rows change before or
    // while the guard runs the move.
    const QPersistentModelIndex target(s);
    const auto move = [this, &target] {
        if (!source_)
            return false;
        source_->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        // The move counts as done only when the source really ended up on the target row. source_
        // is checked again because it may have gone during the call.
        return source_ && source_->currentIndex().row() == target.row();
    };
    syncing_ = true;
    const bool moved = guard_ ? guard_(move) : move();
    syncing_ = false;
    // A source that no longer exists leaves no row to go back to.
    if (moved || !source_)
        return;
    // The source refused the move: the view goes back to its row.
    if (deferred_)
        QTimer::singleShot(0, this, [this] { showSourceRow(); });
    else
        showSourceRow();
}
