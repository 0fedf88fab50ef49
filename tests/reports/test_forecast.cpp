// The cash-flow forecast as a pure function: cases taken from the ways other programs' forecasts
// went wrong, the replication's month mark, and properties over a generated database.
#include "PlainRows.h"
#include "TempDatabase.h"

#include "reports/Forecast.h"
#include "reports/ForecastEventsModel.h"
#include "ledger/ReplicationMark.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using Kind = ForecastEvent::Kind;

// An unparsable string gives an invalid QDate.
QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// A small book of accounts, entries and standard entries; today is Wednesday 13/01/2027.
struct Book {
    QDate today = day("2027-01-13");
    std::vector<AccountRow> accounts;
    std::vector<EntryRow> entries;
    std::vector<StandardEntryRow> standard;
    // 9999 is the counterparty the transfer test puts on both legs.
    QHash<int, QString> names{{1, QStringLiteral("Ana")}, {9999, QStringLiteral("MOV BANCOS")}};
    int nextCode = 1;

    // accounts[0] is the cash box (code 1, opening 0), and accounts[1] is Itaú (code 5, 100000
    // cents, R$ 1.000,00). Tests index accounts[1] for Itaú, so this order matters.
    Book()
    {
        account(1, "CAIXA - DINHEIRO", 0);
        account(5, "Itaú", 100000);
    }
    // A nullopt opening means the account has none; openedOn is set only when a date is given. The
    // method returns the book so calls can be chained.
    Book& account(int code, const char* name, std::optional<qint64> opening,
                  const char* opened = nullptr, qint64 limit = 0)
    {
        AccountRow a;
        a.code = code;
        a.name = QString::fromUtf8(name);
        a.opening = opening;
        if (opened)
            a.openedOn = day(opened);
        a.limit = limit;
        accounts.push_back(a);
        return *this;
    }
    // An entry on `account`: pay < 0 cents to pay, > 0 to receive.
    EntryRow& add(int account, const char* due, qint64 amount, bool settled,
                  const char* history = "Conta")
    {
        EntryRow e;
        e.code = nextCode++;
        e.account = account;
        e.counterparty = 1;
        // The sign picks both the type and the column that gets the absolute value; a zero amount
        // gives type R with receive 0.
        e.type = amount < 0 ? QStringLiteral("P") : QStringLiteral("R");
        e.date = due ? day(due) : QDate();
        (amount < 0 ? e.pay : e.receive) = std::llabs(amount);
        e.settled = settled;
        if (settled)
            e.settledAmount = std::llabs(amount);
        e.history = QString::fromUtf8(history);
        entries.push_back(e);
        // The reference points into entries and a later push_back invalidates it, so callers
        // finish editing one entry before adding the next.
        return entries.back();
    }
    // A standard entry on Itaú whose amount is stored positive whatever its type; a 'P' entry of
    // 30000 is projected as -30000. instalments empty means no end, and current is the instalment
    // already reached.
    StandardEntryRow& fixed(int code, const char* date, qint64 amount, const char* history,
                            std::optional<int> instalments = {}, int current = 0,
                            const char* type = "P", int counterparty = 1)
    {
        StandardEntryRow s;
        s.code = code;
        s.counterparty = counterparty;
        s.type = QString::fromLatin1(type);
        s.date = day(date);
        s.amount = amount;
        s.history = QString::fromUtf8(history);
        s.account = 5;
        s.instalments = instalments;
        s.currentInstalment = current;
        standard.push_back(s);
        return standard.back();
    }
    ForecastInput input() const
    {
        return Forecast::fromRows(accounts, entries, standard, names, today);
    }
    ForecastResult run(ForecastOptions o = {}) const { return Forecast::compute(input(), o); }
    // A forecast of one account over the given number of days.
    static ForecastOptions only(int account, int horizon = 90)
    {
        ForecastOptions o;
        o.account = account;
        o.horizon = horizon;
        return o;
    }
};

