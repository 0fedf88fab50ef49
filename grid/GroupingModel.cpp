/*
 * A proxy that shows a flat source table in one of three ways: as it is, sorted by one column, or
 * grouped by the value of one column. When grouped, the top-level rows are group rows, each
 * optionally followed by a footer row, and the source rows are the group rows' children. rebuild
 * reads the whole source once into per-row summed values, group membership and sort keys. After
 * that, source inserts, removals and data changes are patched in place, while changes to more than
 * kPatchLimit rows, layout changes, column changes and row moves reset the model. Group sums and
 * totals are caches that are marked dirty and recomputed from the stored row values only when they
 * are read.
 */
#include "grid/GroupingModel.h"

#include "base/Format.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

// Above this many rows in one notification the model is built again instead of being patched.
constexpr int kPatchLimit = 256;

// The internal id of every top-level row (flat data rows, group rows, footers). A row inside a
// group carries its group id plus 1, so 0 never names a group.
constexpr quintptr kTopLevel = 0;

double toNumber(const QVariant& v)
{
    // An invalid value, or a text that does not convert, counts as 0. A text cell in a summed
    // column therefore adds nothing to the sums.
    switch (v.typeId()) {
        case QMetaType::Double:
            return v.toDouble();
        case QMetaType::Int:
            return v.toInt();
        case QMetaType::UnknownType:
            return 0;
        default: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            return ok ? d : 0;
        }
    }
}

// A text as rows are sorted by it: without regard to case or accents ("Água" next to "agua").
QString foldedText(const QString& text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark. The mark
    // is dropped and the base letter folded, so "Água" becomes "agua".
    const QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toCaseFolded());
    return out;
}

const QCollator& textOrder()
{
    // Built once and shared. It orders group keys in keyLess. Row sorting does not use it: rows
    // are compared on folded text instead.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

}  // namespace

GroupingModel::GroupingModel(QObject* parent) : QAbstractProxyModel(parent)
{
}

GroupingModel::~GroupingModel() = default;

// ---------------------------------------------------------------------------------------------
// Settings

void GroupingModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    // The old source's connections are dropped inside the reset, so nothing from the previous
    // source reaches the new structures.
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    source_ = source;
    QAbstractProxyModel::setSourceModel(source);
    captions_.clear();
    if (source_) {
        QAbstractItemModel* s = source_;
        auto beginReset = [this] {
            // A reset already open (for example, one begun for a large insert) is not begun a
            // second time.
            if (!resetting_)
                beginOwnReset();
        };
        auto endReset = [this] {
            if (!finishOwnReset())
                rebuild();
        };
        // Layout changes, column changes and row moves all reset the whole model. Row inserts, row
        // removals and data changes are patched by the handlers below.
        connections_
            << connect(s, &QAbstractItemModel::modelAboutToBeReset, this, beginReset)
            << connect(s, &QAbstractItemModel::modelReset, this, endReset)
            << connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, beginReset)
            << connect(s, &QAbstractItemModel::layoutChanged, this, endReset)
            << connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, beginReset)
            << connect(s, &QAbstractItemModel::columnsInserted, this, endReset)
            << connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, beginReset)
            << connect(s, &QAbstractItemModel::columnsRemoved, this, endReset)
            << connect(s, &QAbstractItemModel::columnsAboutToBeMoved, this, beginReset)
            << connect(s, &QAbstractItemModel::columnsMoved, this, endReset)
            << connect(s, &QAbstractItemModel::rowsAboutToBeMoved, this, beginReset)
            << connect(s, &QAbstractItemModel::rowsMoved, this, endReset)
            << connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this,
                       &GroupingModel::onRowsAboutToBeInserted)
            << connect(s, &QAbstractItemModel::rowsInserted, this, &GroupingModel::onRowsInserted)
            << connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       &GroupingModel::onRowsAboutToBeRemoved)
            << connect(s, &QAbstractItemModel::rowsRemoved, this, &GroupingModel::onRowsRemoved)
            << connect(s, &QAbstractItemModel::dataChanged, this, &GroupingModel::onDataChanged)
            << connect(s, &QAbstractItemModel::headerDataChanged, this,
                       [this](Qt::Orientation orientation, int first, int last) {
                           // Rows of a grouped view are not the source's: only the columns'
                           // headers carry over, and the rows' headers while flat.
                           if (orientation == Qt::Horizontal) {
                               emit headerDataChanged(orientation, first, last);
                           } else if (!grouping_ && !sorted() && last < rowCount()) {
                               // Flat and unsorted, proxy rows are the source rows one for one, so
                               // the same range carries over as long as it is within the known
                               // rows.
                               emit headerDataChanged(orientation, first, last);
                           } else if (!grouping_ && first == last) {
                               // Flat and sorted, a single row's header is sent at the place that
                               // row now holds.
                               const int p = placeIn(flatRows_, first);
                               if (p >= 0)
                                   emit headerDataChanged(orientation, p, p);
                           }
                       })
            << connect(s, &QObject::destroyed, this, [this] {
                   beginResetModel();
                   rebuild();
                   endResetModel();
               });
    }
    // This runs inside the reset begun at the top, so views read the new structures only once the
    // reset ends.
    rebuild();
    endResetModel();
}

void GroupingModel::setGroupColumn(int column)
{
    // Every negative column becomes -1, meaning no grouping, so asking again with -5 after -1
    // causes no reset.
    if (column < 0)
        column = -1;
    if (column == groupColumn_)
        return;
    beginResetModel();
    groupColumn_ = column;
    rebuild();
    endResetModel();
}

void GroupingModel::setValueRole(int role)
{
    if (role == valueRole_)
        return;
    beginResetModel();
    valueRole_ = role;
    rebuild();
    endResetModel();
}

