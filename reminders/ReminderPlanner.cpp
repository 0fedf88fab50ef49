/*
 * Turns what one check read, the settings and the current time into a ReminderPlan. plan() drops
 * settled, empty and snoozed entries, and it marks stale snoozes for deletion. It ranks the rest
 * with classify(), sorts them and sums them twice into Tally values: once over everything for the
 * tray, tooltip, menu and banner, and once over what the notification tells of. It then decides
 * whether the daily round is owed and writes its Portuguese summary and body. The functions keep
 * no state between calls; situation() and weekday() also serve the list of bills to pay.
 */
#include "reminders/ReminderPlanner.h"

#include "base/BusinessDays.h"
#include "base/Format.h"

#include <QHash>

#include <algorithm>
#include <cmath>

// Each amount is rounded to cents before subtracting, so float residue cannot leave a stray cent:
// amount 150.10 and settled 50.05 give 15010 − 5005 = 10005.
qint64 ReminderEntry::remainingCents() const
{
    return std::llround(amount * 100) - std::llround(settled * 100);
}

namespace {

// The body lists at most this many entries; the rest are folded into one "e mais N…" line.
const int kBodyLines = 5;
const QString kDash = QStringLiteral(" — ");

qint64 cents(double amount)
{
    return std::llround(amount * 100);
}

QString money(qint64 c)
{
    return Format::currency(double(c) / 100);
}

// "03/12"; a date of another year more than a month away from today carries its year
// ("08/02/2021"): a bill forgotten for years must not read as one of this year.
QString dayMonth(const QDate& d, const QDate& today = QDate())
{
    // Without a `today` nothing is ever far. A date 26 days back across a new year reads "dd/MM",
    // while one 40 days back in another year reads "dd/MM/yyyy".
    const bool far = today.isValid() && d.year() != today.year() && qAbs(d.daysTo(today)) > 31;
    return d.toString(far ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM"));
}

QString weekdayDate(const QDate& d)
{
    // No `today` is passed, so weekday dates always use the short "dd/MM" form.
    return ReminderPlanner::weekday(d) + QLatin1Char(' ') + dayMonth(d);
}

// "1 conta" / "3 contas".
QString contas(int n)
{
    return n == 1 ? QStringLiteral("1 conta") : QStringLiteral("%1 contas").arg(n);
}

QString plural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

// Only entry names go through here, and only when the notification server accepts body markup.
QString escaped(QString text, bool markup)
{
    if (!markup)
        return text;
    // '&' must be replaced first, or the '&' of the "&lt;" and "&gt;" added below would be escaped
    // again.
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// The entries the notification tells of, summed by kind.
struct Tally {
    int overdue = 0;  // payables
    qint64 overdueCents = 0;
    int soon = 0;  // payables due today or ahead
    qint64 soonCents = 0;
    int dueTodayOnly = 0;  // of `soon`, those due today
    QDate latestSoon;
    int receivables = 0;  // overdue amounts to receive
    qint64 receivablesCents = 0;

    int total() const { return overdue + soon + receivables; }
    void add(const ReminderItem& i)
    {
        // A receivable is counted as a receivable whatever its kind. plan() admits only overdue
        // receivables.
        if (i.receivable) {
            ++receivables;
            receivablesCents += i.remainingCents;
        } else if (i.kind == ReminderClass::Overdue) {
            ++overdue;
            overdueCents += i.remainingCents;
        } else {
            ++soon;
            soonCents += i.remainingCents;
            if (i.kind == ReminderClass::DueToday)
                ++dueTodayOnly;
            if (!latestSoon.isValid() || i.due > latestSoon)
                latestSoon = i.due;
        }
    }
    // Unlisted entries are overdue by definition, so they only raise the overdue counts. Their
    // receivables are added only when receivables are reminded at all.
    void addUnlisted(const UnlistedOverdue& u, bool receivablesToo)
    {
        overdue += u.payables;
        overdueCents += cents(u.payablesAmount);
        if (receivablesToo) {
            receivables += u.receivables;
            receivablesCents += cents(u.receivablesAmount);
        }
    }
};

// The payables' part of a summary: "2 contas vencidas e 3 a vencer (R$ 1.584,56)".
QString payablesPhrase(const Tally& t)
{
    const QString sum = QStringLiteral(" (%1)").arg(money(t.overdueCents + t.soonCents));
    // summaryOf calls this only when overdue + soon > 0, so here overdue > 0. For example, 2
    // overdue and 0 soon gives "2 contas vencidas em aberto (R$ …)".
    if (t.soon == 0)
        return contas(t.overdue) +
               (t.overdue == 1 ? QStringLiteral(" vencida em aberto")
                               : QStringLiteral(" vencidas em aberto")) +
               sum;
    if (t.overdue == 0) {
        const QString verb = t.soon == 1 ? QStringLiteral(" vence ") : QStringLiteral(" vencem ");
        // If every soon entry is due today, the phrase says "hoje". Otherwise it names the latest
        // one: 3 soon with the latest on a Friday gives "3 contas vencem até sex dd/MM".
        if (t.dueTodayOnly == t.soon)
            return contas(t.soon) + verb + QStringLiteral("hoje") + sum;
        return contas(t.soon) + verb + (t.soon == 1 ? QString() : QStringLiteral("até ")) +
               weekdayDate(t.latestSoon) + sum;
    }
    return contas(t.overdue) +
           (t.overdue == 1 ? QStringLiteral(" vencida e ") : QStringLiteral(" vencidas e ")) +
           QString::number(t.soon) + QStringLiteral(" a vencer") + sum;
}

QString receivablesPhrase(const Tally& t)
{
    return plural(t.receivables, "valor a receber atrasado", "valores a receber atrasados") +
           QStringLiteral(" (%1)").arg(money(t.receivablesCents));
}

QString summaryOf(const Tally& t, const std::vector<ReminderItem>& items, const QDate& today)
{
    // Both checks are needed: an unlisted overdue entry raises the total without adding an item,
    // and then there is no single item to name.
    if (t.total() == 1 && items.size() == 1) {
        const ReminderItem& i = items.front();
        const QString what = i.name + kDash + money(i.remainingCents);
        if (i.receivable)
            return QStringLiteral("Valor a receber atrasado: %1 (venceu %2)")
                .arg(what, dayMonth(i.due, today));
        switch (i.kind) {
            case ReminderClass::Overdue:
                return QStringLiteral("Conta vencida em aberto: %1 (venceu %2)")
                    .arg(what, dayMonth(i.due, today));
            case ReminderClass::DueToday:
                return QStringLiteral("Conta vence hoje: ") + what;
            case ReminderClass::Upcoming:
                return QStringLiteral("Conta vence %1: %2").arg(weekdayDate(i.due), what);
        }
    }
    // Only receivables are left to tell.
    if (t.overdue + t.soon == 0)
        return receivablesPhrase(t);
    QString s = payablesPhrase(t);
    if (t.receivables > 0)
        s += QStringLiteral("; ") + receivablesPhrase(t);
    return s;
}

QString lineOf(const ReminderItem& i, const QDate& today, bool markup)
{
    QString line = QStringLiteral("• ") + escaped(i.name, markup) + kDash;
    if (i.receivable)
        return line + QStringLiteral("a receber ") + money(i.remainingCents) +
               QStringLiteral(" — venceu ") + dayMonth(i.due, today);
    line += money(i.remainingCents) + kDash;
    switch (i.kind) {
        case ReminderClass::Overdue: {
            // Days are counted from the due date itself, not from the business day it moves to:
            // due 10 days ago gives "há 10 dias".
            const qint64 days = i.due.daysTo(today);
            return line + QStringLiteral("venceu %1 (há %2)")
                              .arg(dayMonth(i.due, today), plural(int(days), "dia", "dias"));
        }
        case ReminderClass::DueToday:
            // A DueToday entry not due today fell due on a day that moves to today, so the line
            // says when it fell due and that it can still be paid.
            if (i.due == today)
                return line + QStringLiteral("vence hoje");
            return line + QStringLiteral("venceu %1 (pode pagar hoje)").arg(weekdayDate(i.due));
        case ReminderClass::Upcoming:
            line += QStringLiteral("vence ") + weekdayDate(i.due);
            // A due date that moves to another business day also shows the day it can be paid.
            if (i.payableOn != i.due)
                line += QStringLiteral(" (pode pagar %1)").arg(weekdayDate(i.payableOn));
            return line;
    }
    return line;
}

QString privacyCount(int n, const QString& lead)
{
    return lead + contas(n) +
           (n == 1 ? QStringLiteral(" precisa de atenção")
                   : QStringLiteral(" precisam de atenção"));
}

// In privacy mode only the total count is shown. `days` is the clamped look-ahead, shown as "em
// até N dias", or "hoje" when it is 0.
QString tooltipOf(const Tally& t, int days, bool privacy)
{
    const QString lead = QStringLiteral("Tesourim — ");
    if (t.total() == 0)
        return lead + QStringLiteral("nenhuma conta a vencer");
    if (privacy)
        return privacyCount(t.total(), lead);
    QStringList parts;
    if (t.overdue > 0)
        parts << plural(t.overdue, "vencida", "vencidas") +
                     QStringLiteral(" (%1)").arg(money(t.overdueCents));
    if (t.soon > 0) {
        const QString verb = t.soon == 1 ? QStringLiteral(" vence ") : QStringLiteral(" vencem ");
        const QString when = days == 0 ? QStringLiteral("hoje")
                                       : QStringLiteral("em até ") + plural(days, "dia", "dias");
        parts << QString::number(t.soon) + verb + when +
                     QStringLiteral(" (%1)").arg(money(t.soonCents));
    }
    if (t.receivables > 0)
        parts << plural(t.receivables, "a receber atrasado", "a receber atrasados") +
                     QStringLiteral(" (%1)").arg(money(t.receivablesCents));
    return lead + parts.join(QStringLiteral(" · "));
}

// The banner carries counts but no amounts, so it is built the same way whether or not privacy is
// on. It is empty when nothing is due.
QString bannerOf(const Tally& t)
{
    if (t.total() == 0)
        return QString();
    QStringList parts;
    if (t.overdue > 0 && t.soon > 0)
        parts << contas(t.overdue) +
                     (t.overdue == 1 ? QStringLiteral(" vencida e ")
                                     : QStringLiteral(" vencidas e ")) +
                     QString::number(t.soon) + QStringLiteral(" a vencer");
    else if (t.overdue > 0)
        parts << contas(t.overdue) + (t.overdue == 1 ? QStringLiteral(" vencida em aberto")
                                                     : QStringLiteral(" vencidas em aberto"));
    else if (t.soon > 0)
        parts << contas(t.soon) + QStringLiteral(" a vencer");
    if (t.receivables > 0)
        parts << plural(t.receivables, "valor a receber atrasado", "valores a receber atrasados");
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

// Snoozes store the amount as a double; the comparison is made in whole cents, so a stored value
// like 99.999999 still matches 10000.
bool sameRemaining(double seen, qint64 remaining)
{
    return cents(seen) == remaining;
}

}  // namespace

// The order of the tests matters. Overdue is judged against the business day the due date moves
// to. If a Saturday due date moves to Monday, the entry stays DueToday through Monday and becomes
// Overdue only after that. With days = 0, nothing is ever Upcoming.
std::optional<ReminderClass> ReminderPlanner::classify(const QDate& due, const QDate& today,
                                                       int days)
{
    if (!due.isValid())
        return std::nullopt;
    if (BusinessDays::nextBusinessDay(due) < today)
        return ReminderClass::Overdue;
    if (due <= today)
        return ReminderClass::DueToday;
    if (due <= today.addDays(days))
        return ReminderClass::Upcoming;
    return std::nullopt;
}

QString ReminderPlanner::situation(const ReminderEntry& e, const ReminderSnooze* z,
                                   const QDate& today)
{
    // The snooze applies only while the due date and open amount still match what the user saw,
    // the same rule plan() uses.
    if (z && z->dueSeen == e.due && sameRemaining(z->remainingSeen, e.remainingCents())) {
        if (z->silenced)
            return QStringLiteral("não lembrar");
        if (z->until.isValid() && z->until > today)
            return QStringLiteral("adiada até ") + dayMonth(z->until, today);
    }
    const QDate payable = BusinessDays::nextBusinessDay(e.due);
    // The days are counted from the due date, so a bill payable on a later day can show more days
    // overdue than days past that payable day.
    if (payable < today)
        return QStringLiteral("vencida há ") + plural(int(e.due.daysTo(today)), "dia", "dias");
    if (e.due == today)
        return QStringLiteral("vence hoje");
    // The due date falls on a day that moves, and the bill is not yet overdue: "venceu sáb — pode
    // pagar hoje" once that day has passed, or "vence sáb — pode pagar seg" before it.
    if (payable != e.due)
        return QStringLiteral("%1 %2 — pode pagar %3")
            .arg(e.due < today ? QStringLiteral("venceu") : QStringLiteral("vence"), weekday(e.due),
                 payable == today ? QStringLiteral("hoje") : weekday(payable));
    return QStringLiteral("vence em ") + plural(int(today.daysTo(e.due)), "dia", "dias");
}

QString ReminderPlanner::weekday(const QDate& d)
{
    static const char* const names[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
    return QString::fromUtf8(names[d.dayOfWeek() - 1]);
}

QString ReminderPlanner::lostConnectionTooltip()
{
    return QStringLiteral("Tesourim — Sem conexão com o banco de dados — avisos suspensos");
}

ReminderPlan ReminderPlanner::plan(const Input& in)
{
    ReminderPlan out;
    const ReminderSettings& s = in.settings;
    const QDate today = in.now.date();
    // A stored look-ahead outside the range 0 to kMaxDias is clamped, so later date arithmetic
    // stays bounded.
    const int days = std::clamp(s.dias, 0, ReminderSettings::kMaxDias);

    // Snoozes are indexed by entry code. If one code has several rows, the later insert replaces
    // the earlier one.
    QHash<int, const ReminderSnooze*> snoozes;
    for (const ReminderSnooze& z : in.read.snoozes)
        snoozes.insert(z.entry, &z);

    for (const ReminderEntry& e : in.read.entries) {
        // Only the exact flag "S" counts as settled.
        if (e.flag == QLatin1String("S") || !e.due.isValid())
            continue;
        const qint64 remaining = e.remainingCents();
        // A fully settled or overpaid entry has nothing open to remind of.
        if (remaining <= 0)
            continue;
        if (const ReminderSnooze* z = snoozes.value(e.code)) {
            // A bill whose due date or open amount changed since deserves a fresh look; a day put
            // off to that has come ends the snooze.
            const bool unchanged =
                z->dueSeen == e.due && sameRemaining(z->remainingSeen, remaining);
            if (unchanged && z->silenced)
                continue;
            if (unchanged && z->until.isValid() && z->until > today)
                continue;
            // Reached when the snooze is stale or has run out. The row is queued for deletion even
            // if the date test below then leaves the entry out.
            out.dropSnoozes.push_back(e.code);
        }
        const std::optional<ReminderClass> kind = classify(e.due, today, days);
        // Receivables are reminded only once overdue, and only when the receber setting is on.
        if (!kind || (e.receivable && (*kind != ReminderClass::Overdue || !s.receber)))
            continue;
        ReminderItem item;
        item.code = e.code;
        item.due = e.due;
        item.payableOn = BusinessDays::nextBusinessDay(e.due);
        item.kind = *kind;
        item.receivable = e.receivable;
        item.remainingCents = remaining;
        // The counterparty's name comes first, the history next, then a fixed placeholder, all
        // trimmed.
        item.name =
            e.counterparty.trimmed().isEmpty() ? e.history.trimmed() : e.counterparty.trimmed();
        if (item.name.isEmpty())
            item.name = QStringLiteral("(sem nome)");
        out.items.push_back(item);
    }
    // Overdue first, the oldest first; then by due date.
    std::stable_sort(out.items.begin(), out.items.end(),
                     [](const ReminderItem& a, const ReminderItem& b) {
                         // Overdue entries come first, each group runs from the oldest due date,
                         // and the code breaks ties so the order is stable from check to check.
                         const bool ao = a.kind == ReminderClass::Overdue;
                         const bool bo = b.kind == ReminderClass::Overdue;
                         if (ao != bo)
                             return ao;
                         if (a.due != b.due)
                             return a.due < b.due;
                         return a.code < b.code;
                     });

    // This tally ignores the vencidas setting: the tray, tooltip, banner and menu always count
    // overdue bills.
    Tally all;
    for (const ReminderItem& i : out.items)
        all.add(i);
    all.addUnlisted(in.read.unlisted, s.receber);

    // The password gate hides amounts just as turning off mostrarValores does.
    const bool privacy = in.gate || !s.mostrarValores;
    out.tooltip = tooltipOf(all, days, privacy);
    out.banner = bannerOf(all);
    out.menuText = all.total() > 0 ? QStringLiteral("Contas a vencer (%1)…").arg(all.total())
                                   : QStringLiteral("Contas a vencer…");
    if (s.iconeContador) {
        out.tray.overdue = all.overdue;
        // The dot appears only when no overdue payable is left to show on the badge.
        out.tray.dueSoon = all.overdue == 0 && all.soon > 0;
    }

    // What the notification tells of: everything reminded, less the overdue ones when those are
    // not wanted.
    std::vector<ReminderItem> told;
    // Receivable items are always of kind Overdue, so turning off vencidas also leaves them out of
    // the notification.
    for (const ReminderItem& i : out.items)
        if (s.vencidas || i.kind != ReminderClass::Overdue)
            told.push_back(i);
    Tally tally;
    for (const ReminderItem& i : told)
        tally.add(i);
    if (s.vencidas)
        tally.addUnlisted(in.read.unlisted, s.receber);

    if (in.shown) {
        // The notification on screen stays while any of its codes is still told of, or while it
        // covered unlisted entries and some overdue ones remain. If codes {4, 7} were shown and
        // both have been settled, it is withdrawn.
        bool anyLeft = in.shown->coversUnlisted && tally.overdue + tally.receivables > 0;
        for (int code : in.shown->codes)
            for (const ReminderItem& i : told)
                anyLeft = anyLeft || i.code == code;
        out.withdrawShown = !anyLeft;
    }

    // The daily round: once a day, at the first check from its hour on outside the quiet hours;
    // one that fell in the quiet hours runs when they end.
    const QDate last = in.lastRound.isValid() && in.lastRound <= today ? in.lastRound : QDate();
    // The round owed is today's once its hour has passed, and yesterday's before then. With the
    // round at 09:00, a check at 08:00 whose last round was yesterday owes nothing. If the last
    // round was two days ago, the missed round runs at 08:00.
    const QDate pending = in.now.time() >= s.roundTime() ? today : today.addDays(-1);
    out.round = s.ativo && (!last.isValid() || last < pending) && !s.isQuiet(in.now.time());
    // A round can be due with nothing to tell; the plan then carries no notification.
    if (!out.round || tally.total() == 0)
        return out;

    ReminderNotification n;
    const bool markup = in.capabilities.contains(QStringLiteral("body-markup"));
    n.count = tally.total();
    n.items = told;
    // The notification covers unlisted entries only when it tells of overdue ones and some such
    // entries exist.
    n.coversUnlisted = s.vencidas && (in.read.unlisted.payables > 0 ||
                                      (s.receber && in.read.unlisted.receivables > 0));
    n.coversReceivables = s.receber;
    n.urgency = tally.overdue + tally.receivables > 0 ? 2 : 1;
    // The list alternates identifier and caption. "default" is the action taken when the
    // notification itself is clicked.
    if (in.capabilities.contains(QStringLiteral("actions")))
        n.actions = QStringList{QStringLiteral("default"), QStringLiteral("Abrir"),
                                QStringLiteral("abrir"),   QStringLiteral("Abrir"),
                                QStringLiteral("adiar"),   QStringLiteral("Lembrar amanhã")};
    if (privacy) {
        n.summary = privacyCount(n.count, QStringLiteral("Tesourim: "));
        n.body = QStringLiteral("Abra o Tesourim para ver.");
    } else {
        n.summary = summaryOf(tally, told, today);
        QStringList lines;
        for (size_t k = 0; k < told.size() && k < size_t(kBodyLines); ++k)
            lines << lineOf(told[k], today, markup);
        // The count includes unlisted entries, which get no line of their own: with a count of 8
        // and 5 lines, the last line reads "e mais 3…".
        if (n.count > lines.size())
            lines << QStringLiteral("e mais %1…").arg(n.count - lines.size());
        n.body = lines.join(QLatin1Char('\n'));
    }
    out.notification = n;
    return out;
}