// Throwing turns a wrong account code into a test failure instead of a read of nothing.
const ForecastAccount& accountOf(const ForecastResult& r, int code)
{
    for (const ForecastAccount& a : r.accounts)
        if (a.code == code)
            return a;
    throw std::runtime_error("no such account");
}

std::vector<ForecastEvent> eventsOf(const ForecastResult& r, Kind kind)
{
    std::vector<ForecastEvent> found;
    for (const ForecastEvent& e : r.events)
        if (e.kind == kind)
            found.push_back(e);
    return found;
}

// daily[0] is r.today. A day before today turns into a huge index after the cast, and at() then
// throws.
qint64 at(const ForecastResult& r, const char* iso)
{
    return r.daily.at(size_t(r.today.daysTo(day(iso))));
}

}  // namespace

// Balance: 100000 - 30000 - 2000 - 4000 = 64000. The overdue 45000 lands today, making daily[0]
// 19000. The partial's remaining 10000 - 4000 = 6000 on 25/01 leaves 13000 at the end.
TEST(ForecastBalances, TodayStartsFromTheAccountBalanceAndEveryEntryCountsOnce)
{
    Book b;
    b.add(5, "2027-01-10", -30000, true);   // paid: in the balance
    b.add(5, "2027-01-13", -2000, true);    // settled today: in the balance, not again
    b.add(5, "2026-12-20", -45000, false);  // overdue: today, once
    EntryRow& partial = b.add(5, "2027-01-25", -10000, false, "Parcial");
    partial.settledAmount = 4000;
    partial.paidOn = day("2027-01-12");  // the bank says part of it went yesterday
    const ForecastResult r = b.run(Book::only(5));
    const Balance balance = AccountBalance::compute(b.accounts[1], b.entries, b.today);
    ASSERT_EQ(balance.cents, 100000 - 30000 - 2000 - 4000);
    // The first row is the balance itself.
    EXPECT_EQ(r.events.front().kind, Kind::Opening);
    EXPECT_EQ(r.events.front().description, QStringLiteral("Saldo atual em 13/01"));
    EXPECT_EQ(r.events.front().balance, balance.cents);
    EXPECT_EQ(r.opening, balance.cents);
    // The overdue bill: one row today, never in the past.
    const auto overdue = eventsOf(r, Kind::OverduePay);
    ASSERT_EQ(overdue.size(), 1u);
    EXPECT_EQ(overdue[0].date, b.today);
    EXPECT_EQ(overdue[0].amount, -45000);
    EXPECT_EQ(overdue[0].description, QStringLiteral("Pagamentos vencidos em aberto (1)"));
    EXPECT_EQ(r.daily[0], balance.cents - 45000);
    // The partial settlement's remaining part on its due date.
    const auto due = eventsOf(r, Kind::Due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].date, day("2027-01-25"));
    EXPECT_EQ(due[0].amount, -6000);
    EXPECT_EQ(r.daily.back(), balance.cents - 45000 - 6000);

    // Without the overdue ones, no overdue row.
    ForecastOptions o = Book::only(5);
    o.includeOverdue = false;
    EXPECT_TRUE(eventsOf(b.run(o), Kind::OverduePay).empty());
}