void GroupingModel::setSummaries(Placement where, const QList<int>& columns)
{
    // The three lists together decide the slot columns (chooseSlots), which is why a change to any
    // one of them rebuilds everything.
    QList<int>& list = where == Placement::GroupRow      ? groupRowSums_
                       : where == Placement::GroupFooter ? groupFooterSums_
                                                         : footerSums_;
    if (list == columns)
        return;
    beginResetModel();
    list = columns;
    rebuild();
    endResetModel();
    emit summariesChanged();
}

QList<int> GroupingModel::summaries(Placement where) const
{
    return where == Placement::GroupRow      ? groupRowSums_
           : where == Placement::GroupFooter ? groupFooterSums_
                                             : footerSums_;
}

void GroupingModel::setGroupFootersVisible(bool on)
{
    if (on == groupFooters_)
        return;
    beginResetModel();
    // Footers only double the top-level rows. The built data is the same, so the reset needs no
    // rebuild.
    groupFooters_ = on;
    endResetModel();
}

void GroupingModel::setSumFormatter(SumFormatter formatter)
{
    formatter_ = std::move(formatter);
    // Group rows and footers show formatted sums, so every cell in the top-level range is reported
    // changed. Flat rows show only source data and need no report.
    if (grouped() && !order_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit summariesChanged();
}

QString GroupingModel::formatSum(int column, double sum) const
{
    return formatter_ ? formatter_(column, sum) : Format::number(sum);
}

void GroupingModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0)
        column = -1;
    // With no sort column the order is irrelevant, and the same column in the same order is
    // already in place. The same column with a new order rebuilds.
    if (column == sortColumn_ && (column < 0 || order == sortOrder_))
        return;
    beginResetModel();
    sortColumn_ = column;
    sortOrder_ = order;
    rebuild();
    endResetModel();
}

bool GroupingModel::sorted() const
{
    // A sort column beyond the source's columns counts as unsorted, so the setting survives a
    // narrower source without being lost.
    return source_ && sortColumn_ >= 0 && sortColumn_ < source_->columnCount();
}

