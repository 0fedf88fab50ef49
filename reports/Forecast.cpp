/*
 * Computes a cash forecast over a horizon of days. fromRows gathers the accounts, their balances
 * as of today, the entries, the standard entries and the replication marks into a ForecastInput,
 * and compute runs one Computation over it. run names the accounts and takes each entry, moving
 * due dates to the next business day and pooling overdue ones per account. It then adds the
 * input's precomputed sums, places the overdue totals on today, projects the standard entries
 * month by month, builds each account's running balance per day, and writes the table, headline
 * and notes. Amounts are qint64 cents, and any overflow replaces the whole result with an error.
 * The account filter changes only what is shown; every account is still computed.
 */
#include "reports/Forecast.h"

#include "base/BusinessDays.h"
#include "base/Format.h"
#include "ledger/ReplicationMark.h"
#include "ledger/SelectedMonth.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace {

using Kind = ForecastEvent::Kind;

const QString kTooLarge = QStringLiteral("Os valores são grandes demais para calcular a previsão.");

// __builtin_add_overflow, from GCC and Clang, stores the wrapped sum and returns true on overflow.
// The negation makes true mean that the sum fit; on false, the caller sets overflow_, and the
// wrapped value is thrown away with the result.
bool addChecked(qint64& sum, qint64 value)
{
    return !__builtin_add_overflow(sum, value, &sum);
}

QString shortDate(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM"));
}

// What the forecast gathers per account while it goes through the rows.
struct Tally {
    qint64 overduePay = 0, overdueReceive = 0;
    int overduePayCount = 0, overdueReceiveCount = 0;
    QDate oldestPay, oldestReceive;
    std::vector<int> payEntries, receiveEntries;
    // The open parts due after the horizon; like undated, settledLater and dueEvents, it only
    // feeds the notes.
    int beyond = 0;
    int undated = 0;
    int openParts = 0;  // remaining parts of open entries, wherever they fall
    int settledLater = 0;
    int dueEvents = 0;
};

// Keeps the earliest valid date; an invalid date never replaces the kept one.
void oldest(QDate& kept, const QDate& d)
{
    if (d.isValid() && (!kept.isValid() || d < kept))
        kept = d;
}

class Computation {
public:
    Computation(const ForecastInput& in, const ForecastOptions& o) : in_(in), o_(o)
    {
        // A horizon of 0 or less becomes 1, and last_ is today plus the horizon, so every daily
        // array holds horizon + 1 days with today at index 0.
        horizon_ = std::clamp(o.horizon, 1, Forecast::kLongestHorizon);
        today_ = in.today;
        last_ = today_.addDays(horizon_);
    }

    ForecastResult run();

private:
    QDate businessDay(const QDate& d)
    {
        // The cache is keyed by Julian day, so nextBusinessDay runs only once for each distinct
        // date.
        auto [it, added] = moved_.try_emplace(d.toJulianDay());
        if (added)
            it->second = BusinessDays::nextBusinessDay(d);
        return it->second;
    }
    QString description(int counterparty, const QString& history) const
    {
        const QString name = in_.counterparties.value(counterparty).trimmed();
        const QString text = history.trimmed();
        if (name.isEmpty())
            return text;
        // Gives "name — history", or whichever of the two is not empty.
        return text.isEmpty() ? name : name + QStringLiteral(" — ") + text;
    }
    ForecastAccount& account(int code)
    {
        // An account known only from balances, events or the chosen filter is marked deleted and
        // named "Conta N (apagada)". run() enters the real accounts first, so they are found here
        // and are not marked deleted.
        auto [it, added] = accounts_.try_emplace(code);
        if (added) {
            it->second.code = code;
            it->second.deleted = true;
            it->second.name = Forecast::deletedAccountName(code);
        }
        return it->second;
    }
    // Without a chosen account, every account is shown.
    bool shown(int code) const { return !o_.account || *o_.account == code; }
    void event(ForecastEvent e)
    {
        // Registering the account guarantees that buildLines has a daily array for the event's
        // account.
        account(e.account);
        events_.push_back(std::move(e));
    }

