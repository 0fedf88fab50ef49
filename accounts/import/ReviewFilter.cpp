/*
 * Passes through only the source rows whose GroupRole equals the chosen group.
 */
#include "accounts/import/ReviewFilter.h"

ReviewFilter::ReviewFilter(ReviewModel::Group group, QObject* parent)
    : QSortFilterProxyModel(parent), group_(group)
{
    setFilterRole(ReviewModel::GroupRole);
}

bool ReviewFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // The group is read from column 0 and compared as an int.
    return sourceModel()->data(index, ReviewModel::GroupRole).toInt() == int(group_);
}

void ReviewFilter::setGroup(ReviewModel::Group group)
{
    // The same group returns early, so no re-filter runs.
    if (group == group_)
        return;
    group_ = group;
    invalidateFilter();
}