std::vector<int> GroupingModel::sourceRowsInOrder() const
{
    std::vector<int> out;
    out.reserve(size_t(rowCount_));
    // Grouped, the rows come group by group in display order. Sorted flat, they come from
    // flatRows_. Otherwise they are 0 to n-1.
    if (grouped()) {
        for (int id : order_)
            out.insert(out.end(), groups_[size_t(id)].rows.begin(),
                       groups_[size_t(id)].rows.end());
    } else if (sorted()) {
        out = flatRows_;
    } else {
        for (int r = 0; r < rowCount_; ++r)
            out.push_back(r);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Building

GroupingModel::Key GroupingModel::keyOf(const QVariant& v)
{
    Key k;
    // A missing value and an empty text both give a Null key, so they share one group. Integers,
    // floats, bools, dates (as Julian days) and date-times (as milliseconds) are all Number keys
    // and compare numerically. Any other non-null type is keyed by its text.
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            break;
        case QMetaType::QString: {
            const QString s = v.toString();
            if (!s.isEmpty()) {
                k.kind = Key::Text;
                k.text = s;
            }
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            k.kind = Key::Number;
            k.number = v.toDouble();
            break;
        case QMetaType::QDate:
            if (v.toDate().isValid()) {
                k.kind = Key::Number;
                k.number = double(v.toDate().toJulianDay());
            }
            break;
        case QMetaType::QDateTime:
            if (v.toDateTime().isValid()) {
                k.kind = Key::Number;
                k.number = double(v.toDateTime().toMSecsSinceEpoch());
            }
            break;
        default:
            if (!v.isNull()) {
                k.kind = Key::Text;
                k.text = v.toString();
                if (k.text.isEmpty())
                    k.kind = Key::Null;
            }
            break;
    }
    return k;
}

bool GroupingModel::keyLess(const Key& a, const Key& b) const
{
    // Keys of different kinds order by their kind's value in Key's enum, before any value is
    // looked at.
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
        case Key::Null:
            return false;
        case Key::Number:
            return a.number < b.number;
        case Key::Text: {
            const int c = textOrder().compare(a.text, b.text);
            // The collator treats "abc" and "ABC" as equal. The code-unit comparison still
            // separates them, keeping two distinct groups in a fixed order, matching the
            // case-sensitive textGroups_ lookup.
            return c != 0 ? c < 0 : a.text < b.text;
        }
    }
    return false;
}

bool GroupingModel::groupLess(const Key& a, const Key& b) const
{
    // Groups run in descending order only when the list is sorted descending by the grouping
    // column itself. Any other sort leaves groups ascending.
    if (sorted() && sortColumn_ == groupColumn_ && sortOrder_ == Qt::DescendingOrder)
        return keyLess(b, a);
    return keyLess(a, b);
}

GroupingModel::Key GroupingModel::sortKeyAt(int row) const
{
    Key k = keyOf(source_->data(source_->index(row, sortColumn_), valueRole_));
    if (k.kind == Key::Text)
        k.text = foldedText(k.text.trimmed());
    return k;
}

bool GroupingModel::rowLess(int a, int b) const
{
    const Key& x = sortKeys_[size_t(a)];
    const Key& y = sortKeys_[size_t(b)];
    int c = 0;
    if (x.kind != y.kind)
        c = x.kind < y.kind ? -1 : 1;
    else if (x.kind == Key::Number)
        c = x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
    else if (x.kind == Key::Text)
        c = x.text.compare(y.text);
    if (c == 0)
        return a < b;  // ties keep the source's order, either way
    return sortOrder_ == Qt::DescendingOrder ? c > 0 : c < 0;
}

void GroupingModel::sortRows(std::vector<int>& rows)
{
    std::sort(rows.begin(), rows.end(), [this](int a, int b) { return rowLess(a, b); });
    placeRows(rows);
}

void GroupingModel::placeRows(const std::vector<int>& rows, size_t from)
{
    if (!sorted())
        return;
    // placeOfRow_ maps a source row to its index in the list that holds it: flatRows_, or its
    // group's rows. `from` lets a patch renumber only the entries after the point where a row was
    // inserted or removed.
    for (size_t i = from; i < rows.size(); ++i)
        placeOfRow_[size_t(rows[i])] = int(i);
}

int GroupingModel::placeIn(const std::vector<int>& rows, int row) const
{
    if (sorted()) {
        // The map is shared by all groups, so the answer is checked against the given list.
        // Otherwise a row could be reported as present in a group it is not in.
        const int p = row >= 0 && row < int(placeOfRow_.size()) ? placeOfRow_[size_t(row)] : -1;
        return p >= 0 && p < int(rows.size()) && rows[size_t(p)] == row ? p : -1;
    }
    // Unsorted lists are kept ascending by source row, which makes binary search possible.
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    return at != rows.end() && *at == row ? int(at - rows.begin()) : -1;
}

int GroupingModel::placeForNewRow(const std::vector<int>& rows, int row, int next) const
{
    if (!sorted())
        return int(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    // Sorted, a new row goes where the row it was inserted before now stands, or at the end when
    // there is none. It takes the source's neighbourhood rather than its sorted place.
    const int p = next >= 0 ? placeIn(rows, next) : -1;
    return p >= 0 ? p : int(rows.size());
}

void GroupingModel::noteExtremes(int row)
{
    const size_t width = slotColumns_.size();
    const double* v = values_.data() + size_t(row) * width;
    for (size_t s = 0; s < width; ++s) {
        // These only widen. A removal or a lowered value never narrows them, and since rebuild
        // starts them at 0, they always include 0.
        lowest_[s] = std::min(lowest_[s], v[s]);
        highest_[s] = std::max(highest_[s], v[s]);
    }
}

int GroupingModel::findGroup(const Key& key) const
{
    switch (key.kind) {
        case Key::Null:
            return nullGroup_;
        case Key::Number:
            return numberGroups_.value(key.number, -1);
        case Key::Text:
            return textGroups_.value(key.text, -1);
    }
    return -1;
}

int GroupingModel::addGroup(const Key& key, const QVariant& value)
{
    // Ids are appended and never reused. A removed group stays in groups_ with no rows, and its
    // position is -1 until it is placed in order_.
    const int id = int(groups_.size());
    Group g;
    g.key = key;
    g.value = value;
    g.sums.assign(slotColumns_.size(), 0.0);
    groups_.push_back(std::move(g));
    position_.push_back(-1);
    switch (key.kind) {
        case Key::Null:
            nullGroup_ = id;
            break;
        case Key::Number:
            numberGroups_.insert(key.number, id);
            break;
        case Key::Text:
            textGroups_.insert(key.text, id);
            break;
    }
    return id;
}

int GroupingModel::slotOf(int column) const
{
    for (size_t s = 0; s < slotColumns_.size(); ++s)
        if (slotColumns_[s] == column)
            return int(s);
    return -1;
}

void GroupingModel::chooseSlots()
{
    slotColumns_.clear();
    const int columns = source_ ? source_->columnCount() : 0;
    // Each column takes one slot, in list order: group-row sums first, then group-footer sums,
    // then footer sums. Out-of-range columns are ignored. For example, {3}, {3, 5} and {5, 7} give
    // the slots [3, 5, 7].
    for (const QList<int>* list : {&groupRowSums_, &groupFooterSums_, &footerSums_})
        for (int c : *list)
            if (c >= 0 && c < columns && slotOf(c) < 0)
                slotColumns_.push_back(c);
}

double GroupingModel::numberAt(int row, int column) const
{
    return toNumber(source_->data(source_->index(row, column), valueRole_));
}

QVariant GroupingModel::keyValueAt(int row) const
{
    return source_->data(source_->index(row, groupColumn_), valueRole_);
}

// One pass over the source: each row's group and summed values, the sums accumulated as they
// are read. The group rows are then filled by counting, so no vector grows row by row.
void GroupingModel::rebuild()
{
    groups_.clear();
    order_.clear();
    position_.clear();
    textGroups_.clear();
    numberGroups_.clear();
    nullGroup_ = -1;
    values_.clear();
    groupOfRow_.clear();
    totals_.clear();
    totalsDirty_ = true;
    sortKeys_.clear();
    flatRows_.clear();
    placeOfRow_.clear();
    lowest_.clear();
    highest_.clear();

    rowCount_ = source_ ? source_->rowCount() : 0;
    // Grouping holds only while the group column lies inside the source's columns. An out-of-range
    // column shows the rows flat without losing the setting.
    grouping_ = source_ && groupColumn_ >= 0 && groupColumn_ < source_->columnCount();
    chooseSlots();
    const size_t width = slotColumns_.size();
    const int n = rowCount_;
    if (!source_)
        return;

    // Row-major storage: the value of row r in slot s sits at r * width + s.
    values_.resize(size_t(n) * width);
    totals_.assign(width, 0.0);
    lowest_.assign(width, 0.0);
    highest_.assign(width, 0.0);
    std::vector<int> counts;
    if (grouped())
        groupOfRow_.resize(size_t(n));

    int lastId = -1;
    Key lastKey;
    for (int r = 0; r < n; ++r) {
        double* v = values_.data() + size_t(r) * width;
        for (size_t s = 0; s < width; ++s) {
            v[s] = numberAt(r, slotColumns_[s]);
            totals_[s] += v[s];
            lowest_[s] = std::min(lowest_[s], v[s]);
            highest_[s] = std::max(highest_[s], v[s]);
        }
        if (!grouped())
            continue;
        const QVariant value = keyValueAt(r);
        Key key = keyOf(value);
        int id;
        // Rows of one group tend to come together (ordered statements): skip the hash then.
        if (lastId >= 0 && key.kind == lastKey.kind && key.number == lastKey.number &&
            key.text == lastKey.text) {
            id = lastId;
        } else {
            id = findGroup(key);
            if (id < 0) {
                id = addGroup(key, value);
                // counts grows in step with addGroup, so counts[id] exists for every id given out
                // here.
                counts.push_back(0);
            }
            lastKey = std::move(key);
            lastId = id;
        }
        groupOfRow_[size_t(r)] = id;
        ++counts[size_t(id)];
        std::vector<double>& sums = groups_[size_t(id)].sums;
        for (size_t s = 0; s < width; ++s)
            sums[s] += v[s];
    }
    // The totals were accumulated in the pass above, so they start out clean.
    totalsDirty_ = false;
    if (sorted()) {
        sortKeys_.resize(size_t(n));
        for (int r = 0; r < n; ++r)
            sortKeys_[size_t(r)] = sortKeyAt(r);
        // Every row starts with no place. sortRows then fills the places list by list.
        placeOfRow_.assign(size_t(n), -1);
    }
    if (!grouped()) {
        if (sorted()) {
            flatRows_.resize(size_t(n));
            for (int r = 0; r < n; ++r)
                flatRows_[size_t(r)] = r;
            sortRows(flatRows_);
        }
        return;
    }

    for (size_t id = 0; id < groups_.size(); ++id)
        groups_[id].rows.reserve(size_t(counts[id]));
    // Rows are appended in ascending source order, so unsorted group lists are ascending, as
    // placeIn's binary search needs.
    for (int r = 0; r < n; ++r)
        groups_[size_t(groupOfRow_[size_t(r)])].rows.push_back(r);
    if (sorted())
        for (Group& g : groups_)
            sortRows(g.rows);

    order_.resize(groups_.size());
    for (size_t id = 0; id < groups_.size(); ++id) {
        Group& g = groups_[id];
        order_[id] = int(id);
        // The group's text is the display text of its first row, while its key comes from
        // valueRole_.
        g.text = source_->data(source_->index(g.rows.front(), groupColumn_)).toString();
    }
    std::sort(order_.begin(), order_.end(), [this](int a, int b) {
        return groupLess(groups_[size_t(a)].key, groups_[size_t(b)].key);
    });
    // position_ is the inverse of order_: for group ids [4, 0, 2], position_[4] = 0, position_[0]
    // = 1 and position_[2] = 2.
    for (size_t p = 0; p < order_.size(); ++p)
        position_[size_t(order_[p])] = int(p);
}

void GroupingModel::resetAll()
{
    beginResetModel();
    rebuild();
    endResetModel();
    emit summariesChanged();
}

void GroupingModel::recomputeGroup(const Group& g) const
{
    const size_t width = slotColumns_.size();
    Group& m = const_cast<Group&>(g);
    // Sums are rebuilt from the stored row values, without reading the source again.
    std::fill(m.sums.begin(), m.sums.end(), 0.0);
    for (int r : g.rows) {
        const double* v = values_.data() + size_t(r) * width;
        for (size_t s = 0; s < width; ++s)
            m.sums[s] += v[s];
    }
    m.dirty = false;
}

void GroupingModel::recomputeTotals() const
{
    const size_t width = slotColumns_.size();
    totals_.assign(width, 0.0);
    for (int r = 0; r < rowCount_; ++r) {
        const double* v = values_.data() + size_t(r) * width;
        for (size_t s = 0; s < width; ++s)
            totals_[s] += v[s];
    }
    totalsDirty_ = false;
}

void GroupingModel::readRowValues(int row)
{
    const size_t width = slotColumns_.size();
    for (size_t s = 0; s < width; ++s)
        values_[size_t(row) * width + s] = numberAt(row, slotColumns_[s]);
}

// A new group takes its place in the sorted order, announced as two top-level rows (group and
// footer) or one.
int GroupingModel::insertGroupSorted(const Key& key, const QVariant& value, int firstRow)
{
    // The group is placed before the first group not less than it by groupLess, so order_ stays in
    // display order.
    auto at = std::lower_bound(order_.begin(), order_.end(), key, [this](int id, const Key& k) {
        return groupLess(groups_[size_t(id)].key, k);
    });
    const int pos = int(at - order_.begin());
    const int top = topRowOf(pos);
    // The rows are announced before the group exists. With footers shown, two top-level rows are
    // announced: the group row and its footer.
    beginInsertRows(QModelIndex(), top, top + (groupFooters_ ? 1 : 0));
    const int id = addGroup(key, value);
    groups_[size_t(id)].text = source_->data(source_->index(firstRow, groupColumn_)).toString();
    order_.insert(order_.begin() + pos, id);
    // Every group after the new one moves down one position, so their positions are renumbered.
    for (size_t p = size_t(pos); p < order_.size(); ++p)
        position_[size_t(order_[p])] = int(p);
    endInsertRows();
    return id;
}

void GroupingModel::removeGroup(int id)
{
    const int pos = position_[size_t(id)];
    const int top = topRowOf(pos);
    beginRemoveRows(QModelIndex(), top, top + (groupFooters_ ? 1 : 0));
    Group& g = groups_[size_t(id)];
    // The group stays in groups_ with no rows. Only the lookups and order_ forget it, which keeps
    // every other group's id valid.
    g.rows.clear();
    switch (g.key.kind) {
        case Key::Null:
            nullGroup_ = -1;
            break;
        case Key::Number:
            numberGroups_.remove(g.key.number);
            break;
        case Key::Text:
            textGroups_.remove(g.key.text);
            break;
    }
    order_.erase(order_.begin() + pos);
    position_[size_t(id)] = -1;
    for (size_t p = size_t(pos); p < order_.size(); ++p)
        position_[size_t(order_[p])] = int(p);
    endRemoveRows();
}

// ---------------------------------------------------------------------------------------------
// Following the source

void GroupingModel::beginOwnReset()
{
    resetting_ = true;
    beginResetModel();
}

// Ends a reset begun for a change too large to patch (or by the source); false when none was.
bool GroupingModel::finishOwnReset()
{
    if (!resetting_)
        return false;
    // The rebuild comes before endResetModel, so views read complete structures when the reset
    // ends.
    rebuild();
    resetting_ = false;
    endResetModel();
    emit summariesChanged();
    return true;
}

// Flat, inserted rows are announced before the source has them, like the source does. Grouped,
// their groups are known only once they are there: they are announced one by one afterwards,
// the rows already known shifted first so that every index reads what it read before. A sorted
// flat list places them the same way, after the source has them.
void GroupingModel::onRowsAboutToBeInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || resetting_)
        return;
    // More rows than kPatchLimit, or an insertion past the known rows, resets the model. With the
    // limit at 256, inserting 257 rows resets.
    if (last - first + 1 > kPatchLimit || first > rowCount_) {
        beginOwnReset();
        return;
    }
    // Grouped or sorted, nothing is announced yet. The rows are announced one by one in
    // onRowsInserted.
    if (!grouped() && !sorted())
        beginInsertRows(QModelIndex(), first, last);
}

