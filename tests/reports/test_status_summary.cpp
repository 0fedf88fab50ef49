// The status summary: its four sums over a small ledger as of a fixed day.
#include "StatusFixture.h"

namespace {

const QString kPagarVencidos = QStringLiteral("A PAGAR VENCIDOS ATE HOJE");
const QString kPagarMes = QStringLiteral("A PAGAR NO MES");
const QString kReceberVencidos = QStringLiteral("A RECEBER VENCIDOS ATE HOJE");
const QString kReceberMes = QStringLiteral("A RECEBER NO MES");

QVariant amount(double v)
{
    return QVariant(v);
}
const QVariant none;

}  // namespace

TEST_F(StatusTest, OpenEntriesCountByDateAndFlag)
{
    // Yesterday's open entry counts in both "A PAGAR" rows, tomorrow's in neither, a settled one
    // and one without a flag in none. The receive rows take only VALOR_RECEBIDO.
    entry(1, "P", kToday.addDays(-1), 100, 0, "N");
    entry(2, "P", kToday.addDays(1), 40, 0, "N");
    entry(3, "P", kToday.addDays(-2), 7, 0, "S");
    entry(4, "P", kToday.addDays(-2), 9, 0, nullptr);
    entry(5, "R", kToday, 0, 250, "N");
    entry(6, "R", QDate(2024, 2, 10), 0, 30, "N");  // overdue, last month
    entry(7, "E", kToday.addDays(-5), 5, 0, "X");   // any type and any flag but "S"

    const auto s = read(QDate(2024, 3, 1));
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.at(kPagarVencidos), amount(105));
    EXPECT_EQ(s.at(kPagarMes), amount(105));
    EXPECT_EQ(s.at(kReceberVencidos), amount(280));
    EXPECT_EQ(s.at(kReceberMes), amount(250));
}

TEST_F(StatusTest, YesterdayInTheMonthBeforeCountsOnlyAsOverdue)
{
    const QDate firstOfApril(2024, 4, 1);
    entry(1, "P", firstOfApril.addDays(-1), 100, 0, "N");
    const auto s = read(firstOfApril, firstOfApril);
    EXPECT_EQ(s.at(kPagarVencidos), amount(100));
    EXPECT_EQ(s.at(kPagarMes), none);
}

TEST_F(StatusTest, TheSelectedMonthBoundsTheMonthRows)
{
    entry(1, "P", QDate(2024, 1, 31), 1, 0, "N");
    entry(2, "P", QDate(2024, 2, 1), 20, 0, "N");
    entry(3, "P", QDate(2024, 3, 14), 300, 0, "N");
    entry(4, "R", QDate(2024, 2, 29), 0, 4000, "N");
    struct Case {
        QDate monthStart;
        QVariant pagarMes, receberMes;
    };
    const Case cases[] = {
        {QDate(2024, 3, 1), amount(300), none},
        // A later month starts after today: nothing is due in it up to today.
        {QDate(2024, 4, 1), none, none},
        {QDate(2025, 1, 1), none, none},
        // An earlier month runs from its first day up to today.
        {QDate(2024, 2, 1), amount(320), amount(4000)},
        {QDate(2024, 1, 1), amount(321), amount(4000)},
    };
    for (const Case& c : cases) {
        const auto s = read(c.monthStart);
        const std::string at = c.monthStart.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(s.at(kPagarVencidos), amount(321)) << at;
        EXPECT_EQ(s.at(kReceberVencidos), amount(4000)) << at;
        EXPECT_EQ(s.at(kPagarMes), c.pagarMes) << at;
        EXPECT_EQ(s.at(kReceberMes), c.receberMes) << at;
    }
}

TEST_F(StatusTest, NoOpenEntriesLeavesEveryRowEmpty)
{
    entry(1, "P", kToday.addDays(-3), 50, 0, "S");
    StatusSummary s(dm);
    s.open(kToday, QDate(2024, 3, 1));
    const RecordSet& rs = s.IbExecuta_sql;
    ASSERT_EQ(rs.recordCount(), 4);
    for (int i = 0; i < rs.recordCount(); ++i) {
        EXPECT_TRUE(rs.valueAt(i, rs["SUM"]).isNull()) << i;
        EXPECT_EQ(rs.displayTextAt(i, rs["SUM"]), QString()) << i;
        // The label column is a fixed text as wide as the longest label.
        EXPECT_EQ(rs.valueAt(i, rs["F_1"]).toString().size(), 27) << i;
    }
}

TEST_F(StatusTest, SeesWhatTheMainWindowCommittedOnly)
{
    entry(1, "P", kToday.addDays(-1), 100, 0, "N");
    RecordSet& lanc = dm.IbLancamentos;
    lanc.open();
    lanc.append();
    lanc["FORNECEDOR"].setValue(1);
    lanc["DATA"].setValue(kToday);
    lanc["VALOR_PAGO"].setValue(11.0);
    lanc["EFETIVADO"].setValue(QStringLiteral("N"));
    ASSERT_TRUE(lanc.post());
    EXPECT_EQ(read(QDate(2024, 3, 1)).at(kPagarVencidos), amount(100));
    dm.IBTransaction1.commitRetaining();
    EXPECT_EQ(read(QDate(2024, 3, 1)).at(kPagarVencidos), amount(111));
}
