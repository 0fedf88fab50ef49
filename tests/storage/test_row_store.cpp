// The record set's column storage: every value comes back of the type and value it went in with
// (nulls, empty texts, every character the database's code page has, amounts and dates at their
// limits), rows inserted and removed anywhere keep their neighbours, and a ledger read from the
// database, changed and read again holds the same values as the database.
#include "DataModuleFixture.h"

#include "base/Format.h"
#include "storage/Columns.h"
#include "storage/Database.h"
#include "storage/RowStore.h"

#include <QDate>
#include <QSqlQuery>

#include <cfloat>
#include <climits>

namespace {

// Every printable character of the WIN1252 code page, in two parts that fit a history of 150.
QString win1252(int part)
{
    QString all;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        all += QChar(c);
    all += QStringLiteral("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    for (char16_t c = 0xa0; c <= 0xff; ++c)
        all += QChar(c);
    return part == 0 ? all.left(all.size() / 2) : all.mid(all.size() / 2);
}

using Type = Field::Type;

struct Case {
    const char* what;
    Type type;
    QVariant value;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"null integer", Type::Integer, QVariant()},
        {"zero", Type::Integer, 0},
        {"smallest integer", Type::Integer, INT_MIN},
        {"largest integer", Type::SmallInt, INT_MAX},
        {"null amount", Type::Float, QVariant()},
        {"largest amount", Type::Float, Format::kMaximumAmount},
        {"smallest amount", Type::Float, -Format::kMaximumAmount},
        {"cents", Type::Float, 0.1 + 0.2},
        {"largest double", Type::Float, DBL_MAX},
        {"smallest positive double", Type::Float, DBL_MIN},
        {"null date", Type::Date, QVariant()},
        {"first date", Type::Date, QDate(1, 1, 1)},
        {"last date", Type::Date, QDate(9999, 12, 31)},
        {"leap day", Type::Date, QDate(2024, 2, 29)},
        {"invalid date", Type::Date, QDate()},
        {"null text", Type::Text, QVariant()},
        {"null string", Type::Text, QString()},
        {"empty text", Type::Text, QStringLiteral("")},
        {"code page, first half", Type::Text, win1252(0)},
        {"code page, second half", Type::FixedText, win1252(1)},
        {"beyond the code page", Type::Text, QStringLiteral("日本 😀")},
        // Kept as they came, though the column holds another type.
        {"big number in an integer column", Type::Integer, qlonglong(1) << 40},
        {"text in a date column", Type::Date, QStringLiteral("31/12/2024")},
        {"date beyond four bytes", Type::Date, QDate(-2000000000, 1, 1)},
    };
    return all;
}

void expectSame(const QVariant& got, const QVariant& want, const char* what)
{
    EXPECT_EQ(got.typeId(), want.typeId()) << what;
    EXPECT_EQ(got.isNull(), want.isNull()) << what;
    EXPECT_EQ(got, want) << what;
    if (want.typeId() == QMetaType::QString) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << what;
    }
}

}  // namespace

TEST(RowStore, EveryValueComesBackAsItWent)
{
    for (const Case& c : cases()) {
        RowStore store;
        store.reset({c.type, Type::Integer});
        store.appendRow({c.value, 7});
        store.appendRow({QVariant(), 8});
        expectSame(store.value(0, 0), c.value, c.what);
        expectSame(store.value(1, 0), QVariant(), c.what);
        EXPECT_EQ(store.value(1, 1).toInt(), 8) << c.what;
        // Changed afterwards, in a row between others.
        store.insertRow(1);
        store.setValue(1, 0, c.value);
        expectSame(store.value(1, 0), c.value, c.what);
        expectSame(store.value(0, 0), c.value, c.what);
        EXPECT_EQ(store.value(2, 1).toInt(), 8) << c.what;
    }
}

TEST(RowStore, ColumnTakingAnotherTypeKeepsItsEarlierValues)
{
    RowStore store;
    store.reset({Type::Date});
    store.appendRow({QDate(2024, 3, 5)});
    store.appendRow({QVariant()});
    store.appendRow({QStringLiteral("texto")});
    expectSame(store.value(0, 0), QDate(2024, 3, 5), "date before");
    expectSame(store.value(1, 0), QVariant(), "null before");
    expectSame(store.value(2, 0), QStringLiteral("texto"), "the odd value");
}

