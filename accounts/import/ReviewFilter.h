#pragma once
#include "accounts/import/ReviewModel.h"

#include <QSortFilterProxyModel>

// One filter of the review ("Precisa de atenção", "Quitações", ...): the rows of one group of
// the review model, without copying them; a row that changes group leaves or joins at once.
class ReviewFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ReviewFilter(ReviewModel::Group group, QObject* parent = nullptr);
    ReviewModel::Group group() const { return group_; }
    // Shows another group: the screen's filter buttons switch one view this way.
    void setGroup(ReviewModel::Group group);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ReviewModel::Group group_;
};
