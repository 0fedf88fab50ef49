/*
 * Checks the ledger's monthly balance lines and the money formatting they use. Amounts are held in
 * ten-thousandths and formatted in Brazilian style, right-aligned to thirteen characters but never
 * cut. Each test writes entries, selects a month with start, calls recomputeBalance and compares
 * balance(). That list holds one line per counted entry, then a separator, then the total line,
 * with the settled total after "Efetivado:".
 */
#include "LedgerFixture.h"

#include "ledger/BalanceSummary.h"

#include <gtest/gtest.h>

namespace {
// A space, 54 dashes and a space make 56 characters between the entry lines and the total.
const QString kSeparator = " " + QString(54, '-') + " ";
}

TEST(BalanceFormat, AmountsRightAlignedInThirteen)
{
    struct Case {
        TenThousandths v;
        const char* text;
    };
    // 5 stands for 0.0005 and rounds to 0,00; 50 is 0.005, half a cent, and rounds up to 0,01.
    const Case cases[] = {
        {0, "      R$ 0,00"},
        {12345000, "  R$ 1.234,50"},
        {-12345000, " -R$ 1.234,50"},
        {-2000000, "   -R$ 200,00"},
        {10000000000, "R$ 1.000.000,00"},
        {-1000000000, "-R$ 100.000,00"},
        {-999999900, "-R$ 99.999,99"},
        {5, "      R$ 0,00"},
        {50, "      R$ 0,01"},
        // Beyond the 64-bit range of ten-thousandths.
        {TenThousandths(1234567890123456) * 10000, "R$ 1.234.567.890.123.456,00"},
        {-TenThousandths(9000000000000000000) * 100, "-R$ 90.000.000.000.000.000,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatarMoeda(c.v), QString::fromUtf8(c.text)) << qint64(c.v);
    EXPECT_EQ(AlinharDireita("abc", 5), "  abc");
    EXPECT_EQ(AlinharDireita("abcdef", 5), "abcdef");
}

class Balance : public LedgerFixture {};

TEST_F(Balance, EmptyMonthShowsSeparatorAndZeroTotals)
{
    start(3, 2009);
    ledger->recomputeBalance();
    EXPECT_EQ(ledger->balance(),
              QStringList({kSeparator, " =       R$ 0,00 -> Efetivado:       R$ 0,00"}));
}

TEST_F(Balance, PayEntryWithPartOfItSettled)
{
    entry(1, "P", "2009-03-10", "1234.5", nullptr, "200", "N");
    entry(2, "P", "2009-04-10", "999", nullptr, nullptr, "N");  // another month
    start(3, 2009);
    ledger->recomputeBalance();
    const QStringList expected = {" -   R$ 1.234,50 -> Efetivado:     R$ 200,00", kSeparator,
                                  " =  -R$ 1.234,50 -> Efetivado:    -R$ 200,00"};
    EXPECT_EQ(ledger->balance(), expected);
    // A line is 3 characters of sign, a 13-character amount, the 15 of " -> Efetivado: " and
    // another 13-character amount: 44 in all.
    EXPECT_EQ(ledger->balance().front().size(), 44);
}

TEST_F(Balance, LoansCountOnTheirSideOtherTypesAreIgnored)
{
    entry(1, "R", "2009-03-05", nullptr, "1000", "1000", "S");
    entry(2, "E", "2009-03-06", nullptr, "300", nullptr, "N");  // loan received: income
    entry(3, "E", "2009-03-07", "100", nullptr, "100", "S");    // loan paid: expense
    entry(4, "X", "2009-03-08", "5000", "7000", nullptr, "N");  // other type: no line
    entry(5, "P", "2009-03-09", "0", nullptr, nullptr, "N");    // zero amount: not counted
    start(3, 2009);
    ledger->recomputeBalance();
    const QStringList& s = ledger->balance();
    ASSERT_EQ(s.size(), 5) << s.join("\n").toStdString();
    EXPECT_TRUE(s.contains(" +   R$ 1.000,00 -> Efetivado:   R$ 1.000,00"));
    EXPECT_TRUE(s.contains(" +     R$ 300,00 -> Efetivado:       R$ 0,00"));
    EXPECT_TRUE(s.contains(" -     R$ 100,00 -> Efetivado:     R$ 100,00"));
    // The total is 1000 + 300 - 100 = 1200; the settled total is 1000 - 100 = 900, since the open
    // loan adds nothing.
    EXPECT_EQ(s.last(), " =   R$ 1.200,00 -> Efetivado:     R$ 900,00");
}

TEST_F(Balance, LargeAmountsAreShownWhole)
{
    entry(1, "R", "2009-03-05", nullptr, "2500000", nullptr, "N");
    entry(2, "P", "2009-03-06", "2700000.25", nullptr, nullptr, "N");
    start(3, 2009);
    ledger->recomputeBalance();
    const QStringList& s = ledger->balance();
    EXPECT_TRUE(s.contains(" - R$ 2.700.000,25 -> Efetivado:       R$ 0,00"));
    // 2500000 - 2700000.25 = -200000.25, which is longer than thirteen characters and is shown
    // whole.
    EXPECT_EQ(s.last(), " = -R$ 200.000,25 -> Efetivado:       R$ 0,00");
}

TEST_F(Balance, SumsOfTheLargestAmountsDoNotOverflow)
{
    // Amounts stored before the maximum was enforced, and sums of many amounts near it.
    entry(1, "R", "2009-03-05", nullptr, "1234567890123456", nullptr, "N");
    entry(2, "P", "2009-03-06", "999999999999.99", nullptr, "999999999999.99", "S");
    entry(3, "P", "2009-03-07", "999999999999.99", nullptr, nullptr, "N");
    start(3, 2009);
    ledger->recomputeBalance();
    const QStringList& s = ledger->balance();
    EXPECT_TRUE(s.contains(" + R$ 1.234.567.890.123.456,00 -> Efetivado:       R$ 0,00"))
        << s.join("\n").toStdString();
    // 1234567890123456 - 2 × 999999999999.99 = 1232567890123456.02, and only the first payment is
    // settled.
    EXPECT_EQ(s.last(), " = R$ 1.232.567.890.123.456,02 -> Efetivado: -R$ 999.999.999.999,99");
    // Both doubles give the same text, so the conversion limits values this large; a negative one
    // keeps its sign.
    EXPECT_EQ(FormatarMoeda(toTenThousandths(1e300)), FormatarMoeda(toTenThousandths(1e40)));
    EXPECT_TRUE(FormatarMoeda(toTenThousandths(-1e300)).startsWith("-R$ "));
}

TEST_F(Balance, SkippedWhileTheLedgerDisplayIsOff)
{
    start(3, 2009);
    ledger->recomputeBalance();
    const QStringList before = ledger->balance();
    entry(1, "R", "2009-03-05", nullptr, "10", nullptr, "N");
    dm->IbLancamentos.disableControls();
    // While the record set's controls are disabled, recomputeBalance leaves the lines as they
    // were; after enableControls the new entry shows.
    ledger->recomputeBalance();
    EXPECT_EQ(ledger->balance(), before);
    dm->IbLancamentos.enableControls();
    ledger->recomputeBalance();
    EXPECT_NE(ledger->balance(), before);
}
