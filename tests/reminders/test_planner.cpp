/*
 * Checks ReminderPlanner::plan and ReminderPlanner::situation against fixed moments, with no
 * database or clock. Each case fills an Input with a time, the entries read and optional settings
 * or snoozes, then compares the planned notification, tray counts and tooltip with text written
 * out in full. The table covers weekends and holidays, quiet hours, the daily round, snoozes,
 * settled amounts, the password gate and markup escaping. The separate tests cover which snoozes
 * are dropped, when a notification already on screen is withdrawn, which actions are offered, and
 * the one-line situation of a bill.
 */
#include "reminders/ReminderPlanner.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Input = ReminderPlanner::Input;

// Builds an open bill to pay unless told otherwise: settled defaults to zero and the flag to "N".
// The cases show that a flag of "S", or a settled amount equal to the amount, keeps a bill out,
// while an empty flag counts as open.
ReminderEntry pay(int code, const QDate& due, double amount, const char* name, double settled = 0,
                  const char* flag = "N")
{
    ReminderEntry e;
    e.code = code;
    e.due = due;
    e.amount = amount;
    e.settled = settled;
    // Both strings go through UTF-8 because the names in the table carry accented letters such as
    // "Condomínio".
    e.flag = QString::fromUtf8(flag);
    e.counterparty = QString::fromUtf8(name);
    return e;
}

// Same entry with receivable set. The cases expect such amounts only when settings.receber is on
// and only once their due date has passed, so the one due 15/12 stays out on 14/12.
ReminderEntry receive(int code, const QDate& due, double amount, const char* name)
{
    ReminderEntry e = pay(code, due, amount, name);
    e.receivable = true;
    return e;
}