    void takeEntry(const EntryRow& e);
    void takeSums();
    void projectStandardEntries();
    void placeOverdue();
    void buildLines(ForecastResult& r);
    void writeHeadline(ForecastResult& r);
    void writeNotes(ForecastResult& r);

    const ForecastInput& in_;
    const ForecastOptions& o_;
    int horizon_ = 0;
    QDate today_, last_;
    bool overflow_ = false;
    std::map<int, ForecastAccount> accounts_;
    std::map<int, Tally> tally_;
    std::vector<ForecastEvent> events_;
    std::unordered_map<qint64, QDate> moved_;
    // Notes of the standard entries, in the order found.
    QStringList standardNotes_;
    int standardWithoutAmount_ = 0;
};

void Computation::takeEntry(const EntryRow& e)
{
    // A single row too large to hold fails the whole forecast.
    if (e.tooLarge) {
        overflow_ = true;
        return;
    }
    const EntryParts parts = AccountBalance::parts(e);
    Tally& t = tally_[e.account];
    // A row of the table for this entry; only the rows shown are described.
    const auto place = [&](Kind kind, const QDate& day, qint64 amount) {
        ForecastEvent ev;
        ev.kind = kind;
        ev.date = day;
        ev.account = e.account;
        ev.amount = amount;
        if (shown(e.account))
            ev.description = description(e.counterparty, e.history);
        ev.code = e.code;
        ev.dueDate = e.date;
        event(std::move(ev));
    };
    // A settled part whose payment date is after today and within the horizon becomes a row on
    // that date; any other settled part adds no row.
    if (parts.settled != 0) {
        const QDate paid = e.paymentDate();
        if (paid.isValid() && paid > today_ && paid <= last_) {
            place(Kind::Settled, paid, parts.settled);
            ++t.settledLater;
        }
    }
    // An entry with nothing open ends here, after its settled part has been handled.
    if (parts.toPay == 0 && parts.toReceive == 0)
        return;
    // One entry can count as two open parts, one to pay and one to receive.
    t.openParts += (parts.toPay > 0) + (parts.toReceive > 0);
    if (!e.date.isValid()) {
        ++t.undated;
        return;
    }
    // Due dates are compared after moving to the next business day. For example, a bill due on
    // Saturday, looked at on Monday, moves to Monday when Monday is a business day: it is not
    // overdue, and it becomes a row on today.
    const QDate due = businessDay(e.date);
    // Overdue parts are not placed one by one; placeOverdue puts each account's total on today as
    // a single row.
    if (due < today_) {
        if (parts.toPay > 0) {
            if (!addChecked(t.overduePay, parts.toPay))
                overflow_ = true;
            ++t.overduePayCount;
            // The oldest date kept is the entry's own due date, not the moved one.
            oldest(t.oldestPay, e.date);
            t.payEntries.push_back(e.code);
        }
        if (parts.toReceive > 0) {
            if (!addChecked(t.overdueReceive, parts.toReceive))
                overflow_ = true;
            ++t.overdueReceiveCount;
            oldest(t.oldestReceive, e.date);
            t.receiveEntries.push_back(e.code);
        }
        return;
    }
    // Parts due after the horizon add nothing to the balance; they are only counted for the note.
    if (due > last_) {
        ++t.beyond;
        return;
    }
    // Paying is negative and receiving positive; an entry with both parts gives two rows on the
    // same day.
    for (const qint64 amount : {-parts.toPay, parts.toReceive}) {
        if (amount == 0)
            continue;
        place(Kind::Due, due, amount);
        ++t.dueEvents;
    }
}

void Computation::takeSums()
{
    // The input's sums are already aggregated per account. They add to the totals and counts, but
    // bring no entry codes or oldest dates to the overdue rows.
    for (const auto& [code, s] : in_.sums) {
        Tally& t = tally_[code];
        account(code);
        // Both additions must succeed; when either overflows, the forecast fails.
        if (!addChecked(t.overduePay, s.overduePay) ||
            !addChecked(t.overdueReceive, s.overdueReceive))
            overflow_ = true;
        t.overduePayCount += s.overduePayCount;
        t.overdueReceiveCount += s.overdueReceiveCount;
        t.beyond += s.beyond;
        t.undated += s.undated;
        // Every summed part is open, so all four counts go into openParts.
        t.openParts += s.overduePayCount + s.overdueReceiveCount + s.beyond + s.undated;
    }
}

