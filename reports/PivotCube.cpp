/*
 * Builds and evaluates the pivot cube. Facts are loaded either from the record set or from given
 * lists, and each member label is numbered per dimension in collated name order. rebuild() then
 * grows the row and column trees and files each fact's measure into every cell its two paths
 * cross. computeAggregates() applies the chosen function to each cell's sorted values, and
 * computeShown() derives the displayed value from those aggregates through the sub-function by
 * ranking, taking percentages, comparing or cumulating over sibling groups. A function change
 * reruns both steps, a sub-function change reruns only the second, and any change to facts or
 * layout reruns rebuild().
 */
#include "reports/PivotCube.h"

#include "base/Format.h"
#include "storage/RecordSet.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

using Function = PivotCube::Function;
using SubFunction = PivotCube::SubFunction;

// The function over values sorted ascending. Variance and standard deviation are those of a
// sample (n - 1); the average deviation is the mean absolute deviation from the mean; skewness
// and kurtosis are the adjusted sample coefficients (kurtosis as excess over the normal curve);
// the median is the middle value, or the mean of the two middle values.
std::optional<double> summarise(const std::vector<double>& v, Function f)
{
    // With no values every function is empty, Sum and Count included, so a cell without measured
    // facts shows nothing rather than 0.
    const double n = double(v.size());
    if (v.empty())
        return std::nullopt;
    const double sum = std::accumulate(v.begin(), v.end(), 0.0);
    const double mean = sum / n;
    // centralSum(p) is the sum of (x − mean)^p, shared by variance, standard deviation, skewness
    // and kurtosis.
    auto centralSum = [&](int power) {
        double s = 0;
        for (double x : v)
            s += std::pow(x - mean, power);
        return s;
    };
    switch (f) {
        case Function::Sum:
            return sum;
        case Function::Count:
            return n;
        case Function::Average:
            return mean;
        // Min and Max read the two ends, so the values must arrive sorted ascending.
        case Function::Min:
            return v.front();
        case Function::Max:
            return v.back();
        // For {2, 4} the mean is 3 and the squared deviations sum to 2, which divided by n − 1 = 1
        // gives 2. A single value has no sample variance.
        case Function::Variance:
            if (v.size() < 2)
                return std::nullopt;
            return centralSum(2) / (n - 1);
        case Function::StdDev:
            if (v.size() < 2)
                return std::nullopt;
            return std::sqrt(centralSum(2) / (n - 1));
        case Function::AvgDev: {
            double s = 0;
            for (double x : v)
                s += std::fabs(x - mean);
            return s / n;
        }
        case Function::Skewness: {
            if (v.size() < 3)
                return std::nullopt;
            const double sd = std::sqrt(centralSum(2) / (n - 1));
            // When all values are equal the deviation is zero and the coefficient would divide by
            // zero, so the result is empty.
            if (sd == 0)
                return std::nullopt;
            return n / ((n - 1) * (n - 2)) * centralSum(3) / std::pow(sd, 3);
        }
        case Function::Kurtosis: {
            // At least four values are needed because the correction terms divide by n − 3.
            if (v.size() < 4)
                return std::nullopt;
            const double sd = std::sqrt(centralSum(2) / (n - 1));
            if (sd == 0)
                return std::nullopt;
            return n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * centralSum(4) / std::pow(sd, 4) -
                   3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
        }
        case Function::Median: {
            // For {1, 3, 5, 7}, m is 2 and the median is (3 + 5) / 2 = 4. For {1, 3, 5}, m is 1
            // and the median is 3.
            const size_t m = v.size() / 2;
            return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
        }
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

QString memberLabel(const QVariant& v, const QString& format)
{
    // A null member gets the empty label, so all null members of a dimension fall into one member.
    if (v.isNull())
        return QString();
    // A member is passed through the dimension's format only when it has one; otherwise the
    // variant's own text is the label.
    if (!format.isEmpty() && v.canConvert<qlonglong>())
        return Format::integer(v.toLongLong(), format);
    return v.toString();
}

}  // namespace

PivotCube::PivotCube(QObject* parent) : QObject(parent)
{
    // Builds the two root nodes, so the trees are never empty, even before any facts arrive.
    rebuild();
}

QStringList PivotCube::functionNames()
{
    return {QStringLiteral("Sum"),
            QStringLiteral("Count"),
            QStringLiteral("Average"),
            QStringLiteral("Min"),
            QStringLiteral("Max"),
            QStringLiteral("Variance"),
            QStringLiteral("Standard deviation"),
            QStringLiteral("Average deviation"),
            QStringLiteral("Skewness"),
            QStringLiteral("Kurtosis"),
            QStringLiteral("Median")};
}

QStringList PivotCube::subFunctionNames()
{
    return {QStringLiteral("Agg. value"),
            QStringLiteral("Row rank"),
            QStringLiteral("Col rank"),
            QStringLiteral("% ROW"),
            QStringLiteral("% COL"),
            QStringLiteral("Prev. row compare"),
            QStringLiteral("Prev. col compare"),
            QStringLiteral("Row cumul. Sum"),
            QStringLiteral("Col cumul. Sum")};
}

void PivotCube::addDimension(const QString& field, const QString& caption, Axis area,
                             const QString& format)
{
    // The new dimension's id is its index in dims_, and members_ grows in step so that both are
    // indexed alike.
    dims_.push_back({field, caption, format});
    (area == Axis::Rows ? rowDims_ : colDims_).push_back(int(dims_.size()) - 1);
    members_.emplace_back();
}

void PivotCube::setMeasure(const QString& field, const QString& caption)
{
    measureField_ = field;
    measureCaption_ = caption;
}

void PivotCube::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    // Switching off, or on without an active source, loads zero facts, which shrinks the trees to
    // their roots and drops every cell. Because of the early return above, switching on twice does
    // not reread the source.
    if (!on || !source_ || !source_->active()) {
        loadFacts(0, {}, {});
        return;
    }
    // Straight from the record set's rows: no copy of them is made on the way.
    std::vector<const Field*> fields;
    for (const Dimension& d : dims_)
        fields.push_back(&source_->fieldByName(d.field));
    const Field& measure = source_->fieldByName(measureField_);
    loadFacts(
        size_t(source_->recordCount()),
        [&](size_t r, size_t d) { return source_->valueAt(int(r), *fields[d]); },
        [&](size_t r) { return source_->valueAt(int(r), measure); });
}