void GroupingModel::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // A reset begun in the matching AboutToBe handler is completed by finishOwnReset, and a
    // rebuild covers everything.
    if (parent.isValid() || finishOwnReset())
        return;
    const int count = last - first + 1;
    const size_t width = slotColumns_.size();
    // Zeroed slots are opened at the insertion point so that later rows keep the right offsets in
    // values_.
    values_.insert(values_.begin() + ptrdiff_t(size_t(first) * width), size_t(count) * width, 0.0);
    rowCount_ += count;
    totalsDirty_ = true;
    const bool isSorted = sorted();
    if (isSorted) {
        sortKeys_.insert(sortKeys_.begin() + first, size_t(count), Key());
        placeOfRow_.insert(placeOfRow_.begin() + first, size_t(count), -1);
    }
    // The row the new ones were put before, by its number once they are in.
    const int next = last + 1 < rowCount_ ? last + 1 : -1;
    if (!grouped() && !isSorted) {
        for (int r = first; r <= last; ++r) {
            readRowValues(r);
            noteExtremes(r);
        }
        endInsertRows();
        emit summariesChanged();
        return;
    }
    // Stored row numbers at or after the insertion move down. Two rows inserted at 5 make the old
    // row 5 into row 7.
    auto shift = [&](std::vector<int>& rows) {
        for (int& r : rows)
            if (r >= first)
                r += count;
    };
    if (!grouped()) {
        shift(flatRows_);
        // The place is found once. Each further new row goes right after the one before it.
        int p = placeForNewRow(flatRows_, first, next);
        for (int r = first; r <= last; ++r, ++p) {
            readRowValues(r);
            noteExtremes(r);
            sortKeys_[size_t(r)] = sortKeyAt(r);
            beginInsertRows(QModelIndex(), p, p);
            flatRows_.insert(flatRows_.begin() + p, r);
            placeRows(flatRows_, size_t(p));
            endInsertRows();
        }
        emit summariesChanged();
        return;
    }

    for (Group& g : groups_)
        shift(g.rows);
    // New rows have no group yet. Each gets one below, as its key is read.
    groupOfRow_.insert(groupOfRow_.begin() + first, size_t(count), -1);
    for (int r = first; r <= last; ++r) {
        readRowValues(r);
        noteExtremes(r);
        if (isSorted)
            sortKeys_[size_t(r)] = sortKeyAt(r);
        const QVariant value = keyValueAt(r);
        const Key key = keyOf(value);
        int id = findGroup(key);
        if (id < 0)
            id = insertGroupSorted(key, value, r);
        Group& g = groups_[size_t(id)];
        const int p = placeForNewRow(g.rows, r, next);
        // The group's parent index is taken after any new group was inserted, so it points at the
        // group's current top-level row.
        beginInsertRows(groupIndex(position_[size_t(id)]), p, p);
        g.rows.insert(g.rows.begin() + p, r);
        placeRows(g.rows, size_t(p));
        groupOfRow_[size_t(r)] = id;
        g.dirty = true;
        endInsertRows();
        emitGroupChanged(id);
    }
    emit summariesChanged();
}

