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
    for (const QString& table : tables) {
        const QString statement = QStringLiteral("select * from %1").arg(table);
        QSqlQuery q(dm.IBDatabase.connection());
        ASSERT_TRUE(q.exec(statement)) << table.toStdString();
        DirectSelect direct(dm.IBDatabase, statement);
        ASSERT_TRUE(direct.supported()) << table.toStdString();
        ASSERT_EQ(direct.columnCount(), q.record().count()) << table.toStdString();
        int rows = 0;
        while (q.next()) {
            ASSERT_TRUE(direct.next()) << table.toStdString() << " ends early";
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant want = q.value(c);
                const QVariant got = direct.value(c);
                SCOPED_TRACE(QStringLiteral("%1.%2 row %3")
                                 .arg(table, q.record().fieldName(c))
                                 .arg(rows)
                                 .toStdString());
                EXPECT_EQ(direct.columnName(c), q.record().fieldName(c));
                EXPECT_EQ(got.isNull(), want.isNull());
                if (!want.isNull()) {
                    EXPECT_EQ(got.typeId(), want.typeId());
                    EXPECT_EQ(got, want);
                }
            }
            ++rows;
        }
        EXPECT_FALSE(direct.next()) << table.toStdString() << " goes on";
    }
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