void PivotCube::load(const std::vector<QVariantList>& members,
                     const std::vector<QVariant>& measures)
{
    // A row shorter than the dimension count yields null members for the missing ones, which get
    // the empty label. measures needs at least one entry per row of members.
    loadFacts(
        members.size(), [&](size_t r, size_t d) { return members[r].value(qsizetype(d)); },
        [&](size_t r) { return measures[r]; });
}

void PivotCube::loadFacts(size_t count, const std::function<QVariant(size_t, size_t)>& member,
                          const std::function<QVariant(size_t)>& measure)
{
    const size_t dimCount = dims_.size();
    // factMembers_ is laid out row by row: fact r's member in dimension d is at r * dimCount + d.
    factMembers_.assign(count * dimCount, 0);
    factMeasures_.assign(count, std::nullopt);
    // One pass over the rows: each member numbered in the order it is first met, renumbered in
    // the order of its name afterwards.
    std::vector<QHash<QString, int>> firstMet(dimCount);
    std::vector<QStringList> labels(dimCount);
    for (size_t r = 0; r < count; ++r) {
        for (size_t d = 0; d < dimCount; ++d) {
            const QString l = memberLabel(member(r, d), dims_[d].format);
            auto it = firstMet[d].constFind(l);
            if (it == firstMet[d].constEnd()) {
                it = firstMet[d].insert(l, int(labels[d].size()));
                labels[d] << l;
            }
            // This is a provisional number in first-met order, replaced by the sorted rank below.
            factMembers_[r * dimCount + d] = *it;
        }
        const QVariant m = measure(r);
        // A null measure leaves the fact without a value, but it still creates its nodes and cells
        // in rebuild().
        if (!m.isNull())
            factMeasures_[r] = m.toDouble();
    }
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    for (size_t d = 0; d < dimCount; ++d) {
        // Members sorted by name, ascending.
        std::vector<int> order(size_t(labels[d].size()));
        std::iota(order.begin(), order.end(), 0);
        const QStringList& l = labels[d];
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = collator.compare(l[a], l[b]);
            // Labels the collator deems equal fall back to a code-unit comparison, so distinct
            // labels always get a strict order and distinct ranks.
            return c != 0 ? c < 0 : l[a] < l[b];
        });
        std::vector<int> rank(order.size());
        QStringList sorted;
        sorted.reserve(l.size());
        for (size_t i = 0; i < order.size(); ++i) {
            // rank maps a first-met number to its sorted position. Labels met as "b" then "a" give
            // order [1, 0], so rank[1] = 0 and rank[0] = 1, and every fact of "b" becomes member
            // 1.
            rank[size_t(order[i])] = int(i);
            sorted << l[order[i]];
        }
        members_[d] = sorted;
        for (size_t r = 0; r < count; ++r) {
            int& m = factMembers_[r * dimCount + d];
            m = rank[size_t(m)];
        }
    }
    rebuild();
}