// Removed rows leave while the source still holds them, so every other index keeps reading the
// same row; the numbers of the rows after them shift once the source has let them go.
void GroupingModel::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || resetting_)
        return;
    // Too many rows, or a range reaching past the known rows, resets the model instead.
    if (last - first + 1 > kPatchLimit || last >= rowCount_) {
        beginOwnReset();
        return;
    }
    if (!grouped()) {
        if (!sorted()) {
            beginRemoveRows(QModelIndex(), first, last);
            return;
        }
        // Each row leaves the sorted list on its own announcement, walking from the last row to
        // the first.
        for (int r = last; r >= first; --r) {
            const int p = placeIn(flatRows_, r);
            if (p < 0)
                continue;
            beginRemoveRows(QModelIndex(), p, p);
            flatRows_.erase(flatRows_.begin() + p);
            placeRows(flatRows_, size_t(p));
            endRemoveRows();
        }
        return;
    }
    for (int r = last; r >= first; --r) {
        const int id = groupOfRow_[size_t(r)];
        Group& g = groups_[size_t(id)];
        // A group losing its only row leaves together with its group and footer rows, so no empty
        // group row is ever shown.
        if (g.rows.size() == 1) {
            removeGroup(id);
            continue;
        }
        const int p = placeIn(g.rows, r);
        if (p < 0)
            continue;
        beginRemoveRows(groupIndex(position_[size_t(id)]), p, p);
        g.rows.erase(g.rows.begin() + p);
        placeRows(g.rows, size_t(p));
        g.dirty = true;
        endRemoveRows();
    }
}