TEST(RowStore, RowsInsertedAndRemovedAnywhereKeepTheirNeighbours)
{
    RowStore store;
    store.reset({Type::Integer, Type::Text, Type::Float, Type::Date});
    auto rowOf = [](int i) -> RowStore::Row {
        return {i, QStringLiteral("h%1").arg(i % 3), i * 1.5, QDate(2024, 1, 1).addDays(i)};
    };
    for (int i = 0; i < 1000; ++i)
        store.appendRow(rowOf(i * 2));
    for (int i = 0; i < 1000; ++i)
        store.insertRow(2 * i + 1);  // an empty row after each
    for (int i = 0; i < 1000; ++i)
        store.setRow(2 * i + 1, rowOf(2 * i + 1));
    store.removeRow(0);
    store.removeRow(store.size() - 1);
    store.squeeze();
    ASSERT_EQ(store.size(), 1998);
    for (int r = 0; r < store.size(); ++r)
        ASSERT_EQ(store.row(r), rowOf(r + 1)) << r;
    // Equal texts are stored once; changed texts are found again.
    store.setValue(5, 1, QStringLiteral("h1"));
    EXPECT_EQ(store.value(5, 1).toString(), QStringLiteral("h1"));
}

TEST_F(DataModuleTest, LedgerHoldsWhatTheDatabaseHolds)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    // Every character of the code page, the largest amount, a null amount and a new row in the
    // middle, written and read again.
    ASSERT_TRUE(rs.moveTo(1));
    rs.insert();
    const int key = rs[Titulos::CODIGO].asInteger();
    rs[Titulos::FORNECEDOR].setValue(2);
    rs[Titulos::DATA].setValue(QDate(9999, 12, 31));
    rs[Titulos::HISTORICO].setValue(win1252(0));
    rs[Titulos::VALOR_PAGO].setValue(Format::kMaximumAmount);
    ASSERT_TRUE(rs.post());
    ASSERT_TRUE(rs.moveTo(0));
    ASSERT_TRUE(rs.edit());
    rs[Titulos::HISTORICO].setValue(win1252(1));
    rs[Titulos::VALOR_PAGO].clear();
    ASSERT_TRUE(rs.post());
    dm.IBTransaction1.commitRetaining();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.valueAt(1, rs[Titulos::CODIGO]).toInt(), key);
    EXPECT_EQ(rs.valueAt(2, rs[Titulos::CODIGO]).toInt(), 2);

    EXPECT_EQ(scalar(QStringLiteral("select HISTORICO from TITULOS where CODIGO = %1").arg(key))
                  .toString(),
              win1252(0));
    EXPECT_EQ(scalar("select HISTORICO from TITULOS where CODIGO = 1").toString(), win1252(1));
    EXPECT_TRUE(scalar("select VALOR_PAGO from TITULOS where CODIGO = 1").isNull());

    rs.close();
    rs.open();
    ASSERT_TRUE(rs.locate(Titulos::CODIGO, key));
    expectSame(rs[Titulos::HISTORICO].value(), win1252(0), "history");
    expectSame(rs[Titulos::VALOR_PAGO].value(), Format::kMaximumAmount, "amount");
    expectSame(rs[Titulos::DATA].value(), QDate(9999, 12, 31), "date");
    expectSame(rs[Titulos::VALOR_RECEBIDO].value(), QVariant(), "no amount");
    ASSERT_TRUE(rs.locate(Titulos::CODIGO, 1));
    expectSame(rs[Titulos::HISTORICO].value(), win1252(1), "changed history");
    expectSame(rs[Titulos::VALOR_PAGO].value(), QVariant(), "cleared amount");

    // A change made behind the record set's back reaches it through the refresh statement.
    QSqlQuery update(dm.IBDatabase.connection());
    ASSERT_TRUE(
        update.exec("update TITULOS set HISTORICO = 'Outra', VALOR_PAGO = 0.01 where CODIGO = 1"));
    rs.refreshRow();
    expectSame(rs[Titulos::HISTORICO].value(), QStringLiteral("Outra"), "refreshed history");
    expectSame(rs[Titulos::VALOR_PAGO].value(), 0.01, "refreshed amount");

    // A cancelled edit puts back the row as it was, nulls included.
    ASSERT_TRUE(rs.edit());
    rs[Titulos::HISTORICO].clear();
    rs[Titulos::VALOR_RECEBIDO].setValue(5.0);
    rs.cancel();
    expectSame(rs[Titulos::HISTORICO].value(), QStringLiteral("Outra"), "after cancel");
    expectSame(rs[Titulos::VALOR_RECEBIDO].value(), QVariant(), "null after cancel");
}