void Computation::placeOverdue()
{
    // With this option off, overdue amounts are not placed at all, and they stay out of every
    // daily balance.
    if (!o_.includeOverdue)
        return;
    const auto place = [&](int code, Kind kind, qint64 amount, int count, const QDate& oldest,
                           std::vector<int>& entries, const char* text) {
        // No row is made for a zero count; the amount to pay arrives already negated.
        if (count == 0)
            return;
        ForecastEvent ev;
        ev.kind = kind;
        // Overdue totals are placed on today, so they weigh on today's balance and on every day
        // after it.
        ev.date = today_;
        ev.account = code;
        ev.amount = amount;
        ev.count = count;
        ev.description = QString::fromUtf8(text).arg(count);
        ev.dueDate = oldest;
        // The codes are sorted, so the row lists its entries in ascending order whatever order the
        // rows came in.
        std::sort(entries.begin(), entries.end());
        ev.entries = entries;
        event(std::move(ev));
    };
    for (auto& [code, t] : tally_) {
        place(code, Kind::OverduePay, -t.overduePay, t.overduePayCount, t.oldestPay, t.payEntries,
              "Pagamentos vencidos em aberto (%1)");
        place(code, Kind::OverdueReceive, t.overdueReceive, t.overdueReceiveCount, t.oldestReceive,
              t.receiveEntries, "Recebimentos vencidos em aberto (%1)");
    }
}

