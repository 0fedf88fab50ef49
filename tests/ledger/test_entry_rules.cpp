#include "LedgerFixture.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"
#include "base/Guarded.h"
#include "base/Refusal.h"

#include <gtest/gtest.h>

namespace {
const char* kPagarRecebido =
    "Atenção contas do tipo Pagar, digite o valor na Coluna (  A Pagar )."
    "\rOperação Cancelada!";
const char* kChangeMsg = "Você deve usar a coluna de valores (A Pagar) quando o tipo for pagamento";
const char* kValidateMsg =
    "Você deve usar a coluna de valores (A Receber) quando o tipo for recebimento";
}  // namespace

class EntryRulesTest : public LedgerFixture {
protected:
    RecordSet& rs() { return dm->IbLancamentos; }
    Field& f(const char* name) { return rs()[QString::fromLatin1(name)]; }
    QVariant stored(int code, const char* column)
    {
        return db.scalar(QStringLiteral("select %1 from TITULOS where CODIGO=%2")
                             .arg(QString::fromLatin1(column))
                             .arg(code));
    }
    int newEntry()
    {
        rs().append();
        f("FORNECEDOR").setValue(1);
        f("DATA").setValue(QDate(2009, 3, 10));
        return f("CODIGO").asInteger();
    }
};

TEST_F(EntryRulesTest, NewEntryDefaultsAndMonthYear)
{
    start();
    rs().append();
    EXPECT_EQ(f("EFETIVADO").asString(), "N");
    // The ledger shows 03/2009: today's day of that month.
    EXPECT_EQ(f("DATA").asDate(), SelectedMonth(3, 2009).dayOf(QDate::currentDate()));
    EXPECT_EQ(f("TIPO").asString(), "P");
    EXPECT_EQ(f("BANCO").asInteger(), 1);
    EXPECT_GT(f("CODIGO").asInteger(), 0);
    f("DATA").setValue(QDate(2009, 3, 5));
    EXPECT_EQ(f("MES").asString(), "03");
    EXPECT_EQ(f("ANO").asString(), "2009");
    rs().cancel();
    // In the current month, today; in a month shorter than today's day, its last day.
    const QDate today = QDate::currentDate();
    ledger->selectMonth(SelectedMonth::current());
    rs().append();
    EXPECT_EQ(f("DATA").asDate(), today);
    rs().cancel();
    ledger->selectMonth(SelectedMonth(2, 2025));
    rs().append();
    EXPECT_EQ(f("DATA").asDate(), QDate(2025, 2, std::min(today.day(), 28)));
    rs().cancel();
}

TEST_F(EntryRulesTest, SettledAmountAndFlagCompletedBeforePost)
{
    start();
    struct Case {
        const char* tipo;
        QVariant pago, recebido, integralizado;
        const char* efetivado;
        double expectIntegralizado;
        const char* expectEfetivado;
    };
    const Case cases[] = {
        // settled pay entry with no settled amount takes its amount
        {"P", 100.0, QVariant(), QVariant(), "S", 100, "S"},
        // settled receive entry of 80 with 50 settled becomes 80
        {"R", QVariant(), 80.0, 50.0, "S", 80, "S"},
        // a new receive entry fully covered is marked settled
        {"R", QVariant(), 200.0, 200.0, "N", 200, "S"},
        // partly covered stays open
        {"R", QVariant(), 200.0, 150.0, "N", 150, "N"},
        // a new pay entry fully covered is marked settled
        {"P", 90.0, QVariant(), 95.0, "N", 95, "S"},
    };
    for (const Case& c : cases) {
        const int code = newEntry();
        f("TIPO").setValue(QString::fromLatin1(c.tipo));
        f("VALOR_PAGO").setValue(c.pago);
        f("VALOR_RECEBIDO").setValue(c.recebido);
        f("VALOR_INTEGRALIZADO").setValue(c.integralizado);
        f("EFETIVADO").setValue(QString::fromLatin1(c.efetivado));
        ASSERT_TRUE(rs().post()) << c.tipo;
        EXPECT_DOUBLE_EQ(stored(code, "VALOR_INTEGRALIZADO").toDouble(), c.expectIntegralizado);
        EXPECT_EQ(stored(code, "EFETIVADO").toString(), c.expectEfetivado) << code;
    }
    EXPECT_TRUE(prompter.notices.isEmpty());
}

TEST_F(EntryRulesTest, PostAgainKeepsSettledEntryAndOpenEntryAsTheUserLeftThem)
{
    entry(1, "P", "2009-03-10", "100", nullptr, "100", "S");
    entry(2, "P", "2009-03-11", "100", nullptr, "100", "N");  // deliberately left open
    start();
    ASSERT_TRUE(rs().locate("CODIGO", 1));
    rs().edit();
    f("HISTORICO").setValue(QStringLiteral("luz"));
    ASSERT_TRUE(rs().post());
    EXPECT_EQ(stored(1, "EFETIVADO").toString(), "S");
    EXPECT_DOUBLE_EQ(stored(1, "VALOR_INTEGRALIZADO").toDouble(), 100);

    ASSERT_TRUE(rs().locate("CODIGO", 2));
    rs().edit();
    f("HISTORICO").setValue(QStringLiteral("água"));
    ASSERT_TRUE(rs().post());
    EXPECT_EQ(stored(2, "EFETIVADO").toString(), "N");
    // Changing the settled amount in this edit does settle it.
    rs().edit();
    f("VALOR_INTEGRALIZADO").setValue(120.0);
    ASSERT_TRUE(rs().post());
    EXPECT_EQ(stored(2, "EFETIVADO").toString(), "S");
}