QDateTime at(int y, int m, int d, int h, int min = 0)
{
    // Seconds stay at zero, so two calls with the same arguments give equal values.
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

ReminderSnooze snooze(const ReminderEntry& e, const QDate& until, bool silenced = false)
{
    // Records the snooze as seen now: the due date and the open amount, with remainingCents()
    // turned back into reais, so an open 850,00 gives 85000 cents and then 850.0. The cases where
    // the seen date or amount differ from the entry expect the snooze to stop holding.
    return {e.code, until, silenced, e.due, double(e.remainingCents()) / 100};
}

// One row of the table: the moment of the check, the entries read, and what the plan must hold.
struct Case {
    const char* what;
    QDateTime now;
    std::vector<ReminderEntry> entries;
    std::function<void(Input&)> setup;  // settings, snoozes, last round, gate...
    // The notification: none when `summary` is null.
    const char* summary;
    QStringList body;
    // 1 when only bills due today or ahead are told of, 2 when anything overdue is among them (an
    // overdue amount to receive included), 0 where no notification is expected.
    int urgency;
    // Braced as {overdue, dueSoon}. In the table, dueSoon is true only with an overdue count of
    // zero and something within the lead time. The overdue count still shows when the notification
    // is off or leaves overdue bills out, but it is zero with iconeContador off.
    ReminderTray tray;
    const char* tooltip;  // unchecked when null
};

// Saturday 14/03/2026 moves to Monday 16/03; Carnaval runs from Saturday 14/02 to Tuesday 17/02;
// Christmas 2026 is a Friday.
const QDate kSaturday(2026, 3, 14);

// The table is a function-local static, built on the first call and then shared by every later
// call; the language makes that first initialisation happen once even across threads.
const std::vector<Case>& cases()
{
    // Worked amounts in the rows: a bill of 300 with 120,50 settled shows 179,50. In the sorting
    // case the overdue 200 + 150 give 350, the three within the lead time 1000 + 34,56 + 200 give
    // 1.234,56, and the summary shows 1.584,56. A Saturday 14/03 due date is already told of on
    // Wednesday 11/03, three days before the date itself.
    static const std::vector<Case> table = {
        {"a bill due on Saturday is still due on Monday",
         at(2026, 3, 16, 10),
         {pay(1, kSaturday, 850, "Condomínio")},
         {},
         "Conta vence hoje: Condomínio — R$ 850,00",
         {"• Condomínio — R$ 850,00 — venceu sáb 14/03 (pode pagar hoje)"},
         1,
         {0, true},
         "Tesourim — 1 vence em até 3 dias (R$ 850,00)"},
        {"and overdue on Tuesday",
         at(2026, 3, 17, 10),
         {pay(1, kSaturday, 850, "Condomínio")},
         {},
         "Conta vencida em aberto: Condomínio — R$ 850,00 (venceu 14/03)",
         {"• Condomínio — R$ 850,00 — venceu 14/03 (há 3 dias)"},
         2,
         {1, false},
         "Tesourim — 1 vencida (R$ 850,00)"},
        {"ahead of a Saturday due date the lead time counts from the date itself",
         at(2026, 3, 11, 10),
         {pay(1, kSaturday, 850, "Condomínio")},
         {},
         "Conta vence sáb 14/03: Condomínio — R$ 850,00",
         {"• Condomínio — R$ 850,00 — vence sáb 14/03 (pode pagar seg 16/03)"},
         1,
         {0, true},
         nullptr},
        {"a bill due on Carnaval Saturday may be paid on Ash Wednesday",
         at(2026, 2, 18, 10),
         {pay(1, {2026, 2, 14}, 187.35, "Cemig"), pay(2, {2026, 2, 17}, 90, "Copasa")},
         {},
         "2 contas vencem hoje (R$ 277,35)",
         {"• Cemig — R$ 187,35 — venceu sáb 14/02 (pode pagar hoje)",
          "• Copasa — R$ 90,00 — venceu ter 17/02 (pode pagar hoje)"},
         1,
         {0, true},
         nullptr},
        {"and is overdue on the Thursday after",
         at(2026, 2, 19, 10),
         {pay(1, {2026, 2, 17}, 90, "Copasa")},
         {},
         "Conta vencida em aberto: Copasa — R$ 90,00 (venceu 17/02)",
         {"• Copasa — R$ 90,00 — venceu 17/02 (há 2 dias)"},
         2,
         {1, false},
         nullptr},
        {"Christmas on a Friday: reminded ahead, payable on Monday 28/12",
         at(2026, 12, 22, 10),
         {pay(1, {2026, 12, 25}, 300, "Vivo")},
         {},
         "Conta vence sex 25/12: Vivo — R$ 300,00",
         {"• Vivo — R$ 300,00 — vence sex 25/12 (pode pagar seg 28/12)"},
         1,
         {0, true},
         nullptr},
        {"Christmas bill still due on Monday 28/12",
         at(2026, 12, 28, 10),
         {pay(1, {2026, 12, 25}, 300, "Vivo")},
         {},
         "Conta vence hoje: Vivo — R$ 300,00",
         {"• Vivo — R$ 300,00 — venceu sex 25/12 (pode pagar hoje)"},
         1,
         {0, true},
         nullptr},
        {"a bill of last December, a week later: no year in its date",
         at(2027, 1, 5, 10),
         {pay(1, {2026, 12, 28}, 300, "Vivo")},
         {},
         "Conta vencida em aberto: Vivo — R$ 300,00 (venceu 28/12)",
         {"• Vivo — R$ 300,00 — venceu 28/12 (há 8 dias)"},
         2,
         {1, false},
         nullptr},
        {"22:00 is in the quiet hours: no round",
         at(2026, 3, 12, 22),
         {pay(1, {2026, 3, 12}, 100, "Cemig")},
         [](Input& in) {
             // A day has passed since the last round, but 22:00 falls in the quiet hours, so no
             // notification is planned; the tray still reports the bill due today.
             in.lastRound = {2026, 3, 11};
         },
         nullptr,
         {},
         0,
         {0, true},
         nullptr},
        {"the round that fell in the quiet hours runs at their end",
         at(2026, 3, 13, 8),
         {pay(1, {2026, 3, 13}, 100, "Cemig")},
         [](Input& in) {
             // The last round was two days back. At 08:00, which this case takes as the end of the
             // quiet hours, the missed round runs.
             in.lastRound = {2026, 3, 11};
         },
         "Conta vence hoje: Cemig — R$ 100,00",
         {"• Cemig — R$ 100,00 — vence hoje"},
         1,
         {0, true},
         nullptr},
        {"before the daily hour, with yesterday's round shown: nothing",
         at(2026, 3, 13, 8, 30),
         {pay(1, {2026, 3, 13}, 100, "Cemig")},
         [](Input& in) {
             // Yesterday's round was shown and 08:30 comes before the daily hour of the default
             // settings, so today's round has not come yet.
             in.lastRound = {2026, 3, 12};
         },
         nullptr,
         {},
         0,
         {0, true},
         nullptr},
        {"a daily hour inside the quiet hours runs at their end",
         at(2026, 3, 13, 8),
         {pay(1, {2026, 3, 13}, 100, "Cemig")},
         [](Input& in) {
             in.lastRound = {2026, 3, 12};
             // With the daily hour at 22:00, inside the quiet hours, the round for 13/03 is
             // expected at 08:00, when they end.
             in.settings.hora = QTime(22, 0);
         },
         "Conta vence hoje: Cemig — R$ 100,00",
         {"• Cemig — R$ 100,00 — vence hoje"},
         1,
         {0, true},
         nullptr},
        {"started at 14:00 with no round ever: the round at start",
         at(2026, 3, 13, 14),
         {pay(1, {2026, 3, 16}, 100, "Cemig")},
         {},
         "Conta vence seg 16/03: Cemig — R$ 100,00",
         {"• Cemig — R$ 100,00 — vence seg 16/03"},
         1,
         {0, true},
         nullptr},
        {"a second check the same day shows nothing, the tray still counts",
         at(2026, 3, 17, 16),
         {pay(1, kSaturday, 850, "Condomínio")},
         [](Input& in) {
             // Today's round already ran, so a later check the same day plans no notification, yet
             // the tray and tooltip still count the overdue bill.
             in.lastRound = {2026, 3, 17};
         },
         nullptr,
         {},
         0,
         {1, false},
         "Tesourim — 1 vencida (R$ 850,00)"},
        {"the clock set back: a last round after today is ignored",
         at(2026, 3, 17, 10),
         {pay(1, kSaturday, 850, "Condomínio")},
         [](Input& in) {
             // A last round three days after today, as after setting the clock back, is treated as
             // if no round had run, so today's round runs.
             in.lastRound = {2026, 3, 20};
         },
         "Conta vencida em aberto: Condomínio — R$ 850,00 (venceu 14/03)",
         {"• Condomínio — R$ 850,00 — venceu 14/03 (há 3 dias)"},
         2,
         {1, false},
         nullptr},
        {"a snooze ending today shows the bill again",
         at(2026, 3, 17, 10),
         {pay(1, kSaturday, 850, "Condomínio"), pay(2, {2026, 3, 18}, 40, "Claro")},
         [](Input& in) {
             // Setup runs after the loop has copied the entries into in.read, so entries[0] and
             // entries[1] are the rows above. The first snooze ends today and no longer holds; the
             // second lasts until tomorrow and keeps Claro out of both the notification and the
             // tray.
             in.read.snoozes = {snooze(in.read.entries[0], {2026, 3, 17}),
                                snooze(in.read.entries[1], {2026, 3, 18})};
         },
         "Conta vencida em aberto: Condomínio — R$ 850,00 (venceu 14/03)",
         {"• Condomínio — R$ 850,00 — venceu 14/03 (há 3 dias)"},
         2,
         {1, false},
         "Tesourim — 1 vencida (R$ 850,00)"},
        {"a silenced bill is left out",
         at(2026, 3, 17, 10),
         {pay(1, kSaturday, 850, "Condomínio")},
         [](Input& in) { in.read.snoozes = {snooze(in.read.entries[0], QDate(), true)}; },
         nullptr,
         {},
         0,
         {0, false},
         "Tesourim — nenhuma conta a vencer"},
        {"a snooze of a bill whose amount changed since is dropped",
         at(2026, 3, 17, 10),
         {pay(1, kSaturday, 850, "Condomínio")},
         [](Input& in) {
             ReminderSnooze z = snooze(in.read.entries[0], {2026, 3, 20}, true);
             // The seen open amount, 800, no longer matches the 850 still open, so even a silenced
             // snooze is ignored and the bill is told of as overdue.
             z.remainingSeen = 800;
             in.read.snoozes = {z};
         },
         "Conta vencida em aberto: Condomínio — R$ 850,00 (venceu 14/03)",
         {"• Condomínio — R$ 850,00 — venceu 14/03 (há 3 dias)"},
         2,
         {1, false},
         nullptr},
        {"a partly settled bill shows what is still open",
         at(2026, 3, 16, 10),
         {pay(1, {2026, 3, 16}, 300, "Cemig", 120.5)},
         {},
         "Conta vence hoje: Cemig — R$ 179,50",
         {"• Cemig — R$ 179,50 — vence hoje"},
         1,
         {0, true},
         nullptr},
        {"an empty settled flag counts as open; S and a settled amount do not",
         at(2026, 3, 16, 10),
         {pay(1, {2026, 3, 16}, 100, "Cemig", 0, ""), pay(2, {2026, 3, 16}, 100, "Copasa", 0, "S"),
          pay(3, {2026, 3, 16}, 100, "Vivo", 100, "N")},
         {},
         "Conta vence hoje: Cemig — R$ 100,00",
         {"• Cemig — R$ 100,00 — vence hoje"},
         1,
         {0, true},
         nullptr},
        {"entries without a date or an amount are never reminded",
         at(2026, 3, 16, 10),
         {pay(1, QDate(), 100, "Cemig"), pay(2, {2026, 3, 16}, 0, "Copasa")},
         {},
         nullptr,
         {},
         0,
         {0, false},
         "Tesourim — nenhuma conta a vencer"},
        {"the password gate on: counts only",
         at(2026, 3, 17, 10),
         {pay(1, kSaturday, 850, "Condomínio"), pay(2, {2026, 3, 18}, 40, "Claro")},
         [](Input& in) { in.gate = true; },
         "Tesourim: 2 contas precisam de atenção",
         {"Abra o Tesourim para ver."},
         2,
         {1, false},
         "Tesourim — 2 contas precisam de atenção"},
        {"names and amounts switched off: counts only",
         at(2026, 3, 18, 10),
         {pay(2, {2026, 3, 18}, 40, "Claro")},
         [](Input& in) { in.settings.mostrarValores = false; },
         "Tesourim: 1 conta precisa de atenção",
         {"Abra o Tesourim para ver."},
         1,
         {0, true},
         "Tesourim — 1 conta precisa de atenção"},
        {"500 overdue bills: one notification of five lines, dates of years ago with the year",
         at(2026, 3, 17, 10),
         {pay(1, {2021, 1, 4}, 100, "A"), pay(2, {2021, 1, 5}, 100, "B"),
          pay(3, {2021, 1, 6}, 100, "C"), pay(4, {2021, 1, 7}, 100, "D"),
          pay(5, {2021, 1, 8}, 100, "E")},
         [](Input& in) {
             // Here 495 bills are counted but not listed, worth 47.710,77. With the five listed at
             // 100 each, the summary gives 500 bills and 48.210,77, and the body ends with a line
             // for the 495 left out. From 04/01/2021 to 17/03/2026 is 1898 days, and such old
             // dates carry their year.
             in.read.unlisted = {495, 47710.77, 0, 0};
         },
         "500 contas vencidas em aberto (R$ 48.210,77)",
         {"• A — R$ 100,00 — venceu 04/01/2021 (há 1898 dias)",
          "• B — R$ 100,00 — venceu 05/01/2021 (há 1897 dias)",
          "• C — R$ 100,00 — venceu 06/01/2021 (há 1896 dias)",
          "• D — R$ 100,00 — venceu 07/01/2021 (há 1895 dias)",
          "• E — R$ 100,00 — venceu 08/01/2021 (há 1894 dias)", "e mais 495…"},
         2,
         {500, false},
         "Tesourim — 500 vencidas (R$ 48.210,77)"},
        {"overdue oldest first, then by due date",
         at(2026, 12, 14, 10),
         {pay(1, {2026, 12, 17}, 1000, "Aluguel"), pay(2, {2026, 12, 3}, 150, "Cemig"),
          pay(3, {2026, 12, 15}, 34.56, "Vivo"), pay(4, {2026, 11, 30}, 200, "Copasa"),
          pay(5, {2026, 12, 14}, 200, "Claro")},
         {},
         "2 contas vencidas e 3 a vencer (R$ 1.584,56)",
         {"• Copasa — R$ 200,00 — venceu 30/11 (há 14 dias)",
          "• Cemig — R$ 150,00 — venceu 03/12 (há 11 dias)", "• Claro — R$ 200,00 — vence hoje",
          "• Vivo — R$ 34,56 — vence ter 15/12", "• Aluguel — R$ 1.000,00 — vence qui 17/12"},
         2,
         {2, false},
         "Tesourim — 2 vencidas (R$ 350,00) · 3 vencem em até 3 dias (R$ 1.234,56)"},
        {"several, none overdue",
         at(2026, 12, 14, 10),
         {pay(1, {2026, 12, 17}, 1000, "Aluguel"), pay(3, {2026, 12, 15}, 34.56, "Vivo"),
          pay(5, {2026, 12, 14}, 200, "Claro")},
         {},
         "3 contas vencem até qui 17/12 (R$ 1.234,56)",
         {"• Claro — R$ 200,00 — vence hoje", "• Vivo — R$ 34,56 — vence ter 15/12",
          "• Aluguel — R$ 1.000,00 — vence qui 17/12"},
         1,
         {0, true},
         nullptr},
        {"N = 0: only what is due today",
         at(2026, 12, 14, 10),
         {pay(1, {2026, 12, 15}, 1000, "Aluguel"), pay(5, {2026, 12, 14}, 200, "Claro")},
         [](Input& in) { in.settings.dias = 0; },
         "Conta vence hoje: Claro — R$ 200,00",
         {"• Claro — R$ 200,00 — vence hoje"},
         1,
         {0, true},
         "Tesourim — 1 vence hoje (R$ 200,00)"},
        {"overdue amounts to receive are left out by default",
         at(2026, 12, 14, 10),
         {receive(1, {2026, 12, 1}, 500, "Loja Souza")},
         {},
         nullptr,
         {},
         0,
         {0, false},
         "Tesourim — nenhuma conta a vencer"},
        {"and told of when asked for, never ahead of their date",
         at(2026, 12, 14, 10),
         {receive(1, {2026, 12, 1}, 500, "Loja Souza"), receive(2, {2026, 12, 15}, 90, "Ana")},
         [](Input& in) { in.settings.receber = true; },
         "Valor a receber atrasado: Loja Souza — R$ 500,00 (venceu 01/12)",
         {"• Loja Souza — a receber R$ 500,00 — venceu 01/12"},
         2,
         {0, false},
         "Tesourim — 1 a receber atrasado (R$ 500,00)"},
        {"overdue bills switched off leave the notification, not the badge",
         at(2026, 12, 14, 10),
         {pay(2, {2026, 12, 3}, 150, "Cemig"), pay(3, {2026, 12, 15}, 34.56, "Vivo")},
         [](Input& in) { in.settings.vencidas = false; },
         "Conta vence ter 15/12: Vivo — R$ 34,56",
         {"• Vivo — R$ 34,56 — vence ter 15/12"},
         1,
         {1, false},
         nullptr},
        {"reminders switched off: no notification, the badge stays",
         at(2026, 12, 14, 10),
         {pay(2, {2026, 12, 3}, 150, "Cemig")},
         [](Input& in) { in.settings.ativo = false; },
         nullptr,
         {},
         0,
         {1, false},
         nullptr},
        {"the count on the icon switched off: a plain icon",
         at(2026, 12, 14, 10),
         {pay(2, {2026, 12, 3}, 150, "Cemig")},
         [](Input& in) { in.settings.iconeContador = false; },
         "Conta vencida em aberto: Cemig — R$ 150,00 (venceu 03/12)",
         {"• Cemig — R$ 150,00 — venceu 03/12 (há 11 dias)"},
         2,
         {0, false},
         nullptr},
        {"names are escaped for a server that takes markup",
         at(2026, 12, 14, 10),
         {pay(1, {2026, 12, 14}, 10, "Luz & Força <SP>"), pay(2, {2026, 12, 14}, 10, "B")},
         [](Input& in) { in.capabilities << QStringLiteral("body-markup"); },
         "2 contas vencem hoje (R$ 20,00)",
         {"• Luz &amp; Força &lt;SP&gt; — R$ 10,00 — vence hoje", "• B — R$ 10,00 — vence hoje"},
         1,
         {0, true},
         nullptr},
    };
    return table;
}

}  // namespace

