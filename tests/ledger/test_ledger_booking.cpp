/*
 * Checks Ledger::book, which writes an entry made by the program rather than typed by the user.
 * Each test selects the ledger with start, builds EntryValues with values(), and reads the TITULOS
 * table back through db. A booked entry must be committed at once under the same entry rules as a
 * typed one. A refused one must leave nothing written or pending.
 */
#include "LedgerFixture.h"

#include <gtest/gtest.h>

// Program-made entries (transfers, fees, the replication) all pass through Ledger::book.
class Booking : public LedgerFixture {
protected:
    // The date, account and history are fixed, so each case varies only the type, the amounts, the
    // settled flag and the counterparty; passing an empty QVariant leaves the counterparty out.
    static EntryValues values(const char* type, QVariant pay, QVariant receive, QVariant settled,
                              QVariant counterparty = 1)
    {
        EntryValues v;
        v.type = QString::fromLatin1(type);
        v.payAmount = pay;
        v.receiveAmount = receive;
        v.history = QStringLiteral("lançado pelo programa");
        v.date = QDate(2009, 3, 12);
        v.counterparty = counterparty;
        v.account = 2;
        v.settled = settled;
        return v;
    }
    QVariant stored(const char* column)
    {
        // The query has no where clause, so it reads a single row, and callers must keep the table
        // to one entry.
        return db.scalar(QStringLiteral("select %1 from TITULOS").arg(QString::fromLatin1(column)));
    }
    int storedCount() { return db.scalar("select count(*) from TITULOS").toInt(); }
    // An amount as the test compares it: empty, or the number.
    static QString amount(const QVariant& v)
    {
        // An empty value shows as "vazio", so an empty column and 0 never compare equal.
        return v.isNull() ? QStringLiteral("vazio") : QString::number(v.toDouble());
    }
};

TEST_F(Booking, WritesTheGivenColumnsUnderTheEntryRules)
{
    struct Case {
        const char* name;
        EntryValues values;
        QVariant pay, receive, settledAmount;
        const char* flag;
    };
    const Case cases[] = {
        // The rules complete the settled amount of a settled entry ...
        {"settled payment", values("P", 100.0, QVariant(), "S"), 100.0, QVariant(), 100.0, "S"},
        {"settled receipt", values("R", QVariant(), 80.0, "S"), QVariant(), 80.0, 80.0, "S"},
        // ... and leave an open one open; an empty amount leaves its column empty.
        {"open, no amount", values("P", QVariant(), QVariant(), "N"), QVariant(), QVariant(),
         QVariant(), "N"},
        {"loan with both", values("E", 30.0, 20.0, "N"), 30.0, 20.0, QVariant(), "N"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the table before each case leaves one row for stored to read.
        db.exec({"delete from TITULOS"});
        ASSERT_TRUE(ledger->book(c.values));
        EXPECT_EQ(storedCount(), 1);
        EXPECT_EQ(stored("TIPO").toString(), c.values.type.toString());
        EXPECT_EQ(amount(stored("VALOR_PAGO")), amount(c.pay));
        EXPECT_EQ(amount(stored("VALOR_RECEBIDO")), amount(c.receive));
        EXPECT_EQ(amount(stored("VALOR_INTEGRALIZADO")), amount(c.settledAmount));
        EXPECT_EQ(stored("EFETIVADO").toString(), c.flag);
        EXPECT_EQ(stored("HISTORICO").toString(), "lançado pelo programa");
        EXPECT_EQ(stored("DATA").toDate(), QDate(2009, 3, 12));
        EXPECT_EQ(stored("FORNECEDOR").toInt(), 1);
        EXPECT_EQ(stored("BANCO").toInt(), 2);
        // Committed at once, and the ledger stays on the new entry.
        EXPECT_FALSE(dm->IbLancamentos.editing());
        EXPECT_EQ(dm->IbLancamentos["HISTORICO"].asString(), "lançado pelo programa");
    }
}

TEST_F(Booking, ARefusedEntryIsNeitherWrittenNorLeftPending)
{
    struct Case {
        const char* name;
        EntryValues values;
        const char* notice;
    };
    // A pay amount of 0 on a receive entry is refused like any other amount, because 0 is not
    // empty.
    const Case cases[] = {
        {"receive amount on a pay entry", values("P", QVariant(), 50.0, "S"),
         "Atenção contas do tipo Pagar, digite o valor na Coluna (  A Pagar ).\rOperação "
         "Cancelada!"},
        {"pay amount on a receive entry", values("R", 0.0, QVariant(), "S"),
         "Atenção contas do tipo Receber, digite o valor na Coluna (  A Receber ).\rOperação "
         "Cancelada!"},
        // Refused before the statement runs: the entry would otherwise stay pending.
        {"no counterparty", values("P", 10.0, QVariant(), "N", QVariant()),
         "O campo 'Fornecedor/Cliente' deve ser preenchido."},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.notices.clear();
        // After a refusal the record set is out of edit mode and holds no record, and exactly one
        // notice was shown.
        EXPECT_FALSE(ledger->book(c.values));
        EXPECT_FALSE(dm->IbLancamentos.editing());
        EXPECT_EQ(dm->IbLancamentos.recordCount(), 0);
        EXPECT_EQ(prompter.notices, QStringList{QString::fromUtf8(c.notice)});
    }
    // No refusal wrote anything, so the table is still empty.
    EXPECT_EQ(storedCount(), 0);
    // The next booking starts clean.
    ASSERT_TRUE(ledger->book(values("P", 10.0, QVariant(), "N")));
    EXPECT_EQ(storedCount(), 1);
}
