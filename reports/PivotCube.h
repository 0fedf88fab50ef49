#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class RecordSet;

// A pivot cube over the rows of a record set: some fields are dimensions placed in rows or in
// columns, one numeric field is the measure. Every row of the record set is one fact; the facts
// fall into cells at every level of both hierarchies (so subtotals and totals are cells too), and
// the summary shows each cell through a function (Sum, Count, ...) and a sub-function (the value
// itself, ranks, percentages, comparisons, running sums) chosen by the user.
//
// The hierarchies are trees of nodes: node 0 is the root (the grand total); its children are the
// members of the first dimension of the area, sorted by name, their children those of the next
// dimension, and so on. A node may be collapsed: the grid then shows it with its subtotal in
// place of its children.
class PivotCube : public QObject {
    Q_OBJECT
public:
    enum class Function {
        Sum,
        Count,
        Average,
        Min,
        Max,
        Variance,
        StdDev,
        AvgDev,
        Skewness,
        Kurtosis,
        Median
    };
    enum class SubFunction {
        AggValue,
        RowRank,
        ColRank,
        PercentRow,
        PercentCol,
        PrevRowCompare,
        PrevColCompare,
        RowCumulSum,
        ColCumulSum
    };
    enum class Axis { Rows, Columns };

    // Captions offered to the user, in the order of the enumerations.
    static QStringList functionNames();
    static QStringList subFunctionNames();

    struct Dimension {
        QString field;
        QString caption;
        QString format;  // a display format of zeros ("0000") for numeric members
    };
    struct Node {
        int parent = -1;
        int dimension = -1;  // -1 for the root
        int depth = 0;       // 0 for the root
        int member = -1;     // index of the member among its dimension's, sorted by name
        QString label;
        std::vector<int> children;  // in member order
        bool expanded = true;
    };

    explicit PivotCube(QObject* parent = nullptr);

    // --- definition ----------------------------------------------------------------------
    void setSource(RecordSet* source) { source_ = source; }
    RecordSet* source() const { return source_; }
    void addDimension(const QString& field, const QString& caption, Axis area,
                      const QString& format = QString());
    void setMeasure(const QString& field, const QString& caption);
    const QString& measureCaption() const { return measureCaption_; }
    int dimensionCount() const { return int(dims_.size()); }
    const Dimension& dimension(int d) const { return dims_.at(d); }

    // Switching the cube off drops its facts; switching it on reads every row of the source.
    void setActive(bool on);
    bool active() const { return active_; }

    // Facts given directly (one measure per row; a null measure places the row without a value).
    void load(const std::vector<QVariantList>& members, const std::vector<QVariant>& measures);

    // --- layout --------------------------------------------------------------------------
    const std::vector<int>& dimensions(Axis axis) const
    {
        return axis == Axis::Rows ? rowDims_ : colDims_;
    }
    // Moves a dimension to a position (clamped) in an area; the hierarchies are rebuilt.
    void moveDimension(int dimension, Axis area, int position);

    // --- summary -------------------------------------------------------------------------
    Function function() const { return function_; }
    SubFunction subFunction() const { return subFunction_; }
    void setFunction(Function f);
    void setSubFunction(SubFunction s);

    // --- reading -------------------------------------------------------------------------
    int nodeCount(Axis axis) const { return int(tree(axis).size()); }
    const Node& node(Axis axis, int n) const { return tree(axis).at(n); }
    // The child of `parent` showing `label`, or -1.
    int findChild(Axis axis, int parent, const QString& label) const;
    // Nodes the grid shows, in order: every node whose ancestors are all expanded and which is
    // a leaf or collapsed. The root is never among them (totals are shown apart).
    std::vector<int> visibleNodes(Axis axis) const;
    void setExpanded(Axis axis, int n, bool expanded);
    void setAllExpanded(Axis axis, bool expanded);

    // The summary of a cell: the function over its facts, then the sub-function. Empty when
    // the cell has no fact with a value or the function is not defined for its facts.
    std::optional<double> value(int rowNode, int colNode) const;
    // The function alone.
    std::optional<double> aggregate(int rowNode, int colNode) const;
    // The cell's text in the summary's number format.
    QString text(int rowNode, int colNode) const;
    static QString format(double v, Function f, SubFunction s);
    // Whether the cube holds any cell with a fact.
    bool isEmpty() const { return cells_.empty(); }

signals:
    // The hierarchies or the facts changed (rebuilt, moved, expanded or collapsed).
    void layoutChanged();
    // Only the summary's values changed.
    void valuesChanged();

private:
    struct Cell {
        std::vector<double> values;  // sorted ascending once built
        std::optional<double> agg;
        std::optional<double> shown;
    };

    const std::vector<Node>& tree(Axis a) const { return a == Axis::Rows ? rows_ : cols_; }
    std::vector<Node>& tree(Axis a) { return a == Axis::Rows ? rows_ : cols_; }
    static quint64 key(int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); }
    const Cell* cell(int r, int c) const;
    Cell* cell(int r, int c) { return const_cast<Cell*>(std::as_const(*this).cell(r, c)); }
    // The facts of `count` rows, given a row's member of a dimension and its measure.
    void loadFacts(size_t count, const std::function<QVariant(size_t, size_t)>& member,
                   const std::function<QVariant(size_t)>& measure);
    void rebuild();
    int childFor(std::vector<Node>& t, QHash<quint64, int>& index, int parent, int dim, int member);
    void computeAggregates();
    void computeShown();
    void rankSiblings(Axis along);
    void compareOrCumulate(Axis along, bool cumulate);
    void percentOf(Axis totalAxis);

    RecordSet* source_ = nullptr;
    std::vector<Dimension> dims_;
    std::vector<int> rowDims_, colDims_;
    QString measureField_, measureCaption_;
    bool active_ = false;

    std::vector<QStringList> members_;  // per dimension, sorted by name
    // The facts, one per row: their member index per dimension (the dimensions of one fact side
    // by side) and their measure.
    std::vector<int> factMembers_;
    std::vector<std::optional<double>> factMeasures_;
    std::vector<Node> rows_, cols_;
    std::vector<Cell> cells_;
    std::vector<std::pair<int, int>> cellNodes_;  // row node, column node of each cell
    QHash<quint64, int> cellIndex_;
    Function function_ = Function::Sum;
    SubFunction subFunction_ = SubFunction::AggValue;
};