// Runs every row in turn. The checks are non-fatal, so one bad row does not hide the rest.
TEST(ReminderPlanner, TableOfCases)
{
    for (const Case& c : cases()) {
        // Puts the row's description on each failure raised in this iteration.
        SCOPED_TRACE(c.what);
        Input in;
        in.now = c.now;
        // The read is dated today, as a read taken at the moment of the check.
        in.read.day = c.now.date();
        in.read.entries = c.entries;
        // Every row offers the "actions" capability, so every expected notification carries its
        // six action strings.
        in.capabilities = QStringList{QStringLiteral("actions")};
        if (c.setup)
            c.setup(in);
        const ReminderPlan plan = ReminderPlanner::plan(in);
        if (!c.summary) {
            // googletest streams the message only when the expectation fails, which is when a
            // notification exists, so the dereference does not meet an empty notification.
            EXPECT_FALSE(plan.notification) << plan.notification->summary.toStdString();
        } else if (!plan.notification) {
            // A notification was expected and none came; ADD_FAILURE records this and the tray
            // checks below still run.
            ADD_FAILURE() << "no notification";
        } else {
            const ReminderNotification& n = *plan.notification;
            EXPECT_EQ(n.summary.toStdString(), c.summary);
            // The body is compared as one string, with the expected lines joined by newlines.
            EXPECT_EQ(n.body.toStdString(), c.body.join(QLatin1Char('\n')).toStdString());
            EXPECT_EQ(n.urgency, c.urgency);
            // Three key and label pairs, as the actions test spells out.
            EXPECT_EQ(n.actions.size(), 6);
        }
        // The tray is checked for every row, whether or not a notification is planned.
        EXPECT_EQ(plan.tray.overdue, c.tray.overdue);
        EXPECT_EQ(plan.tray.dueSoon, c.tray.dueSoon);
        if (c.tooltip) {
            EXPECT_EQ(plan.tooltip.toStdString(), c.tooltip);
        }
    }
}