void Computation::projectStandardEntries()
{
    if (!o_.includeStandard)
        return;
    // Entries "Novo Mês" produced, by month and (counterparty, type).
    std::map<std::tuple<int, int, int, QString>, int> marked;
    // Counts, per (year, month, counterparty, trimmed type), the entries that carry that month's
    // replication mark; each one counts as an already produced standard entry.
    for (const MarkRow& m : in_.marks)
        if (m.date.isValid() && ReplicationMark::carries(m.history, m.date.month(), m.date.year()))
            ++marked[{m.date.year(), m.date.month(), m.counterparty, m.type.trimmed()}];

    // Entries to come without their month's mark: one of them may be a produced entry whose mark
    // the user removed, and then it counts twice. Only the days after today, which the reads keep
    // whole, are looked at.
    // Only entries of a standard entry's counterparty matter.
    std::set<int> standardCounterparties;
    // Only counterparties that have a standard entry need to be checked for unmarked entries.
    for (const StandardEntryRow& s : in_.standardEntries)
        standardCounterparties.insert(s.counterparty);
    std::map<std::tuple<int, int, int, QString>, int> unmarked;
    // Entries after today within the horizon, belonging to a standard entry's counterparty, that
    // do not carry their month's mark. They only feed the double-count warning.
    for (const EntryRow& e : in_.entries)
        if (e.date > today_ && e.date <= last_ && standardCounterparties.count(e.counterparty) &&
            !ReplicationMark::carries(e.history, e.date.month(), e.date.year()))
            ++unmarked[{e.date.year(), e.date.month(), e.counterparty, e.type}];
    std::set<const StandardEntryRow*> warned;

    // The standard entries by (counterparty, type), lowest code first.
    std::vector<const StandardEntryRow*> rows;
    for (const StandardEntryRow& s : in_.standardEntries)
        rows.push_back(&s);
    // Sorting puts each (counterparty, type) group together with the lowest codes first, so the
    // first `produced` rows of a group are the ones treated as already produced.
    std::sort(rows.begin(), rows.end(), [](const StandardEntryRow* a, const StandardEntryRow* b) {
        return std::make_tuple(a->counterparty, a->type.trimmed(), a->code) <
               std::make_tuple(b->counterparty, b->type.trimmed(), b->code);
    });
    std::map<const StandardEntryRow*, int> next;  // the instalment counter as projected
    std::set<const StandardEntryRow*> unprojected;
    for (const StandardEntryRow* s : rows) {
        // The instalment counter starts at the stored current instalment and advances across the
        // projected months.
        next[s] = s->currentInstalment;
        const QString name = s->history.trimmed().isEmpty()
                                 ? in_.counterparties.value(s->counterparty).trimmed()
                                 : s->history.trimmed();
        // A standard entry with no amount is left out and counted for its note. A too-large entry
        // goes on to the month loop, where it sets overflow_.
        if (!s->amount && !s->tooLarge) {
            unprojected.insert(s);
            if (shown(s->account))
                ++standardWithoutAmount_;
        } else if (s->instalments && s->currentInstalment >= *s->instalments) {
            // When all instalments are complete, the entry is left out of the forecast with a
            // note.
            unprojected.insert(s);
            if (shown(s->account))
                standardNotes_ << QStringLiteral(
                                      "O lançamento padrão '%1' já completou %2 de %3 parcelas; a "
                                      "previsão não o inclui, mas o 'Novo Mês' continuará a "
                                      "gerá-lo até que seja apagado.")
                                      .arg(name)
                                      .arg(s->currentInstalment)
                                      .arg(*s->instalments);
        }
    }

    // The loop runs from the first day of the current month through the month that holds last_, so
    // days of this month before today are looked at too.
    const QDate firstMonth(today_.year(), today_.month(), 1);
    for (QDate month = firstMonth; month <= last_; month = month.addMonths(1)) {
        for (size_t i = 0; i < rows.size();) {
            // One (counterparty, type) group: as many count as produced as entries carry the mark,
            // the lowest codes first (a run that stopped produced the earlier ones).
            size_t end = i;
            // end stops at the first row of another counterparty or trimmed type.
            while (end < rows.size() && rows[end]->counterparty == rows[i]->counterparty &&
                   rows[end]->type.trimmed() == rows[i]->type.trimmed())
                ++end;
            const auto found = marked.find(
                {month.year(), month.month(), rows[i]->counterparty, rows[i]->type.trimmed()});
            // For example, with three standard entries for counterparty 5 and type P, and two
            // marked entries in March, the two lowest codes count as produced and only the third
            // is projected for March.
            size_t produced = found == marked.end() ? 0 : size_t(found->second);
            for (size_t k = i; k < end; ++k) {
                const StandardEntryRow* s = rows[k];
                // Rows counted as produced are skipped, and so are the unprojected ones; both
                // still take part in the position count k - i.
                if (k - i < produced || unprojected.count(s))
                    continue;
                if (s->tooLarge) {
                    overflow_ = true;
                    continue;
                }
                // A zero or negative amount is not projected.
                if (*s->amount <= 0)
                    continue;
                int instalment = 0;
                if (s->instalments) {
                    // With currentInstalment 4 of 6, March projects instalment 5, April projects
                    // 6, and May projects nothing.
                    if (next[s] >= *s->instalments)
                        continue;
                    instalment = ++next[s];
                }
                // The day of s->date is placed in this month, then moved to the next business day.
                QDate day =
                    businessDay(SelectedMonth(month.month(), month.year()).dayOf(s->date));
                if (day > last_)
                    continue;
                ForecastEvent ev;
                ev.kind = Kind::Standard;
                // A day before today, in the current month, means the entry should already have
                // been produced; it is placed on today and marked as not yet entered.
                if (day < today_) {
                    ev.kind = Kind::StandardLate;
                    day = today_;
                }
                ev.date = day;
                ev.account = s->account;
                // Type R is an inflow; every other type is an outflow.
                ev.amount = s->type.trimmed() == QLatin1String("R") ? *s->amount : -*s->amount;
                ev.code = s->code;
                ev.dueDate = SelectedMonth(month.month(), month.year()).dayOf(s->date);
                QString text = description(s->counterparty, s->history);
                if (instalment) {
                    ev.instalment = instalment;
                    ev.instalments = *s->instalments;
                    text += QStringLiteral(" Parc.: %1 de %2").arg(instalment).arg(*s->instalments);
                }
                ev.description =
                    (ev.kind == Kind::StandardLate ? QStringLiteral("(padrão ainda não lançado) ")
                                                   : QStringLiteral("(padrão) ")) +
                    text;
                // The warning is given once per standard entry, only for rows on time and shown,
                // and only when an unmarked entry of the same counterparty and type falls in that
                // month.
                if (ev.kind == Kind::Standard && shown(s->account) && !warned.count(s) &&
                    unmarked.count(
                        {month.year(), month.month(), s->counterparty, s->type.trimmed()})) {
                    warned.insert(s);
                    standardNotes_
                        << QStringLiteral(
                               "O lançamento padrão '%1' está previsto em %2, mas já há "
                               "um título de %3 nesse mês sem a marca '%4'; se o 'Novo "
                               "Mês' o gerou, a previsão o conta duas vezes.")
                               .arg(s->history.trimmed(), month.toString(QStringLiteral("MM/yyyy")),
                                    in_.counterparties.value(s->counterparty).trimmed(),
                                    ReplicationMark::text(month.month(), month.year()).trimmed());
                }
                event(std::move(ev));
            }
            i = end;
        }
    }
}

