/*
 * Shows a ForecastResult as a flat table whose rows live in lines_. Each line either points at an
 * event by its index or, with event −1, is an entry listed under an expanded overdue row.
 * setResult rebuilds lines_ with one line per event and nothing expanded. expand inserts listed
 * lines right after their overdue row, and collapse removes the run of event −1 lines that follows
 * it, so listed lines always sit together beneath their row. data reads dates, texts, accounts and
 * amounts from the line, and consults the event only for the opening kind and the balance.
 */
#include "reports/ForecastEventsModel.h"

#include "base/Format.h"
#include "grid/ItemRoles.h"

namespace {

using Kind = ForecastEvent::Kind;

// Only the two overdue kinds can be expanded, since only they stand for several entries.
bool isOverdue(const ForecastEvent& e)
{
    return e.kind == Kind::OverduePay || e.kind == Kind::OverdueReceive;
}

}  // namespace

ForecastEventsModel::ForecastEventsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void ForecastEventsModel::setResult(const ForecastResult& result)
{
    // The reset spans both the copy and the rebuild, so views never see result_ and lines_ out of
    // step; every line starts with expanded false, which drops all earlier expansions.
    beginResetModel();
    result_ = result;
    lines_.clear();
    lines_.reserve(result_.events.size());
    for (size_t i = 0; i < result_.events.size(); ++i) {
        const ForecastEvent& e = result_.events[i];
        // Copying date, description, account and amount into the line lets listed entries fill the
        // same columns as events.
        lines_.push_back({int(i), e.date, e.description, e.account, e.amount, false});
    }
    endResetModel();
}

const ForecastEvent* ForecastEventsModel::eventAt(int row) const
{
    // Listed entries (event −1) and rows out of range both give null.
    if (row < 0 || row >= int(lines_.size()) || lines_[size_t(row)].event < 0)
        return nullptr;
    return &result_.events[size_t(lines_[size_t(row)].event)];
}

bool ForecastEventsModel::expandable(int row) const
{
    const ForecastEvent* e = eventAt(row);
    return e && isOverdue(*e);
}

bool ForecastEventsModel::expanded(int row) const
{
    return expandable(row) && lines_[size_t(row)].expanded;
}

void ForecastEventsModel::expand(int row, const std::vector<EntryRow>& entries,
                                 const QHash<int, QString>& names)
{
    // Without this check, expanding twice would insert the entries a second time.
    if (!expandable(row) || expanded(row))
        return;
    const ForecastEvent& e = *eventAt(row);
    std::vector<Line> listed;
    for (const EntryRow& entry : entries) {
        // The amount is the part the row sums: for a pay row the pay part negated, so it lands in
        // Saída (toPay 5000 gives −5000); for a receive row the receive part. Entries of another
        // account, or with nothing in that part, are skipped.
        const EntryParts p = AccountBalance::parts(entry);
        const qint64 amount = e.kind == Kind::OverduePay ? -p.toPay : p.toReceive;
        if (entry.account != e.account || amount == 0)
            continue;
        const QString name = names.value(entry.counterparty).trimmed();
        QString text = entry.history.trimmed();
        if (!name.isEmpty())
            text = text.isEmpty() ? name : name + QStringLiteral(" — ") + text;
        listed.push_back({-1, entry.date, text, entry.account, amount, false});
    }
    // The row is marked expanded and repainted even when nothing is listed, so its tooltip changes
    // and collapse still applies.
    lines_[size_t(row)].expanded = true;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    if (listed.empty())
        return;
    // The entries go right after the row, in the order of `entries`.
    beginInsertRows(QModelIndex(), row + 1, row + int(listed.size()));
    lines_.insert(lines_.begin() + row + 1, listed.begin(), listed.end());
    endInsertRows();
}

void ForecastEventsModel::collapse(int row)
{
    if (!expanded(row))
        return;
    int end = row + 1;
    while (end < int(lines_.size()) && lines_[size_t(end)].event < 0)
        ++end;
    lines_[size_t(row)].expanded = false;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    if (end == row + 1)
        return;
    beginRemoveRows(QModelIndex(), row + 1, end - 1);
    lines_.erase(lines_.begin() + row + 1, lines_.begin() + end);
    endRemoveRows();
}

int ForecastEventsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

int ForecastEventsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ForecastEventsModel::accountName(int code) const
{
    for (const ForecastAccount& a : result_.accounts)
        if (a.code == code)
            return a.name;
    // An account missing from the result shows "Todas" for code 0, and the deleted account's name
    // for any other code.
    return code == 0 ? QStringLiteral("Todas") : Forecast::deletedAccountName(code);
}

QVariant ForecastEventsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(lines_.size()))
        return QVariant();
    const Line& line = lines_[size_t(index.row())];
    const ForecastEvent* event = eventAt(index.row());
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column >= In ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                            : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::ToolTipRole)
        return !expandable(index.row()) ? QVariant()
               : line.expanded
                   ? QStringLiteral("Clique duas vezes para recolher os títulos desta linha.")
                   : QStringLiteral("Clique duas vezes para ver os títulos desta linha.");
    // Only these two roles carry values: UserRole the raw date, code or cents, and DisplayRole
    // formatted text.
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return QVariant();
    const bool raw = role == Qt::UserRole;
    switch (column) {
        case Date:
            // An entry listed under an overdue row shows its own due date.
            return raw ? QVariant(line.date) : QVariant(Format::date(line.date));
        case Description:
            // Listed entries are indented by four spaces under their overdue row.
            return event ? line.description : QStringLiteral("    ") + line.description;
        case Account:
            return raw ? QVariant(line.account) : QVariant(accountName(line.account));
        case In:
        case Out: {
            const bool in = column == In;
            // The opening event shows only its balance, not an amount.
            if (event && event->kind == Kind::Opening)
                return QVariant();
            // A positive amount shows in Entrada and a negative one in Saída as its absolute
            // value; zero shows in neither. For example, −1250 appears under Saída as 1250.
            if ((in && line.amount <= 0) || (!in && line.amount >= 0))
                return QVariant();
            const qint64 amount = in ? line.amount : -line.amount;
            return raw ? QVariant(amount) : QVariant(Forecast::currency(amount));
        }
        case Balance:
            // Listed entries and events without a balance leave this column empty.
            if (!event || !event->balance)
                return QVariant();
            return raw ? QVariant(*event->balance) : QVariant(Forecast::currency(*event->balance));
        default:
            return QVariant();
    }
}

QVariant ForecastEventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == ItemRole::FieldName)
        return fieldName(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions follow the order of the Column enum.
    static const char* const captions[] = {"Data",    "Descrição", "Conta",
                                           "Entrada", "Saída",     "Saldo previsto"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section])
                                                 : QVariant();
}

QString ForecastEventsModel::fieldName(int column)
{
    // The names follow the order of the Column enum.
    static const char* const names[] = {"date", "description", "account", "in", "out", "balance"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(names[column]) : QString();
}