// Both legs of the transfer are settled yet dated 01/02, so across all accounts the total does not
// move that day. Code 7 has no account row, so it gets a "(apagada)" name and ends at -1500.
TEST(ForecastAccounts, TransfersNetToZeroAndEveryAccountIsKept)
{
    Book b;
    b.account(6, "Poupança", 0);
    // A transfer: a payment out of Itaú and a receipt into the savings, booked ahead.
    EntryRow& out = b.add(5, "2027-02-01", -50000, true, "Transferência");
    out.counterparty = 9999;
    EntryRow& in = b.add(6, "2027-02-01", 50000, true, "Transferência");
    in.counterparty = 9999;
    // An entry on an account deleted since, and one carrying both amounts.
    b.add(7, "2027-01-20", -1500, false);
    EntryRow& both = b.add(5, "2027-01-22", 0, false, "Empréstimo");
    both.type = QStringLiteral("E");
    both.pay = 10000;
    both.receive = 30000;
    both.settledAmount = 15000;
    both.paidOn = day("2027-01-05");

    const ForecastResult all = b.run();
    EXPECT_EQ(at(all, "2027-02-01"), at(all, "2027-01-31"));
    EXPECT_EQ(accountOf(all, 7).name, QStringLiteral("Conta 7 (apagada)"));
    EXPECT_EQ(accountOf(all, 7).daily.back(), -1500);
    // The settled part of the loan is in the balance (-10000 + 5000), the rest to receive.
    EXPECT_EQ(accountOf(all, 5).balance.cents, 100000 - 5000);
    // 95000 + the 25000 still to receive on the loan - the 50000 transfer out = 70000 at the end
    // of the horizon.
    EXPECT_EQ(accountOf(all, 5).daily.back(), 100000 - 5000 + 25000 - 50000);
    const ForecastResult itau = b.run(Book::only(5));
    EXPECT_EQ(at(itau, "2027-02-01") - at(itau, "2027-01-31"), -50000);
    const ForecastResult savings = b.run(Book::only(6));
    EXPECT_EQ(at(savings, "2027-02-01"), 50000);
    // The settled entries dated ahead are counted on their day, and said so.
    EXPECT_TRUE(itau.notes.contains(QStringLiteral(
        "1 lançamento já efetivado tem data futura; a previsão o conta nessa data.")));
}

// Nubank has no opening, so its settled -3000 starts from zero. Bradesco opened on 01/03/2025: of
// 20000, only the -1000 after that date counts, giving 19000, and the two earlier entries (-7000,
// -100) are only reported in a note.
TEST(ForecastAccounts, OpeningBalanceAndOpeningDate)
{
    Book b;
    b.account(8, "Nubank", std::nullopt);
    b.account(9, "Bradesco", 20000, "2025-03-01");
    b.add(8, "2026-12-01", -3000, true);
    b.add(9, "2025-02-10", -7000, true);  // before the account was opened
    b.add(9, "2025-02-11", -100, true);
    b.add(9, "2025-03-02", -1000, true);

    const ForecastResult nubank = b.run(Book::only(8));
    EXPECT_EQ(nubank.opening, -3000);
    EXPECT_TRUE(nubank.notes.contains(QStringLiteral(
        "A conta 'Nubank' não tem saldo inicial; a previsão começa do zero. Informe o 'Saldo "
        "Inicial' na página Banco.")));
    const ForecastResult bradesco = b.run(Book::only(9));
    EXPECT_EQ(bradesco.opening, 19000);
    EXPECT_TRUE(bradesco.notes.contains(QStringLiteral(
        "2 lançamentos anteriores à abertura da conta (01/03/2025) não entram no saldo.")));
}