// Four snoozes on bills due Saturday, checked on Tuesday. The one whose seen due date, 13/03,
// differs from the bill's 14/03 and the one ending today are listed in dropSnoozes; the one until
// 18/03 and the silenced one are kept. The expected two items match the two bills whose snoozes no
// longer hold.
TEST(ReminderPlanner, SnoozesChangedOrEndedAreDroppedOthersKept)
{
    Input in;
    in.now = at(2026, 3, 17, 10);
    const ReminderEntry changedDate = pay(1, kSaturday, 850, "A");
    const ReminderEntry ended = pay(2, kSaturday, 10, "B");
    const ReminderEntry kept = pay(3, kSaturday, 20, "C");
    const ReminderEntry silenced = pay(4, kSaturday, 30, "D");
    in.read.entries = {changedDate, ended, kept, silenced};
    ReminderSnooze moved = snooze(changedDate, {2026, 3, 20});
    moved.dueSeen = {2026, 3, 13};
    in.read.snoozes = {moved, snooze(ended, {2026, 3, 17}), snooze(kept, {2026, 3, 18}),
                       snooze(silenced, QDate(), true)};
    const ReminderPlan plan = ReminderPlanner::plan(in);
    EXPECT_EQ(plan.dropSnoozes, (std::vector<int>{1, 2}));
    ASSERT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.menuText, QStringLiteral("Contas a vencer (2)…"));
}

