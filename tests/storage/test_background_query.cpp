// Statements read on a thread of their own: rows and their columns, the engine's text of an
// error, a statement interrupted by cancel(), and the connection kept for the next request.
#include "DataModuleFixture.h"

#include "storage/BackgroundQuery.h"

#include <QTest>

#include <optional>

namespace {

class BackgroundQueryTest : public DataModuleTest {
protected:
    BackgroundQuery::Result ask(std::vector<BackgroundQuery::Statement> statements)
    {
        std::optional<BackgroundQuery::Result> got;
        reader.run(dm.IBDatabase.databaseName(), std::move(statements),
                   [&got](const BackgroundQuery::Result& r) { got = r; });
        EXPECT_TRUE(QTest::qWaitFor([&got] { return got.has_value(); }, 30000));
        return got.value_or(BackgroundQuery::Result{});
    }
    BackgroundQuery reader{QStringLiteral("test")};
};

TEST_F(BackgroundQueryTest, RowsErrorsAndAnInterruptedStatement)
{
    open(smallLedger());
    const auto read =
        ask({{QStringLiteral("select CODIGO, HISTORICO from TITULOS where FORNECEDOR = ? "
                             "order by CODIGO"),
              {1}},
             {QStringLiteral("select count(*) from FORNECEDOR"), {}}});
    ASSERT_FALSE(read.failed()) << read.error.toStdString();
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.columns[0].fieldName(1), "HISTORICO");
    ASSERT_EQ(read.rows[0].size(), 2u);
    EXPECT_EQ(read.rows[0][1][1].toString(), "Conta de luz");
    EXPECT_EQ(read.rows[1][0][0].toInt(), count("select count(*) from FORNECEDOR"));

    // The second statement fails: the first one's rows stay, with the engine's text.
    const auto failed = ask({{QStringLiteral("select 1 from rdb$database"), {}},
                             {QStringLiteral("select * from NO_SUCH_TABLE"), {}}});
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.rows.size(), 1u);
    EXPECT_TRUE(failed.error.contains("NO_SUCH_TABLE")) << failed.error.toStdString();

    // A statement that would run for minutes is stopped by the engine.
    std::optional<BackgroundQuery::Result> slow;
    reader.run(dm.IBDatabase.databaseName(),
               {{QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, "
                                "rdb$fields d"),
                 {}}},
               [&slow](const BackgroundQuery::Result& r) { slow = r; });
    QTest::qWait(300);
    reader.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&slow] { return slow.has_value(); }, 30000));
    EXPECT_TRUE(slow->cancelled);
    EXPECT_TRUE(slow->rows.empty());
    // The reader goes on with the next request.
    const auto after = ask({{QStringLiteral("select count(*) from TITULOS"), {}}});
    ASSERT_FALSE(after.failed()) << after.error.toStdString();
    EXPECT_EQ(after.rows.at(0).at(0).at(0).toInt(), 3);
}

}  // namespace
