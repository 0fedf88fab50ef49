#pragma once
#include <QAbstractProxyModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// Groups the rows of a flat (table) model by the values of one column, without copying them: the
// top level holds one group row per distinct value, each followed by its always-visible group
// footer row when group footers are on, and the data rows are the children of their group row,
// in the order of the source. Groups are sorted ascending by value (empty values first, numbers
// and dates by magnitude, texts alphabetically without regard to case).
//
// Sums are kept per column for every group and for all rows together. They read the raw values
// of the source (the value role, normally Qt::EditRole), never the formatted text, and are kept
// up to date as the source changes: a change of an amount costs as much as its group's size at
// the next read, an inserted or removed row shifts index vectors only. While the source is quiet
// (a record set with its display off) nothing is done at all; the one reset that follows builds
// everything again in a single pass.
//
// With no group column the model is flat: its top-level rows are the source rows.
//
// Rows can be sorted by a column (sort), inside their groups: numbers and dates by magnitude,
// texts alphabetically without regard to case or accents, empty values first, ties in the order
// of the source. The order is made again at every reset of the source, so it holds across a
// reading of the rows; a row whose value changes meanwhile keeps its place (nothing moves under
// the user's hands), and a new row takes the place of the row it was put before. Sorting by the
// group column orders the groups themselves.
class GroupingModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum Role {
        // RowKind of the row, as an int.
        RowKindRole = Qt::UserRole + 400,
        // The sum of the column (double) in a group row or group footer row; invalid elsewhere.
        SumRole,
        // The source row of a data row (int), -1 for group and footer rows.
        SourceRowRole,
    };
    enum class RowKind { Data, Group, GroupFooter };
    // Where a sum is shown: in the text of each group row, under its column in each group footer,
    // or under its column in the view's footer.
    enum class Placement { GroupRow, GroupFooter, Footer };
    using SumFormatter = std::function<QString(int column, double sum)>;

    explicit GroupingModel(QObject* parent = nullptr);
    ~GroupingModel() override;

    void setSourceModel(QAbstractItemModel* source) override;

    // The column whose values form the groups; -1 shows the rows flat. A column the source does
    // not have (yet) leaves the rows flat until it appears.
    void setGroupColumn(int column);
    int groupColumn() const { return groupColumn_; }
    bool grouped() const { return grouping_; }
    // The role read for group values and summed amounts.
    void setValueRole(int role);
    int valueRole() const { return valueRole_; }

    // Columns summed at each placement, in the order their sums are listed in group rows.
    void setSummaries(Placement where, const QList<int>& columns);
    QList<int> summaries(Placement where) const;
    void setGroupFootersVisible(bool on);
    bool groupFootersVisible() const { return groupFooters_; }
    // A read-only model refuses every edit, whatever the source allows.
    void setReadOnly(bool on) { readOnly_ = on; }
    bool readOnly() const { return readOnly_; }
    // Writes a sum for the user; the default writes the number with "," decimals.
    void setSumFormatter(SumFormatter formatter);
    QString formatSum(int column, double sum) const;

    // Groups by display position.
    int groupCount() const { return int(order_.size()); }
    QVariant groupValue(int group) const;
    QString groupText(int group) const;
    int groupSize(int group) const;
    int sourceRowInGroup(int group, int i) const;
    double groupSum(int group, int column) const;
    // The display position of a source row's group; -1 when flat or out of range.
    int groupOfSourceRow(int sourceRow) const;
    QModelIndex groupIndex(int group) const;
    // The sum of a summed column over every row.
    double totalSum(int column) const;
    // The smallest and the largest value of a summed column over every row: the values written
    // widest. Since the last reset, they only widen.
    double lowestValue(int column) const;
    double highestValue(int column) const;

    // Sorts the rows inside their groups by a column; -1 keeps the source's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    bool sorted() const;
    // The source rows of the data rows in the order they are shown: group by group (collapsed
    // groups too), or the whole list when flat.
    std::vector<int> sourceRowsInOrder() const;

    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    int sourceRow(const QModelIndex& proxy) const;
    RowKind rowKind(const QModelIndex& index) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Captions set here win over the source's.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    QModelIndex buddy(const QModelIndex& index) const override;
    bool submit() override;
    void revert() override;

