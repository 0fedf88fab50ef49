/*
 * Walks the model depth first from its top-level rows, appending each row before its children, so
 * lines come out in print order with every group open. Each line takes its kind from
 * GroupingModel::RowKindRole. Group lines keep only their display text; every other line gets one
 * trimmed text per requested column, read from the same row under the same parent.
 */
#include "reports/GridReport.h"

#include "grid/GroupingModel.h"

#include <QAbstractItemModel>

namespace {

GridReport::Kind kindOf(const QModelIndex& index)
{
    const QVariant kind = index.data(GroupingModel::RowKindRole);
    // A model without the role, such as one that is not grouped, yields only data lines.
    if (!kind.isValid())
        return GridReport::Kind::Data;
    switch (GroupingModel::RowKind(kind.toInt())) {
        case GroupingModel::RowKind::Group:
            return GridReport::Kind::Group;
        case GroupingModel::RowKind::GroupFooter:
            return GridReport::Kind::GroupFooter;
        case GroupingModel::RowKind::Data:
            break;
    }
    return GridReport::Kind::Data;
}

void addRow(const QAbstractItemModel& model, const QModelIndex& index, const QList<int>& columns,
            std::vector<GridReport::Line>& out)
{
    GridReport::Line line{kindOf(index), index, {}, {}};
    if (line.kind == GridReport::Kind::Group) {
        line.label = index.data(Qt::DisplayRole).toString();
    } else {
        line.cells.reserve(columns.size());
        for (int c : columns)
            line.cells << model.index(index.row(), c, index.parent()).data().toString().trimmed();
    }
    out.push_back(std::move(line));
    // Children follow their parent at once, so a group's data rows come right after the group
    // line.
    const int children = model.rowCount(index);
    for (int r = 0; r < children; ++r)
        addRow(model, model.index(r, 0, index), columns, out);
}

}  // namespace

std::vector<GridReport::Line> GridReport::lines(const QAbstractItemModel& model,
                                                const QList<int>& columns)
{
    std::vector<Line> out;
    const int rows = model.rowCount();
    // This reserves room only for the top-level rows; nested lines grow the vector as they are
    // added.
    out.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        addRow(model, model.index(r, 0), columns, out);
    return out;
}