void GroupingModel::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || finishOwnReset())
        return;
    const int count = last - first + 1;
    const size_t width = slotColumns_.size();
    values_.erase(values_.begin() + ptrdiff_t(size_t(first) * width),
                  values_.begin() + ptrdiff_t(size_t(last + 1) * width));
    rowCount_ -= count;
    totalsDirty_ = true;
    const bool isSorted = sorted();
    if (isSorted) {
        sortKeys_.erase(sortKeys_.begin() + first, sortKeys_.begin() + last + 1);
        placeOfRow_.erase(placeOfRow_.begin() + first, placeOfRow_.begin() + last + 1);
    }
    auto shift = [&](std::vector<int>& rows) {
        for (int& r : rows)
            if (r > last)
                r -= count;
    };
    if (!grouped()) {
        if (isSorted)
            shift(flatRows_);
        else
            endRemoveRows();
        emit summariesChanged();
        return;
    }
    for (Group& g : groups_)
        shift(g.rows);
    groupOfRow_.erase(groupOfRow_.begin() + first, groupOfRow_.begin() + last + 1);
    // Groups made dirty by the removals are reported once each, after the source has let the rows
    // go.
    for (int id : order_)
        if (groups_[size_t(id)].dirty)
            emitGroupChanged(id);
    emit summariesChanged();
}

void GroupingModel::moveRowToGroup(int row, int from, const Key& key, const QVariant& value)
{
    int to = findGroup(key);
    if (to < 0)
        to = insertGroupSorted(key, value, row);
    Group& src = groups_[size_t(from)];
    Group& dst = groups_[size_t(to)];
    const int p = placeIn(src.rows, row);
    // Sorted, the row takes its place by its value among the rows it joins.
    const int q = sorted() ? int(std::lower_bound(dst.rows.begin(), dst.rows.end(), row,
                                                  [this](int a, int b) { return rowLess(a, b); }) -
                                 dst.rows.begin())
                           : int(std::lower_bound(dst.rows.begin(), dst.rows.end(), row) -
                                 dst.rows.begin());
    // When `to` was just inserted, its position_ already counts it, so both parent indexes point
    // at the rows as they stand now.
    beginMoveRows(groupIndex(position_[size_t(from)]), p, p, groupIndex(position_[size_t(to)]), q);
    src.rows.erase(src.rows.begin() + p);
    dst.rows.insert(dst.rows.begin() + q, row);
    placeRows(src.rows, size_t(p));
    placeRows(dst.rows, size_t(q));
    groupOfRow_[size_t(row)] = to;
    src.dirty = dst.dirty = true;
    endMoveRows();
    // A group emptied by the move is removed after the move has ended, so views never see a group
    // row without rows.
    if (src.rows.empty())
        removeGroup(from);
    else
        emitGroupChanged(from);
    emitGroupChanged(to);
}

void GroupingModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (topLeft.parent().isValid() || resetting_ || !topLeft.isValid())
        return;
    // The bottom row is clamped to the rows this model knows of.
    const int top = topLeft.row(), bottom = std::min(bottomRight.row(), rowCount_ - 1);
    const int left = topLeft.column(), right = bottomRight.column();
    if (bottom < top)
        return;
    // A change to more than kPatchLimit rows resets the model and rebuilds it.
    if (bottom - top + 1 > kPatchLimit) {
        resetAll();
        return;
    }
    const size_t width = slotColumns_.size();
    const bool keyChanged = grouped() && groupColumn_ >= left && groupColumn_ <= right;
    // A changed value keeps its row's place; it counts where a row is moved to another group.
    const bool sortKeyChanged = sorted() && sortColumn_ >= left && sortColumn_ <= right;
    bool sumsChanged = false;
    for (int r = top; r <= bottom; ++r) {
        for (size_t s = 0; s < width; ++s) {
            const int c = slotColumns_[s];
            if (c < left || c > right)
                continue;
            const double v = numberAt(r, c);
            double& old = values_[size_t(r) * width + s];
            // An unchanged value neither dirties its group nor causes the sums to be reported.
            if (v == old)
                continue;
            old = v;
            lowest_[s] = std::min(lowest_[s], v);
            highest_[s] = std::max(highest_[s], v);
            sumsChanged = true;
            if (grouped())
                groups_[size_t(groupOfRow_[size_t(r)])].dirty = true;
        }
        if (sortKeyChanged)
            sortKeys_[size_t(r)] = sortKeyAt(r);
        if (keyChanged) {
            const QVariant value = keyValueAt(r);
            const Key key = keyOf(value);
            const int id = groupOfRow_[size_t(r)];
            // A key no group holds gives -1, which differs from the row's group, so the row moves
            // into a new group.
            if (findGroup(key) != id)
                moveRowToGroup(r, id, key, value);
        }
        // The row is mapped after any move to a new group, so the change is reported at the row's
        // new place.
        const QModelIndex proxy = mapFromSource(source_->index(r, left));
        if (proxy.isValid())
            emit dataChanged(proxy, proxy.siblingAtColumn(right));
    }
    if (!sumsChanged)
        return;
    totalsDirty_ = true;
    if (grouped())
        for (int id : order_)
            if (groups_[size_t(id)].dirty)
                emitGroupChanged(id);
    emit summariesChanged();
}