TEST(ForecastStandardEntries, ProjectedWhereNovoMesHasNotRunYet)
{
    struct Case {
        const char* what;
        std::function<void(Book&)> fill;
        // The projected rows (date moved to a business day, description, amount).
        std::vector<std::tuple<const char*, const char*, qint64>> rows;
        const char* note;
    };
    // Horizon 90 from 13/01/2027 runs to 13/04/2027, so day-5 entries reach April and the day-31
    // rent does not reach April 30.
    const Case cases[] = {
        {"one instalment left appears once",
         [](Book& b) { b.fixed(1, "2026-01-20", 30000, "Carro", 12, 11); },
         {{"2027-01-20", "(padrão) Ana — Carro Parc.: 12 de 12", -30000}},
         nullptr},
        {"a completed plan is not projected",
         [](Book& b) { b.fixed(1, "2026-01-20", 30000, "Carro", 12, 12); },
         {},
         "O lançamento padrão 'Carro' já completou 12 de 12 parcelas; a previsão não o inclui, mas "
         "o 'Novo Mês' continuará a gerá-lo até que seja apagado."},
        {"day 31 on the last day of February, moved off its Sunday",
         [](Book& b) {
             // January and March already carry their marks, so only February is projected; its 31
             // becomes the 28th, a Sunday, which moves to Monday 01/03.
             b.fixed(1, "2026-12-31", 1000, "Aluguel");
             EntryRow& jan = b.add(5, "2027-01-31", -1000, false, "Aluguel Ref 1/2027");
             jan.counterparty = 1;
             EntryRow& mar = b.add(5, "2027-03-31", -1000, false, "Aluguel Ref 3/2027");
             mar.counterparty = 1;
         },
         {{"2027-03-01", "(padrão) Ana — Aluguel", -1000}},
         nullptr},
        {"the months already produced carry the mark",
         [](Book& b) {
             b.fixed(1, "2026-01-05", 5000, "Luz");
             for (const char* d : {"2027-01-05", "2027-02-05", "2027-03-05"})
                 b.add(5, d, -5000, false,
                       qPrintable(QStringLiteral("Luz") +
                                  ReplicationMark::text(day(d).month(), day(d).year())));
         },
         {{"2027-04-05", "(padrão) Ana — Luz", -5000}},
         nullptr},
        {"two of the same counterparty and type, one produced: the higher code is projected",
         [](Book& b) {
             b.fixed(1, "2026-01-25", 1000, "Escola Pedro");
             b.fixed(2, "2026-01-25", 2000, "Escola Júlia");
             b.add(5, "2027-01-25", -1000, false, "Escola Pedro Ref 1/2027");
         },
         {{"2027-01-25", "(padrão) Ana — Escola Júlia", -2000},
          {"2027-02-25", "(padrão) Ana — Escola Pedro", -1000},
          {"2027-02-25", "(padrão) Ana — Escola Júlia", -2000},
          {"2027-03-25", "(padrão) Ana — Escola Pedro", -1000},
          {"2027-03-25", "(padrão) Ana — Escola Júlia", -2000}},
         nullptr},
        {"this month's day has passed: placed today",
         [](Book& b) { b.fixed(1, "2026-01-05", 120000, "Salário", {}, 0, "R"); },
         {{"2027-01-13", "(padrão ainda não lançado) Ana — Salário", 120000},
          {"2027-02-05", "(padrão) Ana — Salário", 120000},
          {"2027-03-05", "(padrão) Ana — Salário", 120000},
          {"2027-04-05", "(padrão) Ana — Salário", 120000}},
         nullptr},
        {"a produced entry whose mark was removed is projected again, and said so",
         [](Book& b) {
             b.fixed(1, "2026-01-05", 5000, "Luz");
             b.add(5, "2027-02-05", -5000, false, "Luz de fevereiro");
         },
         {{"2027-01-13", "(padrão ainda não lançado) Ana — Luz", -5000},
          {"2027-02-05", "(padrão) Ana — Luz", -5000},
          {"2027-03-05", "(padrão) Ana — Luz", -5000},
          {"2027-04-05", "(padrão) Ana — Luz", -5000}},
         "O lançamento padrão 'Luz' está previsto em 02/2027, mas já há um título de Ana nesse mês "
         "sem a marca 'Ref 2/2027'; se o 'Novo Mês' o gerou, a previsão o conta duas vezes."},
        {"without an amount, not projected",
         [](Book& b) { b.fixed(1, "2026-01-20", 0, "Doação").amount.reset(); },
         {},
         "1 lançamento padrão sem valor não entra na previsão."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        c.fill(b);
        ForecastOptions o = Book::only(5, 90);
        const ForecastResult r = b.run(o);
        std::vector<std::tuple<QDate, QString, qint64>> got, want;
        for (const ForecastEvent& e : r.events)
            if (e.kind == Kind::Standard || e.kind == Kind::StandardLate)
                got.emplace_back(e.date, e.description, e.amount);
        for (const auto& [d, text, amount] : c.rows)
            want.emplace_back(day(d), QString::fromUtf8(text), amount);
        EXPECT_EQ(got, want);
        if (c.note) {
            EXPECT_TRUE(r.notes.contains(QString::fromUtf8(c.note)))
                << r.notes.join('\n').toStdString();
        }
        // Without the option nothing is projected.
        o.includeStandard = false;
        EXPECT_TRUE(eventsOf(b.run(o), Kind::Standard).empty());
    }
    // February's due date itself is its last day.
    Book february;
    february.fixed(1, "2026-12-31", 1000, "Aluguel");
    // With horizon 60, event 0 is January's 31st, a Sunday moved to 01/02. Event 1 is February's,
    // whose due date is clamped to the 28th while its placed date moves to 01/03.
    EXPECT_EQ(eventsOf(february.run(Book::only(5, 60)), Kind::Standard).at(1).dueDate,
              day("2027-02-28"));

    // Day 31 in a leap year's February, which is Carnaval Tuesday in 2028.
    Book leap;
    leap.today = day("2028-02-02");
    leap.fixed(1, "2026-12-31", 1000, "Aluguel");
    const auto leapFebruary = eventsOf(leap.run(Book::only(5, 30)), Kind::Standard);
    ASSERT_FALSE(leapFebruary.empty());
    // In a leap year the 31st clamps to 29 February; the placed date is the next business day.
    EXPECT_EQ(leapFebruary[0].dueDate, day("2028-02-29"));
    EXPECT_EQ(leapFebruary[0].date, day("2028-03-01"));
}

TEST(ForecastDates, DueDatesMoveToTheNextBusinessDay)
{
    struct Case {
        const char* what;
        const char* today;
        const char* due;
        const char* placed;
        Kind kind;
    };
    // Dates around 13/01/2027: the 16th is a Saturday, the 17th a Sunday, and the 15th and 18th
    // are Friday and Monday.
    const Case cases[] = {
        {"a Saturday lands on Monday", "2027-01-13", "2027-01-16", "2027-01-18", Kind::Due},
        {"Carnaval Tuesday lands on Wednesday", "2027-01-13", "2027-02-09", "2027-02-10",
         Kind::Due},
        {"due Saturday, today Sunday: not overdue, Monday", "2027-01-17", "2027-01-16",
         "2027-01-18", Kind::Due},
        {"due Friday, today Monday: overdue, today", "2027-01-18", "2027-01-15", "2027-01-18",
         Kind::OverduePay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book b;
        b.today = day(c.today);
        b.add(5, c.due, -1000, false);
        const ForecastResult r = b.run(Book::only(5));
        const auto placed = eventsOf(r, c.kind);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].date, day(c.placed));
    }
}

