/*
 * Turns a ReminderRead into the table rows of the bills list. setRead filters the entries, pairs
 * each with its LEMBRETE row, marks the quiet ones and sorts them into all_. rebuild then points
 * shown_ at the lines to show, and every row accessor indexes shown_. Because shown_ holds
 * pointers into all_, any change to all_ needs a rebuild before rows are read.
 */
#include "reminders/ReminderListModel.h"

#include "base/BusinessDays.h"
#include "base/Format.h"
#include "grid/ItemRoles.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {
// Both tables are indexed by Column, so their order must follow the enum.
const char* const kFields[] = {"VENCIMENTO", "FORNECEDOR", "HISTORICO", "ABERTO", "SITUACAO"};
const char* const kCaptions[] = {"Vencimento", "Fornecedor/Cliente", "Histórico", "Valor em aberto",
                                 "Situação"};
}  // namespace

ReminderListModel::ReminderListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void ReminderListModel::setRead(const ReminderRead& read, const QDate& today)
{
    beginResetModel();
    today_ = today;
    all_.clear();
    // Points into read.snoozes and is used only within this call; if one entry has two rows, the
    // later insert wins.
    QHash<int, const ReminderSnooze*> snoozes;
    for (const ReminderSnooze& z : read.snoozes)
        snoozes.insert(z.entry, &z);
    for (const ReminderEntry& e : read.entries) {
        const qint64 open = e.remainingCents();
        // Skipped: settled entries (flag 'S'), entries without a valid due date and those with
        // nothing left open.
        if (e.flag == QLatin1String("S") || !e.due.isValid() || open <= 0)
            continue;
        // An amount to receive is a reminder only once it is overdue.
        if (e.receivable && BusinessDays::nextBusinessDay(e.due) >= today)
            continue;
        Line line;
        line.entry = e;
        // The amount seen is compared in rounded cents: 10.05 seen gives 1005, which equals an
        // open 1005.
        const ReminderSnooze* z = snoozes.value(e.code);
        // A row seen with another due date or amount no longer holds: the bill is reminded again.
        if (z && z->dueSeen == e.due && std::llround(z->remainingSeen * 100) == open &&
            (z->silenced || (z->until.isValid() && z->until > today))) {
            line.snooze = *z;
            line.quiet = true;
        }
        // z is passed whether or not it still holds.
        line.situation = ReminderPlanner::situation(e, z, today);
        all_.push_back(line);
    }
    // The entry code breaks ties, so the order is the same from one read to the next.
    std::stable_sort(all_.begin(), all_.end(), [](const Line& a, const Line& b) {
        if (a.entry.due != b.entry.due)
            return a.entry.due < b.entry.due;
        return a.entry.code < b.entry.code;
    });
    rebuild();
    endResetModel();
}

void ReminderListModel::setShowQuiet(bool on)
{
    if (showQuiet_ == on)
        return;
    // A full reset, because shown_ is rebuilt and row numbers shift.
    beginResetModel();
    showQuiet_ = on;
    rebuild();
    endResetModel();
}

void ReminderListModel::rebuild()
{
    // The pointers stay valid until setRead clears all_, and setRead rebuilds right after.
    shown_.clear();
    for (const Line& line : all_)
        if (showQuiet_ || !line.quiet)
            shown_.push_back(&line);
}

const ReminderEntry& ReminderListModel::entryAt(int row) const
{
    // at() throws on a row out of range.
    return shown_.at(size_t(row))->entry;
}

ReminderItem ReminderListModel::itemAt(int row) const
{
    const ReminderEntry& e = entryAt(row);
    ReminderItem item;
    item.code = e.code;
    item.due = e.due;
    item.payableOn = BusinessDays::nextBusinessDay(e.due);
    item.receivable = e.receivable;
    item.remainingCents = e.remainingCents();
    item.name = e.counterparty;
    return item;
}

int ReminderListModel::rowOf(int entry) const
{
    // A linear search over the shown rows only, so a hidden quiet entry gives -1.
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i]->entry.code == entry)
            return int(i);
    return -1;
}

bool ReminderListModel::isQuiet(int row) const
{
    return row >= 0 && row < rowCount() && shown_[size_t(row)]->quiet;
}

bool ReminderListModel::isSilenced(int row) const
{
    // snooze is set whenever quiet is, so the dereference holds for any quiet row.
    return isQuiet(row) && shown_[size_t(row)]->snooze->silenced;
}

int ReminderListModel::hiddenCount() const
{
    // shown_ is drawn from all_, so the difference is never negative.
    return int(all_.size() - shown_.size());
}

int ReminderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

int ReminderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReminderListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Line& line = *shown_[size_t(index.row())];
    const ReminderEntry& e = line.entry;
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == Open ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return QVariant();
    // UserRole gives the raw value: the QDate, or the open cents as an integer. The text columns
    // give the same value either way.
    const bool raw = role == Qt::UserRole;
    switch (index.column()) {
        case Due:
            return raw ? QVariant(e.due) : QVariant(Format::date(e.due));
        case Name:
            return e.counterparty;
        case History:
            return e.history;
        case Open: {
            const qint64 open = e.remainingCents();
            if (raw)
                return open;
            const QString amount = Format::currency(double(open) / 100);
            // Receivables are marked in the text, and the amount itself stays positive.
            return e.receivable ? QStringLiteral("a receber ") + amount : amount;
        }
        case Situation:
            return line.situation;
        default:
            return QVariant();
    }
}

QVariant ReminderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kCaptions[section]);
    // Lets the program's grid find each column by its field name.
    if (role == ItemRole::FieldName)
        return QString::fromLatin1(kFields[section]);
    return QVariant();
}