// The notification on screen is withdrawn only when nothing it told of is left.
TEST(ReminderPlanner, ShownNotificationWithdrawnWhenEverythingInItIsSettled)
{
    Input in;
    in.now = at(2026, 3, 17, 16);
    // The last round is today, so no new notification is planned; only what becomes of the one on
    // screen is in question.
    in.lastRound = in.now.date();
    // Bill 1 is settled by both flag and amount, bill 2 by flag alone, so neither is still open.
    in.read.entries = {pay(1, kSaturday, 850, "A", 850, "S"), pay(2, kSaturday, 10, "B", 0, "S")};
    in.shown = ShownReminder{{1, 2}, false};
    EXPECT_TRUE(ReminderPlanner::plan(in).withdrawShown);

    // Reopening one of the named bills keeps the notification.
    in.read.entries[1].flag = QStringLiteral("N");
    EXPECT_FALSE(ReminderPlanner::plan(in).withdrawShown);

    // One that also counted bills it did not name stays while any of those is left.
    in.read.entries.clear();
    // The second field marks that the notification counted bills it did not name. With no entries
    // left, only the unlisted count of 3 keeps it.
    in.shown = ShownReminder{{1}, true};
    in.read.unlisted = {3, 30, 0, 0};
    EXPECT_FALSE(ReminderPlanner::plan(in).withdrawShown);
    in.read.unlisted = {};
    // With nothing unlisted left either, it is withdrawn.
    EXPECT_TRUE(ReminderPlanner::plan(in).withdrawShown);
}

