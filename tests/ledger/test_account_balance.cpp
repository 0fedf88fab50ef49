/*
 * Checks the account balance rule in two ways: as a pure function over entry rows, and as the
 * engine's statement over the same data. The parts tests fix how one entry splits into a moved
 * amount and amounts still to pay or receive, and how doubles become cents. The rule tests sum
 * entries per account from the opening balance to a given day, and count the rows they leave out.
 * The engine tests fill a temporary database and require both ways to give equal Balance maps.
 */
#include "PlainRows.h"
#include "TempDatabase.h"

#include "ledger/AccountBalance.h"
#include "base/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

// An empty date parses to an invalid QDate, and paidOn stays unset unless it is given.
EntryRow entry(int account, const char* date, qint64 pay, qint64 receive, qint64 settledAmount,
               bool settled, const char* paidOn = nullptr)
{
    EntryRow e;
    e.account = account;
    e.date = QDate::fromString(QString::fromLatin1(date), Qt::ISODate);
    if (paidOn)
        e.paidOn = QDate::fromString(QString::fromLatin1(paidOn), Qt::ISODate);
    e.pay = pay;
    e.receive = receive;
    e.settledAmount = settledAmount;
    e.settled = settled;
    return e;
}

}  // namespace

TEST(AccountBalanceParts, EachEntrySplitsIntoWhatMovedAndWhatIsToMove)
{
    struct Case {
        const char* what;
        qint64 pay, receive, settledAmount;
        bool settled;
        qint64 moved, toPay, toReceive;
    };
    // Amounts are in cents. In the mixed case the settled 15000 first covers the pay column's
    // 10000, so 5000 of the receipt moved: -5000 overall, with 25000 left to receive.
    const Case cases[] = {
        {"settled payment", 10000, 0, 0, true, -10000, 0, 0},
        {"settled receipt", 0, 5000, 0, true, 5000, 0, 0},
        {"part of a payment settled", 10000, 0, 3000, false, -3000, 7000, 0},
        {"more settled than owed", 10000, 0, 15000, false, -10000, 0, 0},
        {"part of a receipt settled", 0, 5000, 2000, false, 2000, 0, 3000},
        {"both columns: the pay column first", 10000, 30000, 15000, false, 5000 - 10000, 0, 25000},
        {"both columns settled", 10000, 30000, 0, true, 20000, 0, 0},
        {"an amount below zero counts for nothing", -500, 0, 0, true, 0, 0, 0},
        {"a settled amount below zero settles nothing", 100, 0, -50, false, 0, 100, 0},
        {"no amount", 0, 0, 700, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EntryParts p = AccountBalance::parts(
            entry(1, "2026-01-10", c.pay, c.receive, c.settledAmount, c.settled));
        EXPECT_EQ(p.settled, c.moved);
        EXPECT_EQ(p.toPay, c.toPay);
        EXPECT_EQ(p.toReceive, c.toReceive);
        // Any split must keep moved + to receive - to pay equal to the receipt minus the payment,
        // with amounts below zero counted as zero.
        EXPECT_EQ(p.settled + p.toReceive - p.toPay,
                  std::max<qint64>(c.receive, 0) - std::max<qint64>(c.pay, 0));
    }
}

TEST(AccountBalanceParts, CentsRoundHalfUpOnTheDoubleTheEngineMultiplies)
{
    bool fits = false;
    EXPECT_EQ(AccountBalance::cents(0.29, &fits), 29);
    EXPECT_TRUE(fits);
    EXPECT_EQ(AccountBalance::cents(1234.5), 123450);
    // 0.125 is exact as a double, so 12.5 cents rounds up to 13, and -12.5 rounds up to -12.
    EXPECT_EQ(AccountBalance::cents(0.125), 13);
    EXPECT_EQ(AccountBalance::cents(-0.125), -12);
    // 1.005 is a little below itself as a double.
    EXPECT_EQ(AccountBalance::cents(1.005), 100);
    EXPECT_EQ(AccountBalance::cents(1e300, &fits), 0);
    EXPECT_FALSE(fits);
}

TEST(AccountBalanceRule, OpeningBalanceAndDateAndPaymentDate)
{
    AccountRow itau;
    itau.code = 5;
    itau.name = QStringLiteral("Itaú");
    itau.opening = 100000;
    itau.openedOn = QDate(2025, 3, 1);
    const std::vector<EntryRow> rows{
        entry(5, "2025-02-20", 5000, 0, 0, true),                // before the opening: held by it
        entry(5, "2025-03-01", 0, 20000, 0, true),               // the opening day counts
        entry(5, "2025-02-25", 1000, 0, 0, true, "2025-03-02"),  // paid after the opening
        entry(5, "2025-04-10", 3000, 0, 0, true, "2025-03-20"),  // paid before its due date
        entry(5, "2025-03-25", 700, 0, 0, true),                 // after the day asked
        entry(5, "2025-03-05", 9000, 0, 4000, false),            // part of it paid
        entry(5, "", 100, 0, 0, true),                           // no date at all
        entry(6, "2025-03-05", 99900, 0, 0, true),               // another account
    };
    // By 2025-03-24 these count: the opening, the receipt on the opening day, the payment dated
    // before the opening but paid after it, the one paid before its due date, and only the 4000
    // paid of 9000.
    const Balance b = AccountBalance::compute(itau, rows, QDate(2025, 3, 24));
    EXPECT_EQ(b.cents, 100000 + 20000 - 1000 - 3000 - 4000);
    // The 5000 before the opening and the 100 without a date are counted here, outside the sum;
    // the 700 after the asked day is in neither count.
    EXPECT_EQ(b.beforeOpening, 1);
    EXPECT_EQ(b.settledWithoutDate, 1);
    EXPECT_FALSE(b.withoutOpening);

    AccountRow bare;
    bare.code = 6;
    const Balance six = AccountBalance::compute(bare, rows, QDate(2025, 3, 24));
    EXPECT_EQ(six.cents, -99900);
    EXPECT_TRUE(six.withoutOpening);
    // A code no account has: counted, without asking for an opening balance.
    const std::map<int, Balance> all = AccountBalance::computeAll({itau}, rows, QDate(2025, 3, 24));
    EXPECT_EQ(all.at(6).cents, -99900);
    EXPECT_FALSE(all.at(6).withoutOpening);
}

TEST(AccountBalanceRule, AnAbsurdAmountStopsTheSum)
{
    EntryRow huge = entry(1, "2025-01-01", 0, 0, 0, true);
    huge.pay = std::numeric_limits<qint64>::max();
    huge.receive = 0;
    EntryRow more = huge;
    AccountRow caixa;
    caixa.code = 1;
    // Two payments of the largest qint64 cannot be summed, so compute sets overflow.
    EXPECT_TRUE(AccountBalance::compute(caixa, {huge, more}, QDate(2025, 2, 1)).overflow);
}

// The engine's statement and the pure function over the same rows, read plainly.
class AccountBalanceEngine : public ::testing::Test {
protected:
    TempDatabase temp;
};

TEST_F(AccountBalanceEngine, StatementAgreesWithThePureFunctionOnEveryAccountAndDay)
{
    const QDate hoje(2026, 6, 15);
    PlainRows::generate(temp, 3000, hoje);
    PlainRows::Connection c(temp.path());
    const std::vector<AccountRow> accounts = PlainRows::accounts(c.db);
    const std::vector<EntryRow> rows = PlainRows::entries(c.db);
    ASSERT_GT(rows.size(), 3000u);
    for (const QDate& day : {hoje.addYears(-3), hoje.addDays(-1), hoje, hoje.addDays(45)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        const std::map<int, Balance> pure = AccountBalance::computeAll(accounts, rows, day);
        const std::map<int, Balance> engine = AccountBalance::readAll(c.db, day);
        // Maps compare key by key, so the engine must give the same codes, sums and left-out
        // counts; read then checks each code on its own against the same values.
        EXPECT_EQ(engine, pure);
        // The rows exercise what the rule leaves out.
        EXPECT_GT(pure.at(3).beforeOpening, 0);
        EXPECT_GT(pure.at(1).settledWithoutDate, 0);
        EXPECT_TRUE(pure.count(7));
        for (const auto& [code, balance] : pure)
            EXPECT_EQ(AccountBalance::read(c.db, code, day), balance) << code;
    }
}

TEST_F(AccountBalanceEngine, AnAmountTheEngineCannotHoldInCentsFailsTheStatement)
{
    // The reader marks this 1e300 as tooLarge, and the engine statement throws DatabaseError
    // instead of returning a balance.
    temp.exec(
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO, BANCO) "
         "values (1, 1, 'P', '2025-01-10', 1e300, 'S', 1)"});
    PlainRows::Connection c(temp.path());
    EXPECT_TRUE(PlainRows::entries(c.db).front().tooLarge);
    EXPECT_THROW(AccountBalance::readAll(c.db, QDate(2025, 2, 1)), DatabaseError);
}