TEST(ForecastOutput, HeadlineLimitTableOrderAndNotes)
{
    Book b;
    b.accounts[1].limit = 100000;  // Itaú: R$ 1.000,00 of credit
    b.account(6, "Cartão", 0);
    b.add(5, "2027-03-18", -331240, false, "Aluguel");
    b.add(5, "2027-03-18", 50000, false, "Reembolso");  // inflow the same day, after it
    b.add(5, "2027-03-18", -1000, false, "Padaria");
    b.add(6, "2027-02-05", -9900, false, "Fatura");
    b.add(1, "2027-01-20", -100, false);
    b.add(1, "2027-01-21", -100, false);
    b.add(1, "2027-01-22", -100, false);
    b.add(5, "2027-06-30", -500, false);  // beyond 90 days

    // Itaú: 100000 - 331240 - 1000 = -232240, then +50000 = -182240, the lowest balance shown. It
    // passes the -100000 limit that day. The June entry falls after the horizon's end on 13/04 and
    // only shows in the note.
    const ForecastResult itau = b.run(Book::only(5));
    EXPECT_EQ(itau.headline,
              QStringLiteral("Menor saldo previsto: -R$ 1.822,40 em 18/03/2027 (Itaú)\n"
                             "O saldo previsto passa do limite da conta Itaú (R$ 1.000,00) em "
                             "18/03/2027."));
    EXPECT_EQ(itau.limit, 100000);
    // Outflows before inflows within the day; the forecast on the day's last row only.
    std::vector<qint64> amounts;
    std::vector<bool> withBalance;
    for (const ForecastEvent& e : itau.events)
        if (e.date == day("2027-03-18")) {
            amounts.push_back(e.amount);
            withBalance.push_back(e.balance.has_value());
        }
    // The rows were added as Aluguel, Reembolso, Padaria; the forecast orders them outflows first.
    EXPECT_EQ(amounts, (std::vector<qint64>{-331240, -1000, 50000}));
    EXPECT_EQ(withBalance, (std::vector<bool>{false, false, true}));
    // The last event is 18/03's last row, because nothing else falls inside the horizon after it.
    EXPECT_EQ(itau.events.back().balance, at(itau, "2027-03-18"));
    EXPECT_TRUE(itau.notes.contains(
        QStringLiteral("1 título vence depois de 90 dias; aumente o horizonte para vê-lo.")));

    // With every account included there is no single limit. The cash box goes to -100 on 20/01 and
    // the card to -9900 on 05/02.
    const ForecastResult all = b.run();
    EXPECT_EQ(all.limit, 0);
    EXPECT_EQ(
        all.headline.section('\n', 1),
        QStringLiteral("Contas que ficam negativas: CAIXA - DINHEIRO (20/01), Cartão (05/02), "
                       "Itaú (18/03)."));
    // Three of the eight open entries are on the cash box.
    EXPECT_TRUE(all.notes.contains(QStringLiteral(
        "37% dos títulos em aberto estão na conta CAIXA - DINHEIRO (padrão de lançamento); a "
        "previsão por conta pode enganar.")));

    // The reminders' line names the account that goes below zero first.
    EXPECT_EQ(Forecast::negativeWarning(itau),
              QStringLiteral("Saldo previsto negativo em 7 dias (CAIXA - DINHEIRO, -R$ 1,00)"));

    Book calm;
    calm.add(5, "2027-02-01", 5000, false);
    const ForecastResult calmResult = calm.run(Book::only(5, 60));
    EXPECT_EQ(calmResult.headline,
              QStringLiteral("O saldo previsto fica positivo nos próximos 60 dias."));
    EXPECT_EQ(Forecast::negativeWarning(calmResult), QString());

    Book empty;
    // With Itaú's opening at zero and no entries there is nothing to forecast.
    empty.accounts[1].opening = 0;
    const ForecastResult nothing = empty.run();
    EXPECT_TRUE(nothing.nothing);
    EXPECT_EQ(nothing.headline,
              QStringLiteral("Nada a prever: não há títulos em aberto nem saldo nas contas."));

    Book absurd;
    // A row flagged tooLarge makes the whole result an error instead of a forecast.
    absurd.add(5, "2027-02-01", -1000, false).tooLarge = true;
    EXPECT_EQ(absurd.run().error,
              QStringLiteral("Os valores são grandes demais para calcular a previsão."));
}