void PivotCube::moveDimension(int dimension, Axis area, int position)
{
    // The dimension is removed from whichever area holds it, so it ends up in exactly one area; a
    // dimension held in neither is simply added.
    for (std::vector<int>* v : {&rowDims_, &colDims_})
        v->erase(std::remove(v->begin(), v->end(), dimension), v->end());
    std::vector<int>& target = area == Axis::Rows ? rowDims_ : colDims_;
    // Clamping happens after removal, so a position in the area the dimension just left indexes
    // the shortened list.
    position = std::clamp(position, 0, int(target.size()));
    target.insert(target.begin() + position, dimension);
    rebuild();
}

int PivotCube::childFor(std::vector<Node>& t, QHash<quint64, int>& index, int parent, int dim,
                        int member)
{
    // A node's children are all members of one dimension, so the parent id plus the member number
    // identify a child uniquely.
    const quint64 k = key(parent, member);
    auto it = index.constFind(k);
    if (it != index.constEnd())
        return *it;
    Node n;
    n.parent = parent;
    n.dimension = dim;
    n.depth = t[size_t(parent)].depth + 1;
    n.member = member;
    // The label comes from members_, so loadFacts must already have numbered this member.
    n.label = members_[size_t(dim)].at(member);
    t.push_back(n);
    const int id = int(t.size()) - 1;
    t[size_t(parent)].children.push_back(id);
    index.insert(k, id);
    return id;
}

void PivotCube::rebuild()
{
    // Fresh trees replace the old ones, so every node is expanded again after a rebuild.
    rows_.assign(1, Node());
    cols_.assign(1, Node());
    cells_.clear();
    cellNodes_.clear();
    cellIndex_.clear();
    QHash<quint64, int> rowIndex, colIndex;
    std::vector<int> rowPath, colPath;
    const size_t dimCount = dims_.size();
    for (size_t f = 0; f < factMeasures_.size(); ++f) {
        const int* members = factMembers_.data() + f * dimCount;
        const std::optional<double>& measure = factMeasures_[f];
        // Each path starts at the root, so every fact reaches the grand total, every subtotal
        // level and its leaf on each axis.
        rowPath.assign(1, 0);
        for (int d : rowDims_)
            rowPath.push_back(childFor(rows_, rowIndex, rowPath.back(), d, members[d]));
        colPath.assign(1, 0);
        for (int d : colDims_)
            colPath.push_back(childFor(cols_, colIndex, colPath.back(), d, members[d]));
        // A fact lands in every cell where a node of its row path meets a node of its column path.
        // With two row dimensions and one column dimension, paths of 3 and 2 nodes give 6 cells.
        for (int r : rowPath)
            for (int c : colPath) {
                const quint64 k = key(r, c);
                auto it = cellIndex_.constFind(k);
                int idx;
                if (it == cellIndex_.constEnd()) {
                    idx = int(cells_.size());
                    cells_.emplace_back();
                    cellNodes_.emplace_back(r, c);
                    cellIndex_.insert(k, idx);
                } else {
                    idx = *it;
                }
                // A fact without a measure still creates the cell, which then has no values and an
                // empty function result.
                if (measure)
                    cells_[size_t(idx)].values.push_back(*measure);
            }
    }
    // Children in member order (members are numbered in sorted order).
    for (std::vector<Node>* t : {&rows_, &cols_})
        for (Node& n : *t)
            std::sort(n.children.begin(), n.children.end(), [t](int a, int b) {
                return (*t)[size_t(a)].member < (*t)[size_t(b)].member;
            });
    for (Cell& c : cells_) {
        // Values are sorted once here so summarise can read Min, Max and Median by position.
        std::sort(c.values.begin(), c.values.end());
        c.values.shrink_to_fit();
    }
    computeAggregates();
    emit layoutChanged();
}