TEST(ReminderPlanner, ActionsOnlyWhereTheServerOffersThem)
{
    Input in;
    in.now = at(2026, 3, 17, 10);
    in.read.entries = {pay(1, kSaturday, 850, "A")};
    // With only "body" offered, the notification is still planned but carries no actions. Once
    // "actions" is added, it gets the default, open and snooze keys, each followed by its label.
    in.capabilities = QStringList{QStringLiteral("body")};
    // ASSERT, because the next lines dereference the notification.
    ASSERT_TRUE(ReminderPlanner::plan(in).notification);
    EXPECT_TRUE(ReminderPlanner::plan(in).notification->actions.isEmpty());
    in.capabilities << QStringLiteral("actions");
    EXPECT_EQ(ReminderPlanner::plan(in).notification->actions,
              (QStringList{"default", "Abrir", "abrir", "Abrir", "adiar", "Lembrar amanhã"}));
}

// The list of bills to pay states each one as the user reads it.
TEST(ReminderPlanner, SituationOfEachBillInTheList)
{
    // A bill due Saturday 14/03, read on several days: two days ahead, the day itself, Monday when
    // it may still be paid, and Tuesday when it is three days late.
    const QDate tuesday(2026, 3, 17);
    const ReminderEntry bill = pay(1, {2026, 3, 14}, 100, "A");
    // A snooze to 20/03 and a silenced one, both seen with the bill as it stands, plus a copy of
    // the silenced one whose seen amount of 90 differs from the 100 open; the table expects that
    // copy to be ignored.
    const ReminderSnooze put = snooze(bill, {2026, 3, 20});
    const ReminderSnooze quiet = snooze(bill, QDate(), true);
    ReminderSnooze changed = quiet;
    changed.remainingSeen = 90;
    const struct {
        QDate today;
        const ReminderSnooze* snooze;
        const char* text;
    } cases[] = {
        {{2026, 3, 12}, nullptr, "vence sáb — pode pagar seg"},
        {{2026, 3, 14}, nullptr, "vence hoje"},
        {{2026, 3, 16}, nullptr, "venceu sáb — pode pagar hoje"},
        {tuesday, nullptr, "vencida há 3 dias"},
        {tuesday, &put, "adiada até 20/03"},
        {tuesday, &quiet, "não lembrar"},
        {tuesday, &changed, "vencida há 3 dias"},
    };
    // A null snooze pointer gives the situation of a bill with no snooze.
    for (const auto& c : cases)
        EXPECT_EQ(ReminderPlanner::situation(bill, c.snooze, c.today).toStdString(), c.text);
    // Due Thursday 19/03 and read on Tuesday 17/03, so the situation is given as a count of days
    // ahead: two.
    EXPECT_EQ(
        ReminderPlanner::situation(pay(2, {2026, 3, 19}, 5, "B"), nullptr, tuesday).toStdString(),
        "vence em 2 dias");
}