void GroupingModel::emitGroupChanged(int id)
{
    const int pos = position_[size_t(id)];
    // A removed group has position -1 and no rows to report.
    if (pos < 0)
        return;
    const int top = topRowOf(pos);
    const int last = columnCount() - 1;
    if (last < 0)
        return;
    // Covers the group row and, when shown, its footer, across all columns.
    emit dataChanged(index(top, 0), index(top + (groupFooters_ ? 1 : 0), last));
}

// ---------------------------------------------------------------------------------------------
// Groups and sums

QVariant GroupingModel::groupValue(int group) const
{
    if (group < 0 || group >= groupCount())
        return QVariant();
    // Group numbers are display positions. order_ turns them into the ids that index groups_.
    return groups_[size_t(order_[size_t(group)])].value;
}

QString GroupingModel::groupText(int group) const
{
    if (group < 0 || group >= groupCount())
        return QString();
    return groups_[size_t(order_[size_t(group)])].text;
}

int GroupingModel::groupSize(int group) const
{
    if (group < 0 || group >= groupCount())
        return 0;
    return int(groups_[size_t(order_[size_t(group)])].rows.size());
}

int GroupingModel::sourceRowInGroup(int group, int i) const
{
    if (group < 0 || group >= groupCount())
        return -1;
    const auto& rows = groups_[size_t(order_[size_t(group)])].rows;
    return i >= 0 && i < int(rows.size()) ? rows[size_t(i)] : -1;
}

double GroupingModel::groupSum(int group, int column) const
{
    const int s = slotOf(column);
    if (group < 0 || group >= groupCount() || s < 0)
        return 0;
    const Group& g = groups_[size_t(order_[size_t(group)])];
    if (g.dirty)
        recomputeGroup(g);
    return g.sums[size_t(s)];
}

double GroupingModel::totalSum(int column) const
{
    const int s = slotOf(column);
    if (s < 0)
        return 0;
    if (totalsDirty_)
        recomputeTotals();
    return totals_[size_t(s)];
}

double GroupingModel::lowestValue(int column) const
{
    const int s = slotOf(column);
    // The size check covers a model built with no source, where lowest_ and highest_ are empty.
    return s < 0 || size_t(s) >= lowest_.size() ? 0 : lowest_[size_t(s)];
}

double GroupingModel::highestValue(int column) const
{
    const int s = slotOf(column);
    return s < 0 || size_t(s) >= highest_.size() ? 0 : highest_[size_t(s)];
}

int GroupingModel::groupOfSourceRow(int sourceRow) const
{
    if (!grouped() || sourceRow < 0 || sourceRow >= int(groupOfRow_.size()))
        return -1;
    // This returns the group's display position, not its id.
    return position_[size_t(groupOfRow_[size_t(sourceRow)])];
}

QModelIndex GroupingModel::groupIndex(int group) const
{
    if (!grouped() || group < 0 || group >= groupCount())
        return QModelIndex();
    return createIndex(topRowOf(group), 0, kTopLevel);
}

QString GroupingModel::groupRowLabel(const Group& g) const
{
    // The caption comes from this model's headerData, so a caption set through setHeaderData is
    // used. The label reads like "Conta: Banco   (Valor: <sum>; Juros: <sum>)".
    QString label = headerData(groupColumn_, Qt::Horizontal).toString();
    label = label.isEmpty() ? g.text : label + QStringLiteral(": ") + g.text;
    if (g.dirty)
        recomputeGroup(g);
    QStringList parts;
    for (int c : groupRowSums_) {
        const int s = slotOf(c);
        if (s < 0)
            continue;
        const QString caption = headerData(c, Qt::Horizontal).toString();
        const QString sum = formatSum(c, g.sums[size_t(s)]);
        parts << (caption.isEmpty() ? sum : caption + QStringLiteral(": ") + sum);
    }
    if (!parts.isEmpty())
        label += QStringLiteral("   (") + parts.join(QStringLiteral("; ")) + QLatin1Char(')');
    return label;
}

// ---------------------------------------------------------------------------------------------
// Mapping

QModelIndex GroupingModel::mapToSource(const QModelIndex& proxy) const
{
    if (!source_ || !proxy.isValid() || proxy.model() != this)
        return QModelIndex();
    if (!grouped()) {
        if (!sorted())
            return source_->index(proxy.row(), proxy.column());
        return proxy.row() < int(flatRows_.size())
                   ? source_->index(flatRows_[size_t(proxy.row())], proxy.column())
                   : QModelIndex();
    }
    // Group rows and footer rows stand for no source row.
    if (proxy.internalId() == kTopLevel)
        return QModelIndex();
    // Subtracting 1 from the internal id gives the group id, undoing the offset set in index and
    // mapFromSource.
    const Group& g = groups_[size_t(proxy.internalId() - 1)];
    if (proxy.row() >= int(g.rows.size()))
        return QModelIndex();
    return source_->index(g.rows[size_t(proxy.row())], proxy.column());
}

QModelIndex GroupingModel::mapFromSource(const QModelIndex& source) const
{
    if (!source_ || !source.isValid() || source.model() != source_ || source.parent().isValid())
        return QModelIndex();
    const int r = source.row();
    if (!grouped()) {
        if (!sorted())
            return r < rowCount_ ? createIndex(r, source.column(), kTopLevel) : QModelIndex();
        const int p = placeIn(flatRows_, r);
        return p >= 0 ? createIndex(p, source.column(), kTopLevel) : QModelIndex();
    }
    if (r >= int(groupOfRow_.size()))
        return QModelIndex();
    const int id = groupOfRow_[size_t(r)];
    if (id < 0)
        return QModelIndex();
    const int p = placeIn(groups_[size_t(id)].rows, r);
    if (p < 0)
        return QModelIndex();
    return createIndex(p, source.column(), quintptr(id) + 1);
}