// Table order: by day; within a day outflows before inflows; then by account, kind and code.
bool tableOrder(const ForecastEvent& a, const ForecastEvent& b)
{
    const auto key = [](const ForecastEvent& e) {
        // false sorts before true, so outflows (negative amounts) come before inflows on the same
        // day.
        return std::make_tuple(e.date.toJulianDay(), e.amount >= 0, e.account, int(e.kind), e.code,
                               e.instalment);
    };
    const auto ka = key(a), kb = key(b);
    if (ka != kb)
        return ka < kb;
    // Description breaks the remaining ties, so the table order does not depend on the order the
    // events were found.
    return a.description < b.description;
}

void Computation::buildLines(ForecastResult& r)
{
    const size_t days = size_t(horizon_) + 1;
    // Each account's events by day, then the running balance.
    for (auto& [code, a] : accounts_) {
        const auto b = in_.balances.find(code);
        if (b != in_.balances.end())
            a.balance = b->second;
        if (a.balance.overflow)
            overflow_ = true;
        a.daily.assign(days, 0);
    }
    for (const ForecastEvent& e : events_) {
        // Every event falls between today and last_, because overdue and late rows are placed on
        // today, so the index lies within the horizon + 1 slots.
        qint64& slot = accounts_[e.account].daily[size_t(today_.daysTo(e.date))];
        if (!addChecked(slot, e.amount))
            overflow_ = true;
    }
    r.daily.assign(days, 0);
    for (auto& [code, a] : accounts_) {
        qint64 running = a.balance.cents;
        for (size_t i = 0; i < days; ++i) {
            if (!addChecked(running, a.daily[i]))
                overflow_ = true;
            a.daily[i] = running;
            // The daily slots now hold running balances. For example, a balance of 10000 cents and
            // -15000 placed on day 0 give -5000, so firstNegative is today.
            if (running < 0 && !a.firstNegative.isValid())
                a.firstNegative = r.day(int(i));
            // A positive limit is allowed below zero: with a limit of 50000 cents, a running
            // balance of -60000 sets firstBelowLimit.
            if (a.limit > 0 && running < -a.limit && !a.firstBelowLimit.isValid())
                a.firstBelowLimit = r.day(int(i));
        }
        if (!shown(code))
            continue;
        // Every account gets its running balance, but only the shown ones add up into the result's
        // opening and daily totals.
        if (!addChecked(r.opening, a.balance.cents))
            overflow_ = true;
        for (size_t i = 0; i < days; ++i)
            if (!addChecked(r.daily[i], a.daily[i]))
                overflow_ = true;
        // With one chosen account, the result carries that account's limit.
        if (o_.account)
            r.limit = a.limit;
    }

    ForecastEvent opening;
    opening.kind = Kind::Opening;
    opening.date = today_;
    opening.account = o_.account.value_or(0);
    opening.description = QStringLiteral("Saldo atual em ") + shortDate(today_);
    opening.balance = r.opening;
    r.events.push_back(opening);
    // The opening row stays first and outside the sort; its balance is the shown opening total.
    const size_t first = r.events.size();
    for (ForecastEvent& e : events_)
        if (shown(e.account))
            r.events.push_back(std::move(e));
    std::sort(r.events.begin() + long(first), r.events.end(), tableOrder);
    // The forecast on each day's last row.
    for (size_t i = 1; i < r.events.size(); ++i) {
        ForecastEvent& e = r.events[i];
        // The balance is written on the last row of each day, from the shown total for that day.
        if (i + 1 == r.events.size() || r.events[i + 1].date != e.date)
            e.balance = r.daily[size_t(today_.daysTo(e.date))];
    }
    for (auto& [code, a] : accounts_)
        r.accounts.push_back(a);
}