signals:
    // A group's or the whole view's sums may have changed.
    void summariesChanged();

private:
    struct Key {
        enum Kind { Null, Number, Text } kind = Null;
        double number = 0;
        QString text;
    };
    struct Group {
        Key key;
        QVariant value;
        QString text;
        std::vector<int> rows;  // source rows, ascending
        std::vector<double> sums;
        bool dirty = false;
    };

    static Key keyOf(const QVariant& v);
    bool keyLess(const Key& a, const Key& b) const;
    // Groups in display order: by value, reversed while sorted descending by the group column.
    bool groupLess(const Key& a, const Key& b) const;
    // Rows in display order inside their group (or the flat list) while sorted.
    bool rowLess(int a, int b) const;
    Key sortKeyAt(int row) const;
    void sortRows(std::vector<int>& rows);
    // Notes where each row of `rows`, from `from` on, stands in it.
    void placeRows(const std::vector<int>& rows, size_t from = 0);
    // Where a source row stands in its group's rows (or the flat list), -1 when nowhere.
    int placeIn(const std::vector<int>& rows, int row) const;
    // Where a new row goes among `rows`: before the row that followed it in the source when that
    // row is among them, else at the end (sorted); by source order otherwise.
    int placeForNewRow(const std::vector<int>& rows, int row, int next) const;
    void noteExtremes(int row);
    int findGroup(const Key& key) const;
    int addGroup(const Key& key, const QVariant& value);
    int insertGroupSorted(const Key& key, const QVariant& value, int firstRow);
    void removeGroup(int id);
    int topRowOf(int position) const { return groupFooters_ ? position * 2 : position; }
    double numberAt(int row, int column) const;
    QVariant keyValueAt(int row) const;
    int slotOf(int column) const;
    void chooseSlots();
    void rebuild();
    void resetAll();
    void recomputeGroup(const Group& g) const;
    void recomputeTotals() const;
    void readRowValues(int row);
    void moveRowToGroup(int row, int from, const Key& key, const QVariant& value);
    void emitGroupChanged(int id);
    QString groupRowLabel(const Group& g) const;

    void onRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void beginOwnReset();
    bool finishOwnReset();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QPointer<QAbstractItemModel> source_;
    QList<QMetaObject::Connection> connections_;
    int groupColumn_ = -1;
    bool grouping_ = false;
    int valueRole_ = Qt::EditRole;
    bool groupFooters_ = false;
    bool readOnly_ = false;
    QList<int> groupRowSums_, groupFooterSums_, footerSums_;
    std::vector<int> slotColumns_;  // summed columns, each once
    SumFormatter formatter_;
    QHash<int, QVariant> captions_;

    int rowCount_ = 0;                   // source rows known to the model
    std::vector<double> values_;         // row * slots + slot
    std::vector<int> groupOfRow_;        // source row -> group id
    mutable std::vector<Group> groups_;  // by id; ids stay fixed until the next build
    std::vector<int> order_;             // display position -> group id
    std::vector<int> position_;          // group id -> display position (-1 once removed)
    QHash<QString, int> textGroups_;
    QHash<double, int> numberGroups_;
    int nullGroup_ = -1;
    mutable std::vector<double> totals_;
    mutable bool totalsDirty_ = true;
    bool resetting_ = false;

    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<Key> sortKeys_;   // per source row, while sorted
    std::vector<int> flatRows_;   // display position -> source row, flat and sorted
    std::vector<int> placeOfRow_; // source row -> position in its group's rows, while sorted
    std::vector<double> lowest_, highest_;  // per slot
};