TEST_F(EntryRulesTest, SettleTestTable)
{
    struct Case {
        bool isNew;
        QVariant a, sa, s, ss;
        bool expected;
    };
    const Case cases[] = {
        {true, 10.0, QVariant(), 10.0, QVariant(), true},
        {false, 10.0, 10.0, 10.0, QVariant(), true},
        {false, 10.0, 10.0, 10.0, 10.0, false},
        {false, 10.0, 12.0, 10.0, 10.0, true},
        {false, 10.0, 10.0, 11.0, 5.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryRules::settleTest(c.isNew, c.a, c.sa, c.s, c.ss), c.expected);
}

// The post is refused, not the entry: it stays as typed until it is mended or cancelled.
TEST_F(EntryRulesTest, PayEntryWithAReceiveAmountIsRefusedAndKeptAsTyped)
{
    start();
    QStringList mend;
    ledger->rules().refused = [&](const QString& field) { mend << field; };
    const int before = rs().recordCount();
    newEntry();
    f("VALOR_PAGO").setValue(10.0);
    f("VALOR_RECEBIDO").setValue(0.0);  // 0 is not empty
    EXPECT_FALSE(rs().post());
    EXPECT_EQ(prompter.notices, QStringList{QString::fromUtf8(kPagarRecebido)});
    EXPECT_EQ(mend, QStringList{"VALOR_RECEBIDO"});
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    EXPECT_DOUBLE_EQ(f("VALOR_PAGO").asFloat(), 10.0);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    // Mended, it is written.
    f("VALOR_RECEBIDO").clear();
    EXPECT_TRUE(rs().post());
    EXPECT_EQ(rs().recordCount(), before + 1);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 1);
}

TEST_F(EntryRulesTest, AmountsAboveTheMaximumAreRefusedAsTyped)
{
    start();
    const QString refused = QString::fromUtf8(
        "Atenção, o valor máximo aceito é R$ 999.999.999.999,99.\rOperação "
        "Cancelada!");
    newEntry();
    f("TIPO").setValue(QStringLiteral("R"));
    struct Case {
        const char* field;
        double value;
        bool taken;
    };
    const Case cases[] = {
        {"VALOR_RECEBIDO", 1234567890123456.0, false},  // sixteen digits
        {"VALOR_RECEBIDO", 1e300, false},
        {"VALOR_INTEGRALIZADO", -1000000000000.0, false},
        {"VALOR_RECEBIDO", 999999999999.99, true},
        {"VALOR_INTEGRALIZADO", -999999999999.99, true},
    };
    for (const Case& c : cases) {
        prompter.notices.clear();
        Field& field = f(c.field);
        const QVariant before = field.value();
        if (c.taken) {
            field.setValue(c.value);
            EXPECT_DOUBLE_EQ(field.asFloat(), c.value) << c.field;
            EXPECT_TRUE(prompter.notices.isEmpty());
        } else {
            // Refused with the notice's text; the record set leaves the telling to whoever asked.
            try {
                field.setValue(c.value);
                ADD_FAILURE() << "taken: " << c.value;
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), refused) << c.value;
            }
            EXPECT_TRUE(prompter.notices.isEmpty()) << c.value;
            EXPECT_EQ(field.value(), before) << c.value;
        }
    }
    // The same limit holds for an account's amounts; an action of the user tells it in a notice.
    prompter.notices.clear();
    dm->ibBanco.open();
    dm->ibBanco.append();
    EXPECT_FALSE(guarded([&] { dm->ibBanco[QStringLiteral("SALDOINICIAL")].setValue(1e13); }));
    EXPECT_EQ(prompter.notices, QStringList{refused});
    dm->ibBanco.cancel();
    rs().cancel();
}

TEST_F(EntryRulesTest, ChangeAndValidateHandlersOfThePayAmount)
{
    start();
    // On a pay entry, a receive amount typed first is cleared when the pay amount changes.
    newEntry();
    f("VALOR_RECEBIDO").setValue(50.0);
    f("VALOR_PAGO").setValue(100.0);
    EXPECT_EQ(prompter.notices, QStringList{QString::fromUtf8(kChangeMsg)});
    EXPECT_EQ(f("VALOR_RECEBIDO").value(), QVariant(0.0));
    EXPECT_FALSE(rs().post());  // 0 is still refused
    EXPECT_EQ(prompter.notices.last(), QString::fromUtf8(kPagarRecebido));
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
    rs().cancel();  // kept as typed until cancelled

    // On a receive entry, a pay amount is refused and becomes 0.
    prompter.notices.clear();
    newEntry();
    f("TIPO").setValue(QStringLiteral("R"));
    f("VALOR_PAGO").setValue(30.0);
    EXPECT_EQ(prompter.notices, QStringList{QString::fromUtf8(kValidateMsg)});
    EXPECT_EQ(f("VALOR_PAGO").value(), QVariant(0.0));
    rs().cancel();
}

TEST_F(EntryRulesTest, PostCommitsAndRecomputesTheBalance)
{
    start();
    ledger->recomputeBalance();
    newEntry();
    f("VALOR_PAGO").setValue(1234.5);
    ASSERT_TRUE(rs().post());
    EXPECT_EQ(ledger->balance().first(), " -   R$ 1.234,50 -> Efetivado:       R$ 0,00");
    // Committed: another connection sees it.
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 1);
    ASSERT_TRUE(rs().remove());
    EXPECT_EQ(ledger->balance().size(), 2);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 0);
}