void Computation::writeHeadline(ForecastResult& r)
{
    const QString shownName = o_.account ? accounts_.at(*o_.account).name : QStringLiteral("Todas");
    // A strict < keeps the earliest day when the lowest balance repeats.
    size_t lowest = 0;
    for (size_t i = 1; i < r.daily.size(); ++i)
        if (r.daily[i] < r.daily[lowest])
            lowest = i;
    QStringList lines;
    // A lowest balance of exactly zero counts as staying positive.
    if (r.daily[lowest] < 0)
        lines << QStringLiteral("Menor saldo previsto: %1 em %2 (%3)")
                     .arg(Forecast::currency(r.daily[lowest]), Format::date(r.day(int(lowest))),
                          shownName);
    else
        lines
            << QStringLiteral("O saldo previsto fica positivo nos próximos %1 dias.").arg(horizon_);
    if (o_.account) {
        // The chosen account exists, because run() created it through account().
        const ForecastAccount& a = accounts_.at(*o_.account);
        if (a.firstBelowLimit.isValid())
            lines << QStringLiteral("O saldo previsto passa do limite da conta %1 (%2) em %3.")
                         .arg(a.name, Forecast::currency(a.limit), Format::date(a.firstBelowLimit));
    } else {
        std::vector<const ForecastAccount*> negative;
        for (const auto& [code, a] : accounts_)
            if (a.firstNegative.isValid())
                negative.push_back(&a);
        // Accounts are ordered by the date they turn negative; ties keep the map's code order.
        std::stable_sort(negative.begin(), negative.end(),
                         [](const ForecastAccount* a, const ForecastAccount* b) {
                             return a->firstNegative < b->firstNegative;
                         });
        QStringList names;
        for (const ForecastAccount* a : negative)
            names << QStringLiteral("%1 (%2)").arg(a->name, shortDate(a->firstNegative));
        if (!names.isEmpty())
            lines << QStringLiteral("Contas que ficam negativas: ") +
                         names.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    r.headline = lines.join(QLatin1Char('\n'));
}

void Computation::writeNotes(ForecastResult& r)
{
    QStringList& notes = r.notes;
    int open = 0, onCashBox = 0, beyond = 0, undated = 0, settledLater = 0, dueEvents = 0;
    for (const auto& [code, t] : tally_) {
        // open counts the open parts of every account, shown or not, so the cash box share is
        // measured over everything.
        open += t.openParts;
        // Account 1 is treated as the cash box, falling back to the name "CAIXA - DINHEIRO" when
        // it has no row.
        if (code == 1)
            onCashBox = t.openParts;
        if (!shown(code))
            continue;
        beyond += t.beyond;
        undated += t.undated;
        settledLater += t.settledLater;
        dueEvents += t.dueEvents;
    }
    // The share is compared in integers: 30 of 40 open parts gives 3000 against kCashBoxShareNote
    // × 40, and the note shows 75%.
    if (open > 0 && onCashBox * 100 >= Forecast::kCashBoxShareNote * open) {
        const auto cash = accounts_.find(1);
        notes << QStringLiteral(
                     "%1% dos títulos em aberto estão na conta %2 (padrão de lançamento); a "
                     "previsão por conta pode enganar.")
                     .arg(onCashBox * 100 / open)
                     .arg(cash == accounts_.end() ? QStringLiteral("CAIXA - DINHEIRO")
                                                  : cash->second.name);
    }
    if (dueEvents > 0)
        notes << QStringLiteral(
            "Datas de vencimento (dia útil seguinte quando caem em fim de semana ou feriado); o "
            "pagamento real pode ser em outro dia.");
    if (beyond > 0) {
        const QString text =
            beyond == 1
                ? QStringLiteral("1 título vence depois de %1 dias").arg(horizon_)
                : QStringLiteral("%1 títulos vencem depois de %2 dias").arg(beyond).arg(horizon_);
        // The hint to raise the horizon is given only while a longer horizon is still possible.
        notes << text + (horizon_ < Forecast::kLongestHorizon
                             ? (beyond == 1 ? QStringLiteral("; aumente o horizonte para vê-lo.")
                                            : QStringLiteral("; aumente o horizonte para vê-los."))
                             : QStringLiteral("."));
    }
    if (settledLater > 0)
        notes << (settledLater == 1
                      ? QStringLiteral(
                            "1 lançamento já efetivado tem data futura; a previsão o conta nessa "
                            "data.")
                      : QStringLiteral(
                            "%1 lançamentos já efetivados têm data futura; a previsão os conta "
                            "nessa data.")
                            .arg(settledLater));
    for (const auto& [code, a] : accounts_) {
        if (!shown(code))
            continue;
        // Notes that concern a single account are written only for the shown accounts.
        if (a.balance.withoutOpening)
            notes << QStringLiteral(
                         "A conta '%1' não tem saldo inicial; a previsão começa do zero. Informe o "
                         "'Saldo Inicial' na página Banco.")
                         .arg(a.name);
        if (a.balance.beforeOpening > 0) {
            const auto row = std::find_if(in_.accounts.begin(), in_.accounts.end(),
                                          [&](const AccountRow& x) { return x.code == code; });
            // The opening date is left empty when the account has no row.
            const QString opened =
                row == in_.accounts.end() ? QString() : Format::date(row->openedOn);
            const QString which =
                o_.account ? QStringLiteral("da conta") : QStringLiteral("da conta ") + a.name;
            notes << (a.balance.beforeOpening == 1
                          ? QStringLiteral("1 lançamento anterior à abertura %1 (%2) não entra no "
                                           "saldo.")
                                .arg(which, opened)
                          : QStringLiteral("%1 lançamentos anteriores à abertura %2 (%3) não "
                                           "entram no saldo.")
                                .arg(a.balance.beforeOpening)
                                .arg(which, opened));
        }
    }
    int settledWithoutDate = 0;
    for (const auto& [code, a] : accounts_)
        if (shown(code))
            settledWithoutDate += a.balance.settledWithoutDate;
    if (undated > 0)
        notes << (undated == 1
                      ? QStringLiteral("1 título em aberto sem data não entra na previsão.")
                      : QStringLiteral("%1 títulos em aberto sem data não entram na previsão.")
                            .arg(undated));
    if (settledWithoutDate > 0)
        notes << (settledWithoutDate == 1
                      ? QStringLiteral("1 lançamento efetivado sem data não entra no saldo.")
                      : QStringLiteral("%1 lançamentos efetivados sem data não entram no saldo.")
                            .arg(settledWithoutDate));
    if (standardWithoutAmount_ > 0)
        notes << (standardWithoutAmount_ == 1
                      ? QStringLiteral("1 lançamento padrão sem valor não entra na previsão.")
                      : QStringLiteral("%1 lançamentos padrão sem valor não entram na previsão.")
                            .arg(standardWithoutAmount_));
    notes << standardNotes_;
}

ForecastResult Computation::run()
{
    ForecastResult r;
    r.today = today_;
    r.horizon = horizon_;
    for (const AccountRow& a : in_.accounts) {
        ForecastAccount& f = accounts_[a.code];
        f.code = a.code;
        f.name = a.name.trimmed();
        f.limit = a.limit;
    }
    for (const auto& [code, b] : in_.balances)
        account(code);
    if (o_.account)
        account(*o_.account);
    for (const EntryRow& e : in_.entries)
        takeEntry(e);
    takeSums();
    placeOverdue();
    projectStandardEntries();
    buildLines(r);
    // An overflow anywhere up to here discards every line built; the failed result carries only
    // today, the horizon and the message.
    if (overflow_) {
        ForecastResult failed;
        failed.today = today_;
        failed.horizon = horizon_;
        failed.error = kTooLarge;
        return failed;
    }
    writeHeadline(r);
    writeNotes(r);
    const bool anyBalance = std::any_of(
        r.accounts.begin(), r.accounts.end(),
        [&](const ForecastAccount& a) { return shown(a.code) && a.balance.cents != 0; });
    // The only row is the opening one, and no shown account has a balance, so the headline says
    // there is nothing to forecast.
    if (r.events.size() == 1 && !anyBalance) {
        r.nothing = true;
        r.headline =
            QStringLiteral("Nada a prever: não há títulos em aberto nem saldo nas contas.");
    }
    return r;
}

}  // namespace