TEST(ForecastTable, RowsColumnsAndExpandedOverdueRows)
{
    Book b;
    b.add(5, "2026-12-01", -20000, false, "Luz");
    EntryRow& water = b.add(5, "2026-12-20", -5000, false, "Água");
    water.settledAmount = 1000;
    b.add(5, "2027-01-14", 7000, false, "Reembolso");
    ForecastEventsModel model;
    // The tester checks the model's consistency on every change and stops the test at the first
    // violation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setResult(b.run(Book::only(5)));

    const auto cell = [&](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    EXPECT_EQ(model.headerData(ForecastEventsModel::Balance, Qt::Horizontal).toString(),
              QStringLiteral("Saldo previsto"));
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(0, ForecastEventsModel::Description), QStringLiteral("Saldo atual em 13/01"));
    // R$ 10,00 of the water bill was paid on its due date.
    EXPECT_EQ(cell(0, ForecastEventsModel::Balance), QStringLiteral("R$ 990,00"));
    EXPECT_EQ(cell(0, ForecastEventsModel::Out), QString());
    EXPECT_EQ(cell(1, ForecastEventsModel::Description),
              QStringLiteral("Pagamentos vencidos em aberto (2)"));
    // The overdue row sums Luz's 20000 and the 4000 left of the water bill, taking the balance to
    // 75000.
    EXPECT_EQ(cell(1, ForecastEventsModel::Out), QStringLiteral("R$ 240,00"));
    EXPECT_EQ(cell(1, ForecastEventsModel::Account), QStringLiteral("Itaú"));
    EXPECT_EQ(cell(1, ForecastEventsModel::Balance), QStringLiteral("R$ 750,00"));
    EXPECT_EQ(cell(2, ForecastEventsModel::In), QStringLiteral("R$ 70,00"));
    // The display text is formatted money, while Qt::UserRole gives the raw cents.
    EXPECT_EQ(model.data(model.index(2, ForecastEventsModel::In), Qt::UserRole).toLongLong(), 7000);

    ASSERT_TRUE(model.expandable(1));
    // Expanding inserts one indented row per overdue entry under row 1, each with its own due date
    // and remaining amount. These rows carry no event, so eventAt returns null for them.
    model.expand(1, b.entries, b.names);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(cell(2, ForecastEventsModel::Description), QStringLiteral("    Ana — Luz"));
    EXPECT_EQ(cell(2, ForecastEventsModel::Date), QStringLiteral("01/12/2026"));
    EXPECT_EQ(cell(3, ForecastEventsModel::Out), QStringLiteral("R$ 40,00"));
    EXPECT_EQ(model.eventAt(3), nullptr);
    model.collapse(1);
    EXPECT_EQ(model.rowCount(), 3);
    // The cash box has no entries, leaving only its opening row.
    model.setResult(b.run(Book::only(1)));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(ReplicationMarkParser, OddHistories)
{
    struct Case {
        QString history;
        int month, year;
        bool carries;
    };
    // A mark counts only as " Ref M/YYYY" with no zero before the month, a four-digit year that
    // matches, and no digit right after it.
    const Case cases[] = {
        {"Aluguel", 3, 2027, false},
        {"Aluguel Ref 3/2027", 3, 2027, true},
        {"Aluguel Ref 3/2027 Parc.: 5 de 12", 3, 2027, true},
        {"Aluguel Ref 3/2027", 4, 2027, false},
        {"Aluguel Ref 13/2026", 1, 2026, false},
        {"Aluguel Ref 1/27", 1, 2027, false},
        {"Aluguel Ref 03/2027", 3, 2027, false},
        {"Aluguel Ref 3/20271", 3, 2027, false},
        // A mark in the standard entry's own history, then the replication's.
        {"Acordo Ref 1/2025 Ref 3/2027", 3, 2027, true},
        {"Acordo Ref 1/2025 Ref 3/2027", 1, 2025, false},
        {"Aluguel pago Ref 3/2027 com atraso", 3, 2027, true},
        // Cut off at the column's 150 characters.
        {QString(141, QLatin1Char('x')) + " Ref 3/20", 3, 2027, true},
        {QString(141, QLatin1Char('x')) + " Ref 3/20", 3, 2026, true},
        {QString(141, QLatin1Char('x')) + " Ref 3/20", 4, 2027, false},
        {QString(147, QLatin1Char('x')) + " Re", 3, 2027, false},
        {QString(140, QLatin1Char('x')) + " Ref 3/20", 3, 2027, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history.toStdString());
        EXPECT_EQ(ReplicationMark::carries(c.history, c.month, c.year), c.carries);
    }
    EXPECT_EQ(ReplicationMark::text(3, 2027), QStringLiteral(" Ref 3/2027"));
}

// Properties over a generated database with random days and horizons.
class ForecastProperties : public ::testing::Test {
protected:
    // The database is generated once for the whole suite and shared by its tests, which only read
    // it.
    static void SetUpTestSuite()
    {
        temp = new TempDatabase;
        PlainRows::generate(*temp, 4000, hoje);
    }
    static void TearDownTestSuite()
    {
        delete temp;
        temp = nullptr;
    }
    static inline TempDatabase* temp = nullptr;
    static inline const QDate hoje{2026, 6, 15};
};

TEST_F(ForecastProperties, LinesAddUpAndNothingDependsOnTheOrderOfTheRows)
{
    PlainRows::Connection c(temp->path());
    const std::vector<AccountRow> accounts = PlainRows::accounts(c.db);
    std::vector<EntryRow> entries = PlainRows::entries(c.db);
    const std::vector<StandardEntryRow> standard = PlainRows::standardEntries(c.db);
    const QHash<int, QString> names = PlainRows::counterparties(c.db);

    // Per entry, the settled part plus what is still to receive, minus what is still to pay, must
    // equal receive minus pay, with negatives counted as zero.
    for (const EntryRow& e : entries) {
        const EntryParts p = AccountBalance::parts(e);
        ASSERT_EQ(p.settled + p.toReceive - p.toPay,
                  std::max<qint64>(e.receive, 0) - std::max<qint64>(e.pay, 0))
            << e.code;
    }

    // A fixed seed makes every run draw the same days and shuffles. Round 0 has horizon 30 with
    // both options on; round 2 has 90 with standard entries off; round 5 has 60 with both off.
    std::mt19937 rng(77);
    for (int round = 0; round < 6; ++round) {
        const QDate today = hoje.addDays(std::uniform_int_distribution<int>(-60, 60)(rng));
        const int horizons[] = {30, 60, 90, 180};
        ForecastOptions o;
        o.horizon = horizons[round % 4];
        o.includeStandard = round % 3 != 2;
        o.includeOverdue = round % 2 == 0;
        SCOPED_TRACE(QStringLiteral("%1, %2 dias")
                         .arg(today.toString(Qt::ISODate))
                         .arg(o.horizon)
                         .toStdString());
        const ForecastInput in = Forecast::fromRows(accounts, entries, standard, names, today);
        const ForecastResult all = Forecast::compute(in, o);
        ASSERT_TRUE(all.error.isEmpty());

        // The first row of every account is its balance, the statement's footer figure.
        const std::map<int, Balance> engine = AccountBalance::readAll(c.db, today);
        std::vector<qint64> sum(all.daily.size(), 0);
        for (const ForecastAccount& a : all.accounts) {
            ForecastOptions one = o;
            one.account = a.code;
            const ForecastResult r = Forecast::compute(in, one);
            EXPECT_EQ(r.events.front().balance, engine.at(a.code).cents) << a.code;
            EXPECT_EQ(r.daily, a.daily);
            // Each day's change is that day's events.
            std::vector<qint64> change(r.daily.size(), 0);
            // Each non-opening event adds to its day's change, indexed from today; rebuilding the
            // running total from the opening must give every daily figure.
            for (const ForecastEvent& e : r.events)
                if (e.kind != Kind::Opening)
                    change[size_t(today.daysTo(e.date))] += e.amount;
            qint64 running = r.opening;
            for (size_t i = 0; i < r.daily.size(); ++i) {
                running += change[i];
                ASSERT_EQ(r.daily[i], running) << a.code << " day " << i;
            }
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += a.daily[i];
        }
        // "Todas" is the sum of the accounts, every day.
        EXPECT_EQ(all.daily, sum);

        // Shuffled rows give the same forecast.
        std::vector<EntryRow> shuffled = entries;
        // The shuffles draw from the same generator, so they continue its sequence after the day
        // draws.
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::vector<StandardEntryRow> shuffledStandard = standard;
        std::shuffle(shuffledStandard.begin(), shuffledStandard.end(), rng);
        const ForecastResult again = Forecast::compute(
            Forecast::fromRows(accounts, shuffled, shuffledStandard, names, today), o);
        EXPECT_EQ(again.daily, all.daily);
        ASSERT_EQ(again.events.size(), all.events.size());
        for (size_t i = 0; i < all.events.size(); ++i) {
            EXPECT_EQ(again.events[i].description, all.events[i].description) << i;
            EXPECT_EQ(again.events[i].amount, all.events[i].amount) << i;
            EXPECT_EQ(again.events[i].balance, all.events[i].balance) << i;
        }
        EXPECT_EQ(again.notes, all.notes);
        EXPECT_EQ(again.headline, all.headline);
    }
}