void PivotCube::setFunction(Function f)
{
    function_ = f;
    // computeAggregates also refreshes the shown values, since they derive from the aggregates.
    computeAggregates();
    emit valuesChanged();
}

void PivotCube::setSubFunction(SubFunction s)
{
    subFunction_ = s;
    // Only the shown values depend on the sub-function; agg is left as it is.
    computeShown();
    emit valuesChanged();
}

int PivotCube::findChild(Axis axis, int parent, const QString& label) const
{
    for (int c : tree(axis).at(size_t(parent)).children)
        if (tree(axis)[size_t(c)].label == label)
            return c;
    return -1;
}

std::vector<int> PivotCube::visibleNodes(Axis axis) const
{
    const std::vector<Node>& t = tree(axis);
    std::vector<int> out;
    // The walk is depth-first in pre-order: children are pushed reversed so the first child is
    // popped first. The root's own expanded flag is not consulted.
    std::vector<int> stack(t[0].children.rbegin(), t[0].children.rend());
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        const Node& node = t[size_t(n)];
        // A collapsed node is output and its subtree skipped; a leaf is output whatever its flag.
        if (node.expanded && !node.children.empty())
            stack.insert(stack.end(), node.children.rbegin(), node.children.rend());
        else
            out.push_back(n);
    }
    return out;
}

void PivotCube::setExpanded(Axis axis, int n, bool expanded)
{
    tree(axis).at(size_t(n)).expanded = expanded;
    emit layoutChanged();
}

void PivotCube::setAllExpanded(Axis axis, bool expanded)
{
    for (Node& n : tree(axis))
        n.expanded = expanded;
    // The root stays expanded even after collapsing everything.
    tree(axis)[0].expanded = true;
    emit layoutChanged();
}

const PivotCube::Cell* PivotCube::cell(int r, int c) const
{
    auto it = cellIndex_.constFind(key(r, c));
    // A pair of nodes that no fact met has no cell, hence null.
    return it == cellIndex_.constEnd() ? nullptr : &cells_[size_t(*it)];
}

std::optional<double> PivotCube::value(int rowNode, int colNode) const
{
    const Cell* c = cell(rowNode, colNode);
    return c ? c->shown : std::nullopt;
}

std::optional<double> PivotCube::aggregate(int rowNode, int colNode) const
{
    const Cell* c = cell(rowNode, colNode);
    return c ? c->agg : std::nullopt;
}

QString PivotCube::text(int rowNode, int colNode) const
{
    const std::optional<double> v = value(rowNode, colNode);
    return v ? format(*v, function_, subFunction_) : QString();
}

QString PivotCube::format(double v, Function f, SubFunction s)
{
    switch (s) {
        case SubFunction::RowRank:
        case SubFunction::ColRank:
        case SubFunction::PrevRowCompare:
        case SubFunction::PrevColCompare:
            // Ranks and differences show as rounded integers, and percentages with one decimal and
            // a % sign.
            return QString::number(std::llround(v));
        case SubFunction::PercentRow:
        case SubFunction::PercentCol:
            return Format::grouped(v, 1) + QLatin1Char('%');
        case SubFunction::AggValue:
        case SubFunction::RowCumulSum:
        case SubFunction::ColCumulSum:
            break;
    }
    // Agg value and running sums fall through to here: Count shows as integers, every other
    // function with two decimals.
    if (f == Function::Count)
        return QString::number(std::llround(v));
    return Format::grouped(v, 2);
}

void PivotCube::computeAggregates()
{
    for (Cell& c : cells_)
        c.agg = summarise(c.values, function_);
    computeShown();
}

void PivotCube::computeShown()
{
    switch (subFunction_) {
        // Each case names the axis that its siblings run along; Row rank, for example, ranks a row
        // node's cells across sibling columns.
        case SubFunction::AggValue:
            for (Cell& c : cells_)
                c.shown = c.agg;
            break;
        case SubFunction::RowRank:
            rankSiblings(Axis::Columns);
            break;
        case SubFunction::ColRank:
            rankSiblings(Axis::Rows);
            break;
        case SubFunction::PercentRow:
            percentOf(Axis::Columns);
            break;
        case SubFunction::PercentCol:
            percentOf(Axis::Rows);
            break;
        case SubFunction::PrevRowCompare:
            compareOrCumulate(Axis::Rows, false);
            break;
        case SubFunction::PrevColCompare:
            compareOrCumulate(Axis::Columns, false);
            break;
        case SubFunction::RowCumulSum:
            compareOrCumulate(Axis::Columns, true);
            break;
        case SubFunction::ColCumulSum:
            compareOrCumulate(Axis::Rows, true);
            break;
    }
}