ForecastResult Forecast::compute(const ForecastInput& input, const ForecastOptions& options)
{
    return Computation(input, options).run();
}

ForecastInput Forecast::fromRows(const std::vector<AccountRow>& accounts,
                                 const std::vector<EntryRow>& entries,
                                 const std::vector<StandardEntryRow>& standardEntries,
                                 const QHash<int, QString>& counterparties, const QDate& today)
{
    ForecastInput in;
    in.today = today;
    in.accounts = accounts;
    // Balances are computed as of today, from every entry given.
    in.balances = AccountBalance::computeAll(accounts, entries, today);
    in.entries = entries;
    in.standardEntries = standardEntries;
    in.counterparties = counterparties;
    const QDate first(today.year(), today.month(), 1);
    const QDate last = today.addDays(kLongestHorizon);
    // Marks are collected from the first day of this month to the longest horizon, so any horizon
    // is covered. Containing " Ref " only makes an entry a candidate; projectStandardEntries
    // checks that the mark carries the right month.
    for (const EntryRow& e : entries)
        if (e.date >= first && e.date <= last && e.history.contains(QLatin1String(" Ref ")))
            in.marks.push_back({e.counterparty, e.type, e.date, e.history});
    return in;
}

QString Forecast::negativeWarning(const ForecastResult& result)
{
    // Searches every account in the result, shown or not; on a tie, the first in account order is
    // kept.
    const ForecastAccount* first = nullptr;
    for (const ForecastAccount& a : result.accounts)
        if (a.firstNegative.isValid() && (!first || a.firstNegative < first->firstNegative))
            first = &a;
    if (!first)
        return QString();
    // The day index also reads that account's running balance: 0 gives "hoje", 1 gives "em 1 dia",
    // 5 gives "em 5 dias".
    const qint64 days = result.today.daysTo(first->firstNegative);
    const QString when = days == 0   ? QStringLiteral("hoje")
                         : days == 1 ? QStringLiteral("em 1 dia")
                                     : QStringLiteral("em %1 dias").arg(days);
    return QStringLiteral("Saldo previsto negativo %1 (%2, %3)")
        .arg(when, first->name, currency(first->daily.at(size_t(days))));
}

bool Forecast::overdue(const EntryRow& e, const QDate& today)
{
    const EntryParts parts = AccountBalance::parts(e);
    // The same rule takeEntry uses: overdue only when the next business day after the due date is
    // before today.
    return (parts.toPay > 0 || parts.toReceive > 0) && e.date.isValid() &&
           BusinessDays::nextBusinessDay(e.date) < today;
}

QString Forecast::deletedAccountName(int code)
{
    return QStringLiteral("Conta %1 (apagada)").arg(code);
}

QString Forecast::currency(qint64 cents)
{
    // Cents become currency units: -12345 is formatted as -123.45.
    return Format::currency(double(cents) / 100);
}
