// Rows read straight through the client library are the rows the Qt driver gives, value for value
// and type for type, and a record set reopened while the shared transaction holds a change of its
// own still sees that change.
#include "DataModuleFixture.h"

#include "base/DatabaseError.h"
#include "storage/Columns.h"
#include "storage/Database.h"
#include "storage/DirectSelect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QStringList& everyKindOfValue()
{
    static const QStringList rows = [] {
        QStringList r = smallLedger();
        r << "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, VALOR_RECEBIDO, "
             "HISTORICO, EFETIVADO, BANCO) values (4, 2, 'R', '9999-12-31', 999999999999.99, "
             "-0.01, 'Ç€ŸÿÀ áé ''aspas''', 'S', 2)"
          << "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA) values (5, 1, 'P', "
             "'0001-01-01')";
        return r;
    }();
    return rows;
}

}  // namespace

// Every value of the statement's rows, read both ways, is the same in type and value.
void expectDriversRows(Database& db, const QString& statement)
{
    SCOPED_TRACE(statement.toStdString());
    QSqlQuery q(db.connection());
    ASSERT_TRUE(q.exec(statement));
    DirectSelect direct(db, statement);
    ASSERT_TRUE(direct.supported());
    ASSERT_EQ(direct.columnCount(), q.record().count());
    int rows = 0;
    while (q.next()) {
        ASSERT_TRUE(direct.next()) << "ends early";
        for (int c = 0; c < q.record().count(); ++c) {
            const QVariant want = q.value(c);
            const QVariant got = direct.value(c);
            SCOPED_TRACE(
                QStringLiteral("%1 row %2").arg(q.record().fieldName(c)).arg(rows).toStdString());
            EXPECT_EQ(direct.columnName(c), q.record().fieldName(c));
            EXPECT_EQ(got.isNull(), want.isNull());
            if (!want.isNull()) {
                EXPECT_EQ(got.typeId(), want.typeId());
                EXPECT_EQ(got, want);
            }
        }
        ++rows;
    }
    EXPECT_FALSE(direct.next()) << "goes on";
}