namespace {

// Calls `visit` with each group of sibling cells along one axis, in sibling order: the cells of
// one node of the other axis under the children of one parent (the root alone is a group too).
template <typename Visit>
void forEachSiblingGroup(const std::vector<PivotCube::Node>& along,
                         const std::vector<PivotCube::Node>& across, Visit visit)
{
    // group holds just the root, which has no siblings and so forms a group of one.
    std::vector<int> group;
    // Every node of the other axis, root included, is paired with each sibling group, so subtotals
    // and totals are processed too.
    for (size_t other = 0; other < across.size(); ++other) {
        group.assign(1, 0);
        visit(int(other), group);
        for (const PivotCube::Node& parent : along)
            if (!parent.children.empty())
                visit(int(other), parent.children);
    }
}

}  // namespace

void PivotCube::rankSiblings(Axis along)
{
    const bool alongRows = along == Axis::Rows;
    // Cells left without an aggregate, or outside any group, end up empty.
    for (Cell& c : cells_)
        c.shown.reset();
    std::vector<Cell*> group;
    forEachSiblingGroup(tree(along), tree(alongRows ? Axis::Columns : Axis::Rows),
                        [&](int other, const std::vector<int>& siblings) {
                            group.clear();
                            for (int s : siblings) {
                                Cell* c = alongRows ? cell(s, other) : cell(other, s);
                                if (c && c->agg)
                                    group.push_back(c);
                            }
                            // Rank 1 for the largest; equal values share a rank.
                            std::sort(group.begin(), group.end(), [](const Cell* a, const Cell* b) {
                                return *a->agg > *b->agg;
                            });
                            for (size_t i = 0; i < group.size(); ++i)
                                group[i]->shown = i > 0 && *group[i]->agg == *group[i - 1]->agg
                                                      ? group[i - 1]->shown
                                                      : std::optional<double>(double(i + 1));
                        });
}

void PivotCube::percentOf(Axis totalAxis)
{
    for (size_t i = 0; i < cells_.size(); ++i) {
        Cell& c = cells_[i];
        const auto [r, col] = cellNodes_[i];
        // A row percentage divides by the same row node's cell under the column root, and a column
        // percentage by the same column node's cell under the row root. A cell of 25 in a row
        // totalling 200 shows 12.5.
        const Cell* total = totalAxis == Axis::Columns ? cell(r, 0) : cell(0, col);
        c.shown.reset();
        // A missing or zero total leaves the cell empty instead of dividing by zero.
        if (c.agg && total && total->agg && *total->agg != 0)
            c.shown = *c.agg / *total->agg * 100;
    }
}

void PivotCube::compareOrCumulate(Axis along, bool cumulate)
{
    const bool alongRows = along == Axis::Rows;
    for (Cell& c : cells_)
        c.shown.reset();
    forEachSiblingGroup(tree(along), tree(alongRows ? Axis::Columns : Axis::Rows),
                        [&](int other, const std::vector<int>& siblings) {
                            double running = 0;
                            const Cell* previous = nullptr;
                            for (int s : siblings) {
                                Cell* c = alongRows ? cell(s, other) : cell(other, s);
                                if (cumulate) {
                                    // Missing cells are skipped and the running sum carries on
                                    // past them, so siblings 10, (none), 5 show 10, empty, 15.
                                    if (c && c->agg) {
                                        running += *c->agg;
                                        c->shown = running;
                                    }
                                } else {
                                    // The difference from the sibling just before; the first
                                    // has nothing to compare with.
                                    if (c && c->agg && previous && previous->agg)
                                        c->shown = *c->agg - *previous->agg;
                                    // previous is set even to a missing cell, so the sibling after
                                    // a gap shows nothing. Siblings 10, 15, 12 show empty, 5, −3.
                                    previous = c;
                                }
                            }
                        });
}
