#include "LedgerFixture.h"

#include "ledger/LedgerStatement.h"
#include "ledger/SelectedMonth.h"

#include <gtest/gtest.h>

class FilterRows : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        entry(1, "P", "2009-03-01", "10", nullptr, nullptr, "N");      // in the month, open
        entry(2, "P", "2009-03-31", "20", nullptr, "20", "S");         // in the month, settled
        entry(3, "R", "2009-01-15", nullptr, "30", nullptr, "N");      // earlier, open
        entry(4, "R", "2009-05-10", nullptr, "40", nullptr, "N");      // two months ahead, open
        entry(5, "P", "2009-02-28", "50", nullptr, "50", "S");         // earlier, settled
        entry(6, "P", "2009-03-15", "60", nullptr, nullptr, nullptr);  // in month, empty flag
        entry(7, "P", "2009-04-01", "70", nullptr, nullptr, nullptr);  // later, empty flag
    }
};

TEST_F(FilterRows, EachCombinationSelectsItsRows)
{
    start(3, 2009);
    struct Case {
        bool atrasados, ocultar, tudo;
        QSet<int> rows;
    };
    const Case cases[] = {
        {false, false, false, {1, 2, 6}},
        {true, false, false, {1, 2, 3, 4, 6}},
        {false, true, false, {1}},
        {true, true, false, {1, 3, 4}},
        {false, true, true, {1, 2, 3, 4, 5, 6, 7}},
        {false, false, true, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        ledger->filter().showOverdue = c.atrasados;
        ledger->filter().hideSettled = c.ocultar;
        ledger->filter().showAll = c.tudo;
        ASSERT_TRUE(ledger->reload());
        EXPECT_EQ(loadedCodes(), c.rows) << c.atrasados << c.ocultar << c.tudo;
    }
    // Rows come ordered by date.
    RecordSet& rs = dm->IbLancamentos;
    for (int i = 1; i < rs.recordCount(); ++i)
        EXPECT_LE(rs.valueAt(i - 1, rs["DATA"]).toDate(), rs.valueAt(i, rs["DATA"]).toDate());
}

TEST_F(FilterRows, MonthStepsReloadAndKeepTheFilters)
{
    start(3, 2009);
    ledger->filter().hideSettled = true;
    ledger->stepMonth(-1);
    EXPECT_EQ(ledger->month().label(), "02/2009");
    EXPECT_EQ(loadedCodes(), QSet<int>());  // entry 5 is settled
    ledger->stepMonth(1);
    ledger->stepMonth(1);
    EXPECT_EQ(ledger->month().label(), "04/2009");
    EXPECT_TRUE(ledger->filter().hideSettled);
    EXPECT_EQ(loadedCodes(), QSet<int>());  // entry 7's flag is empty
    EXPECT_TRUE(ledger->condition().contains("'04/01/2009' and '04/30/2009'"));
}

TEST_F(FilterRows, PendingChangeIsPostedBeforeTheReload)
{
    start(3, 2009);
    RecordSet& rs = dm->IbLancamentos;
    ASSERT_TRUE(rs.locate("CODIGO", 1));
    ASSERT_TRUE(rs.edit());
    rs["HISTORICO"].setValue(QStringLiteral("Aluguel março"));
    ledger->stepMonth(1);
    EXPECT_EQ(ledger->month().label(), "04/2009");
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO=1").toString(),
              QStringLiteral("Aluguel março"));

    // A row that cannot be posted (no counterparty) keeps the user on it: no month step.
    rs.append();
    rs["FORNECEDOR"].clear();
    ledger->stepMonth(1);
    EXPECT_EQ(ledger->month().label(), "04/2009");
    EXPECT_TRUE(rs.editing());
    EXPECT_FALSE(prompter.notices.isEmpty());
}

// The ledger opened on a bill: the bill's month, reloaded, with the bill current; a bill the
// filters leave out is not shown, and a pending row that cannot be posted keeps the ledger as it
// is.
TEST_F(FilterRows, ShowEntryGoesToTheMonthOfTheEntry)
{
    start(3, 2009);
    RecordSet& rs = dm->IbLancamentos;
    EXPECT_TRUE(ledger->showEntry(QDate(2009, 5, 10), 4));
    EXPECT_EQ(ledger->month().label(), "05/2009");
    EXPECT_EQ(rs["CODIGO"].asInteger(), 4);

    ledger->filter().hideSettled = true;
    EXPECT_FALSE(ledger->showEntry(QDate(2009, 3, 31), 2));
    EXPECT_EQ(ledger->month().label(), "03/2009");
    EXPECT_TRUE(ledger->showEntry(QDate(2009, 3, 1), 1));
    EXPECT_EQ(rs["CODIGO"].asInteger(), 1);

    rs.append();
    rs["FORNECEDOR"].clear();
    EXPECT_FALSE(ledger->showEntry(QDate(2009, 1, 15), 3));
    EXPECT_EQ(ledger->month().label(), "03/2009");
    EXPECT_TRUE(rs.editing());
}