TEST_F(DataModuleTest, DirectRowsAreTheDriversRows)
{
    open(everyKindOfValue());
    ASSERT_TRUE(DirectSelect::usable(dm.IBDatabase));
    QStringList tables;
    QSqlQuery list(dm.IBDatabase.connection());
    ASSERT_TRUE(
        list.exec("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                  "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    while (list.next())
        tables << list.value(0).toString();
    ASSERT_GE(tables.size(), 5);
    // The undo journal's row images are text blobs, which only the driver reads (no record set
    // reads the journal).
    ASSERT_TRUE(tables.removeOne(QStringLiteral("DESFAZER_LINHA")));
    EXPECT_FALSE(DirectSelect(dm.IBDatabase, "select * from DESFAZER_LINHA").supported());
    for (const QString& table : tables)
        expectDriversRows(dm.IBDatabase, QStringLiteral("select * from %1").arg(table));
}

// Texts are read in the column's own character set and decoded here: every byte of WIN1252
// (the five the code page leaves undefined included), fixed-length texts padded as the UTF-8
// connection pads them, and UTF-8 columns. Another character set is left to the driver.
TEST_F(DataModuleTest, DirectTextsAreTheDriversTexts)
{
    QString low, high;
    for (int b = 0x01; b < 0x80; ++b)
        low += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    for (int b = 0x80; b < 0x100; ++b)
        high += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
    db.exec(
        {"create table TEXTOS (N integer, V varchar(150), C char(3), U varchar(10) character "
         "set UTF8, F char(2) character set UTF8, L varchar(5) character set ISO8859_1)"});
    open({"insert into TEXTOS (N, V, C) values (1, cast(x'" + low +
              "' as varchar(150) character set WIN1252), 'a')",
          "insert into TEXTOS (N, V, C) values (2, cast(x'" + high +
              "' as varchar(150) character set WIN1252), cast(x'81E980' as char(3) character set "
              "WIN1252))",
          "insert into TEXTOS (N, V, C, U, F) values (3, '', '€Ÿç', 'ação ✓ 日本', 'ã')",
          "insert into TEXTOS (N, C, U, F) values (4, '', '', '')"});
    expectDriversRows(dm.IBDatabase, QStringLiteral("select N, V, C, U, F from TEXTOS order by N"));
    DirectSelect other(dm.IBDatabase, QStringLiteral("select L from TEXTOS"));
    EXPECT_FALSE(other.supported());
}

// A literal beyond ASCII in the statement means on the direct read what it means on the
// connection: a record set over such a statement finds the row it names.
TEST_F(DataModuleTest, StatementWithAccentedLiteralFindsItsRow)
{
    open(smallLedger());
    EXPECT_FALSE(DirectSelect(dm.IBDatabase, QStringLiteral("select CODIGO from TITULOS where "
                                                            "HISTORICO = 'Salário'"))
                     .supported());
    RecordSet& rs = dm.IbLancamentos;
    rs.sql() = QStringList{QStringLiteral("select * from TITULOS where HISTORICO = 'Salário'")};
    rs.open();
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs[Titulos::CODIGO].asInteger(), 2);
}

// A read left before its last row stops the fetching thread and leaves the database as it was:
// the next read sees every row, and the database closes.
TEST_F(DataModuleTest, DirectReadLeftEarlyStops)
{
    open(
        {"execute block as declare i integer = 0; begin while (i < 20000) do begin "
         "insert into FORNECEDOR (CODIGO, NOME) values (:i + 100000, 'Nome ' || :i); i = i + 1; "
         "end end"});
    const int all = count(QStringLiteral("select count(*) from FORNECEDOR"));
    ASSERT_GE(all, 20000);
    const QString statement = QStringLiteral("select * from FORNECEDOR order by CODIGO");
    for (int left : {0, 1, 500}) {
        DirectSelect direct(dm.IBDatabase, statement);
        for (int i = 0; i < left; ++i)
            ASSERT_TRUE(direct.next());
    }
    DirectSelect direct(dm.IBDatabase, statement);
    int rows = 0, last = -1;
    while (direct.next()) {
        EXPECT_GT(direct.value(0).toInt(), last);
        last = direct.value(0).toInt();
        ++rows;
    }
    EXPECT_EQ(rows, all);
    dm.closeDatabase();
    EXPECT_FALSE(dm.IBDatabase.isOpen());
}

TEST_F(DataModuleTest, DirectReadRefusedStatementIsTheEnginesError)
{
    open();
    try {
        DirectSelect direct(dm.IBDatabase, QStringLiteral("select NADA from TITULOS"));
        FAIL() << "a column that does not exist was read";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("NADA"))) << e.text().toStdString();
    }
}

TEST_F(DataModuleTest, ReopenedRecordSetSeesTheTransactionsOwnChanges)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    ASSERT_EQ(rs.recordCount(), 3);

    // A change written and not yet committed: only the shared transaction sees it, so the
    // record set must read through it.
    RecordSet writer(dm.IBDatabase, QStringLiteral("writer"));
    dm.IBTransaction1.ensureStarted();
    writer.setSql(
        QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                       "HISTORICO) values (9, 1, 'P', '2024-03-25', 'Pendente')"));
    writer.execSql();
    EXPECT_FALSE(DirectSelect::usable(dm.IBDatabase));
    rs.close();
    rs.open();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_TRUE(rs.locate(Titulos::CODIGO, 9));

    // Rolled back, it is gone for every reader; the direct read is usable again.
    dm.IBTransaction1.rollback();
    EXPECT_TRUE(DirectSelect::usable(dm.IBDatabase));
    rs.close();
    rs.open();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_FALSE(rs.locate(Titulos::CODIGO, 9));
}
