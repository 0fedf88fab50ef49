#pragma once
// Every account, entry and standard entry of a database read plainly (one statement each, every
// row), for comparing what the engine sums and what the reads keep with the pure functions over
// all rows; and a generated database with the odd rows those functions must get right.
#include "TempDatabase.h"

#include "ledger/AccountBalance.h"
#include "base/DatabaseError.h"
#include "reports/Forecast.h"
#include "storage/Database.h"
#include "tools/DataGenerator.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace PlainRows {

template <typename Take>
void each(Database& db, const QString& sql, Take take)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DatabaseError(sql + QStringLiteral(": ") + q.lastError().text());
    const AccountBalance::Row row = [&q](int column) { return q.value(column); };
    while (q.next())
        take(row);
}

inline std::vector<AccountRow> accounts(Database& db)
{
    std::vector<AccountRow> rows;
    each(db, AccountBalance::accountsStatement(),
         [&](const AccountBalance::Row& r) { rows.push_back(AccountBalance::accountFrom(r)); });
    return rows;
}

inline std::vector<EntryRow> entries(Database& db)
{
    std::vector<EntryRow> rows;
    each(db, QStringLiteral("select %1 from TITULOS").arg(AccountBalance::entryColumns()),
         [&](const AccountBalance::Row& r) { rows.push_back(AccountBalance::entryFrom(r)); });
    return rows;
}

inline std::vector<StandardEntryRow> standardEntries(Database& db)
{
    std::vector<StandardEntryRow> rows;
    each(db,
         QStringLiteral("select CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, BANCO, "
                        "PARCELAS, PARCELA_ATUAL from TITULOS_FIXOS"),
         [&](const AccountBalance::Row& r) {
             StandardEntryRow s;
             s.code = r(0).toInt();
             s.counterparty = r(1).toInt();
             s.type = r(2).toString().trimmed();
             s.date = r(3).toDate();
             if (!r(4).isNull())
                 s.amount = AccountBalance::cents(r(4).toDouble());
             s.history = r(5).toString();
             s.account = r(6).isNull() ? 1 : r(6).toInt();
             if (!r(7).isNull())
                 s.instalments = r(7).toInt();
             s.currentInstalment = r(8).toInt();
             rows.push_back(s);
         });
    return rows;
}

inline QHash<int, QString> counterparties(Database& db)
{
    QHash<int, QString> names;
    each(db, QStringLiteral("select CODIGO, NOME from FORNECEDOR"),
         [&](const AccountBalance::Row& r) { names.insert(r(0).toInt(), r(1).toString()); });
    return names;
}

// The forecast's input made from every row of the database.
inline ForecastInput input(Database& db, const QDate& today)
{
    return Forecast::fromRows(accounts(db), entries(db), standardEntries(db), counterparties(db),
                              today);
}

// A connection of its own to the test database.
struct Connection {
    explicit Connection(const QString& path) { db.open(path); }
    Database db{QStringLiteral("plain-rows-") + QUuid::createUuid().toString()};
};

// The generator's entries around `hoje` (fixed seed), then the rows it never makes: payment
// dates from bank statements (earlier, later and after `hoje`), amounts of half a cent and
// below zero, both columns filled, empty account and flag, a deleted account, no dates, opening
// balances and dates, and entries "Novo Mês" produced for some standard entries in the months
// around `hoje`.
inline void generate(const TempDatabase& temp, int entries, const QDate& hoje)
{
    {
        Database db(QStringLiteral("plain-rows-generate"));
        db.open(temp.path());
        DataGenerator::generate(db, entries, 4242, hoje);
        db.close();
    }
    const QString month = QString::number(hoje.month());
    const QString year = QString::number(hoje.year());
    const QString h = QStringLiteral("date ") + AccountBalance::dateSql(hoje);
    temp.exec({
        QStringLiteral("update TITULOS set DATA_LIQUIDACAO = DATA + mod(CODIGO, 11) - 5 "
                       "where mod(CODIGO, 13) = 0"),
        QStringLiteral("update TITULOS set DATA_LIQUIDACAO = %1 + mod(CODIGO, 40) "
                       "where mod(CODIGO, 97) = 0")
            .arg(h),
        "update TITULOS set VALOR_PAGO = VALOR_PAGO + 0.005 where mod(CODIGO, 17) = 0 and "
        "VALOR_PAGO > 0",
        "update TITULOS set VALOR_RECEBIDO = 2.675, VALOR_PAGO = 1.005, VALOR_INTEGRALIZADO = 1.5 "
        "where mod(CODIGO, 29) = 0",
        "update TITULOS set VALOR_PAGO = -VALOR_PAGO where mod(CODIGO, 31) = 0",
        "update TITULOS set BANCO = null where mod(CODIGO, 37) = 0",
        "update TITULOS set BANCO = 7 where mod(CODIGO, 41) = 0",
        "update TITULOS set EFETIVADO = null where mod(CODIGO, 43) = 0",
        "update TITULOS set DATA = null where mod(CODIGO, 47) = 0",
        "update TITULOS set VALOR_INTEGRALIZADO = -3 where mod(CODIGO, 53) = 0",
        "update BANCO set SALDOINICIAL = 1500.25 where CD_BANCO = 2",
        QStringLiteral("update BANCO set DATAABERTURA = %1 - 400 where CD_BANCO = 3").arg(h),
        // One month produced by "Novo Mês" for the first ten standard entries, the month before
        // for every one of them.
        QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                       "HISTORICO, EFETIVADO, BANCO) select CODIGO + 900000, FORNECEDOR, TIPO, "
                       "%1, VALOR_PAGO, HISTORICO || ' Ref %2/%3', 'N', BANCO from TITULOS_FIXOS "
                       "where CODIGO <= 10")
            .arg(h, month, year),
    });
}

}  // namespace PlainRows
