/*
 * Presents the cube as a flat table. Header rows come first: one per column dimension, then one
 * showing the measure caption. Label columns follow on the left: one per row dimension, at least
 * one. Then comes one cell per visible row node and visible column node, plus a total row at the
 * bottom and a total column at the right, for which node 0 is passed to the cube. `relayout`
 * caches the visible nodes and computes the spans. A layout change resets the model and emits
 * `spansChanged`; a value change emits `dataChanged` over the value cells only.
 */
#include "reports/ui/PivotModel.h"

#include <QBrush>
#include <QColor>

namespace {

using Axis = PivotCube::Axis;

// Marks put before the labels of members that have children, one for expanded and one for
// collapsed.
const QString kExpanded = QStringLiteral("\u25BE ");
const QString kCollapsed = QStringLiteral("\u25B8 ");

}  // namespace

PivotModel::PivotModel(PivotCube& cube, QObject* parent)
    : QAbstractTableModel(parent),
      cube_(cube),
      dataFont_(QStringLiteral("Tahoma"), 8),
      captionFont_(QStringLiteral("Tahoma"), 8)
{
    captionFont_.setBold(true);
    connect(&cube_, &PivotCube::layoutChanged, this, [this] {
        // The reset brackets `relayout`, so views never see the old counts with the new nodes.
        // `spansChanged` follows the reset, so the spans fit the new shape.
        beginResetModel();
        relayout();
        endResetModel();
        emit spansChanged();
    });
    connect(&cube_, &PivotCube::valuesChanged, this, [this] {
        // The changed block runs from the first value cell, at (header rows, label columns), to
        // the bottom-right corner, so the totals are included.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(headerRows(), labelColumns()),
                             index(rowCount() - 1, columnCount() - 1));
    });
    relayout();
}

int PivotModel::headerRows() const
{
    // Example: two column dimensions give 3 header rows, the last of which holds the measure
    // caption.
    return int(cube_.dimensions(Axis::Columns).size()) + 1;
}

int PivotModel::labelColumns() const
{
    // Even with no row dimensions, one label column remains to hold the total row's caption.
    return std::max(1, int(cube_.dimensions(Axis::Rows).size()));
}

int PivotModel::rowCount(const QModelIndex& parent) const
{
    // Example: 3 header rows and 10 visible row nodes give 3 + 10 + 1 = 14 rows, the last being
    // the total row.
    return parent.isValid() ? 0 : headerRows() + int(rows_.size()) + 1;
}

int PivotModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : labelColumns() + int(cols_.size()) + 1;
}

int PivotModel::ancestor(Axis axis, int node, int depth) const
{
    // Walks parent links up while the node is deeper than `depth`, then returns the node only if
    // it sits exactly at `depth`. A node shallower than `depth`, such as a collapsed member asked
    // for a deeper band, gives −1, as does reaching node 0.
    while (node > 0 && cube_.node(axis, node).depth > depth)
        node = cube_.node(axis, node).parent;
    return node > 0 && cube_.node(axis, node).depth == depth ? node : -1;
}

void PivotModel::relayout()
{
    rows_ = cube_.visibleNodes(Axis::Rows);
    cols_ = cube_.visibleNodes(Axis::Columns);
    spans_.clear();
    // `cd` is the number of column-dimension bands above the measure-caption row.
    const int H = headerRows(), L = labelColumns();
    const int cd = H - 1;
    // The corner: the column dimensions' captions above the row dimensions' captions.
    for (int r = 0; r < cd; ++r)
        if (L > 1)
            spans_.push_back({r, 0, 1, L});
    // Column members: a run of columns under one member spans them; a collapsed member spans the
    // bands below it.
    for (int depth = 1; depth <= cd; ++depth) {
        // `start` opens a run of adjacent columns sharing one ancestor at this depth. The run
        // closes at the first column with another ancestor, or at the end (j equal to the count).
        // Example: columns under A, A, B at depth 1 give a span of 2 columns for A.
        int start = 0;
        for (int j = 1; j <= int(cols_.size()); ++j) {
            const int a = ancestor(Axis::Columns, cols_[size_t(start)], depth);
            if (j < int(cols_.size()) && a >= 0 &&
                ancestor(Axis::Columns, cols_[size_t(j)], depth) == a)
                continue;
            if (a >= 0) {
                // `lowest` holds when the run's own node is the member at this depth, i.e. a
                // collapsed member or one of the deepest level. It then spans down through the
                // remaining bands: with 3 bands, a collapsed member at depth 1 spans 3 rows.
                const bool lowest = cube_.node(Axis::Columns, a).depth ==
                                        cube_.node(Axis::Columns, cols_[size_t(start)]).depth &&
                                    a == cols_[size_t(start)];
                const int rows = lowest ? cd - depth + 1 : 1;
                // A single cell spanning one row needs no span.
                if (j - start > 1 || rows > 1)
                    spans_.push_back({depth - 1, L + start, rows, j - start});
            }
            start = j;
        }
    }
    // The totals' captions.
    if (cd > 1)
        spans_.push_back({0, L + int(cols_.size()), cd, 1});
    if (L > 1)
        spans_.push_back({H + int(rows_.size()), 0, 1, L});
}