int GroupingModel::sourceRow(const QModelIndex& proxy) const
{
    const QModelIndex s = mapToSource(proxy);
    return s.isValid() ? s.row() : -1;
}

GroupingModel::RowKind GroupingModel::rowKind(const QModelIndex& index) const
{
    if (!grouped() || !index.isValid() || index.internalId() != kTopLevel)
        return RowKind::Data;
    // With footers, the top-level rows alternate between a group and its footer. Row 4 is the
    // group at position 2, and row 5 is its footer.
    return groupFooters_ && index.row() % 2 == 1 ? RowKind::GroupFooter : RowKind::Group;
}

// ---------------------------------------------------------------------------------------------
// Model interface

QModelIndex GroupingModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    if (!parent.isValid()) {
        if (row >= rowCount())
            return QModelIndex();
        return createIndex(row, column, kTopLevel);
    }
    if (!grouped() || parent.internalId() != kTopLevel || rowKind(parent) != RowKind::Group)
        return QModelIndex();
    // With footers, the group at position p sits at top-level row 2p, so the row is halved.
    const int pos = groupFooters_ ? parent.row() / 2 : parent.row();
    if (pos >= groupCount())
        return QModelIndex();
    const int id = order_[size_t(pos)];
    if (row >= int(groups_[size_t(id)].rows.size()))
        return QModelIndex();
    return createIndex(row, column, quintptr(id) + 1);
}

QModelIndex GroupingModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return QModelIndex();
    const int pos = position_[size_t(child.internalId() - 1)];
    if (pos < 0)
        return QModelIndex();
    return createIndex(topRowOf(pos), 0, kTopLevel);
}

int GroupingModel::rowCount(const QModelIndex& parent) const
{
    if (!source_)
        return 0;
    if (!parent.isValid()) {
        if (!grouped())
            return sorted() ? int(flatRows_.size()) : rowCount_;
        return groupFooters_ ? groupCount() * 2 : groupCount();
    }
    // Only a group row in column 0 has children. Footers and data rows report none.
    if (parent.column() != 0 || rowKind(parent) != RowKind::Group ||
        parent.internalId() != kTopLevel || !grouped())
        return 0;
    const int pos = groupFooters_ ? parent.row() / 2 : parent.row();
    return pos < groupCount() ? int(groups_[size_t(order_[size_t(pos)])].rows.size()) : 0;
}

int GroupingModel::columnCount(const QModelIndex&) const
{
    return source_ ? source_->columnCount() : 0;
}

bool GroupingModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant GroupingModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !source_)
        return QVariant();
    const RowKind kind = rowKind(index);
    if (role == RowKindRole)
        return int(kind);
    if (kind == RowKind::Data) {
        const QModelIndex s = mapToSource(index);
        if (role == SourceRowRole)
            return s.isValid() ? s.row() : -1;
        return s.isValid() ? source_->data(s, role) : QVariant();
    }
    if (role == SourceRowRole)
        return -1;
    const int pos = groupFooters_ ? index.row() / 2 : index.row();
    if (pos >= groupCount())
        return QVariant();
    const Group& g = groups_[size_t(order_[size_t(pos)])];
    const int column = index.column();
    // Group rows and footers both give the raw sum of any slot column in this role, whatever the
    // placement lists say.
    if (role == SumRole) {
        const int s = slotOf(column);
        if (s < 0)
            return QVariant();
        if (g.dirty)
            recomputeGroup(g);
        return g.sums[size_t(s)];
    }
    if (kind == RowKind::Group) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return groupRowLabel(g);
        return QVariant();
    }
    // group footer
    if (!groupFooterSums_.contains(column))
        return QVariant();
    switch (role) {
        case Qt::DisplayRole:
            return formatSum(column, groupSum(pos, column));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        default:
            return QVariant();
    }
}

bool GroupingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (readOnly_)
        return false;
    const QModelIndex s = mapToSource(index);
    return s.isValid() && source_->setData(s, value, role);
}

Qt::ItemFlags GroupingModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !source_)
        return Qt::NoItemFlags;
    // Only group rows hold rows: saying so of the others spares a view from asking each of them
    // for children, and from remembering each one as expanded when all groups are opened.
    switch (rowKind(index)) {
        case RowKind::Data: {
            const QModelIndex s = mapToSource(index);
            if (!s.isValid())
                return Qt::NoItemFlags;
            // Data rows are marked childless. Only group rows, below, leave that flag off, so
            // views ask only them for children.
            const Qt::ItemFlags f = source_->flags(s) | Qt::ItemNeverHasChildren;
            return readOnly_ ? f & ~Qt::ItemIsEditable : f;
        }
        case RowKind::Group:
            // Group rows can be selected but not edited.
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        case RowKind::GroupFooter:
            return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    }
    return Qt::NoItemFlags;
}

QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // Set captions take precedence over the source's captions, for horizontal display text
        // only.
        auto it = captions_.constFind(section);
        if (it != captions_.constEnd())
            return *it;
    }
    if (orientation == Qt::Vertical && !grouped() && sorted())
        section = section >= 0 && section < int(flatRows_.size()) ? flatRows_[size_t(section)] : -1;
    return source_ ? source_->headerData(section, orientation, role) : QVariant();
}

bool GroupingModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    // An invalid value removes the caption override, and the source's caption shows again.
    if (value.isValid())
        captions_.insert(section, value);
    else
        captions_.remove(section);
    emit headerDataChanged(orientation, section, section);
    return true;
}

QModelIndex GroupingModel::buddy(const QModelIndex& index) const
{
    // Each index is its own buddy. Group rows and footers have no source index a buddy could be
    // taken from.
    return index;
}

bool GroupingModel::submit()
{
    return source_ ? source_->submit() : true;
}

void GroupingModel::revert()
{
    if (source_)
        source_->revert();
}