int PivotModel::rowOf(int rowNode) const
{
    // Node 0 maps to the total row; a node that is not visible gives −1.
    if (rowNode == 0)
        return headerRows() + int(rows_.size());
    const auto it = std::find(rows_.begin(), rows_.end(), rowNode);
    return it == rows_.end() ? -1 : headerRows() + int(it - rows_.begin());
}

int PivotModel::columnOf(int colNode) const
{
    if (colNode == 0)
        return labelColumns() + int(cols_.size());
    const auto it = std::find(cols_.begin(), cols_.end(), colNode);
    return it == cols_.end() ? -1 : labelColumns() + int(it - cols_.begin());
}

int PivotModel::nodeAt(const QModelIndex& index, Axis* axis) const
{
    const int H = headerRows(), L = labelColumns();
    const int r = index.row(), c = index.column();
    // In the label columns, column c shows the ancestor at depth c+1 of the row's node. In the
    // column bands, row r shows depth r+1. Any other cell, or a band deeper than the node, gives
    // −1.
    if (r >= H && r < H + int(rows_.size()) && c < L) {
        const int n = ancestor(Axis::Rows, rows_[size_t(r - H)], c + 1);
        if (axis)
            *axis = Axis::Rows;
        return n;
    }
    if (c >= L && c < L + int(cols_.size()) && r < H - 1) {
        const int n = ancestor(Axis::Columns, cols_[size_t(c - L)], r + 1);
        if (axis)
            *axis = Axis::Columns;
        return n;
    }
    return -1;
}

bool PivotModel::toggle(const QModelIndex& index)
{
    Axis axis;
    const int n = nodeAt(index, &axis);
    // Only real member cells whose members have children toggle; the result tells whether anything
    // was flipped.
    if (n <= 0 || cube_.node(axis, n).children.empty())
        return false;
    cube_.setExpanded(axis, n, !cube_.node(axis, n).expanded);
    return true;
}

QString PivotModel::headerText(int r, int c) const
{
    const int H = headerRows(), L = labelColumns();
    const std::vector<int>& rowDims = cube_.dimensions(Axis::Rows);
    const std::vector<int>& colDims = cube_.dimensions(Axis::Columns);
    // In the corner, column 0 of each upper row names a column dimension, and the last header row
    // names the row dimensions, one per label column.
    if (r < H && c < L) {
        if (r < H - 1)
            return c == 0 ? cube_.dimension(colDims[size_t(r)]).caption : QString();
        return c < int(rowDims.size()) ? cube_.dimension(rowDims[size_t(c)]).caption : QString();
    }
    if (r < H) {
        // Every cell of the last header row shows the measure caption, including the total
        // column's cell; the total column's upper bands show "Total" only in the first row.
        if (r == H - 1)
            return cube_.measureCaption();
        if (c == L + int(cols_.size()))
            return r == 0 ? QStringLiteral("Total") : QString();
    }
    if (c < L && r == H + int(rows_.size()))
        return c == 0 ? QStringLiteral("Total") : QString();
    // A member: shown on the first cell of its run only.
    Axis axis;
    const int n = nodeAt(index(r, c), &axis);
    if (n <= 0)
        return QString();
    // A member's text appears only on the first cell of its run, so a member over several rows or
    // columns is written once.
    const bool first = axis == Axis::Rows ? r == H || nodeAt(index(r - 1, c)) != n
                                          : c == L || nodeAt(index(r, c - 1)) != n;
    if (!first)
        return QString();
    const PivotCube::Node& node = cube_.node(axis, n);
    const QString mark =
        node.children.empty() ? QString() : (node.expanded ? kExpanded : kCollapsed);
    return mark + node.label;
}

QVariant PivotModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int H = headerRows(), L = labelColumns();
    const int r = index.row(), c = index.column();
    // A cell can be both header and total, e.g. the "Total" caption of the total row.
    const bool header = r < H || c < L;
    const bool total = r == H + int(rows_.size()) || c == L + int(cols_.size());
    switch (role) {
        case Qt::DisplayRole:
            if (header)
                return headerText(r, c);
            // The total row and the total column pass node 0 to the cube.
            return cube_.text(r == H + int(rows_.size()) ? 0 : rows_[size_t(r - H)],
                              c == L + int(cols_.size()) ? 0 : cols_[size_t(c - L)]);
        case Qt::FontRole:
            return header || total ? captionFont_ : dataFont_;
        case Qt::TextAlignmentRole:
            return int(header ? Qt::AlignLeft | Qt::AlignVCenter
                              : Qt::AlignRight | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (header)
                return QBrush(QColor(0xe4, 0xec, 0xf7));
            if (total)
                return QBrush(QColor(0xf4, 0xf4, 0xf4));
            return {};
        // Exposes the member node behind a cell, or −1 for cells that are not members.
        case NodeRole:
            return nodeAt(index);
        default:
            return {};
    }
}
