// "Aplicar" killed with SIGKILL at any point leaves all of the import or none of it: a child
// process applies a 200-line statement and kills itself after its k-th write (the first, one in
// the middle, the last before the commit, the commit itself); the parent reopens the file.
#include "ChildTest.h"
#include "ScriptedPrompter.h"
#include "TempDatabase.h"
#include "TestDesktop.h"

#include "accounts/Accounts.h"
#include "accounts/import/ImportApply.h"
#include "accounts/import/ImportSession.h"
#include "ledger/Ledger.h"
#include "storage/DataModule.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kBills = 100;

// Bills 1..100 on the cash box, due in December 2026 with amounts of their own, and a statement
// that pays each on its due date and has 100 more lines no bill explains.
QStringList household()
{
    QStringList rows = {
        "insert into BANCO (CD_BANCO, BANCO, AGENCIA, NUMEROCONTA) values (5, 'Itaú', '1234', "
        "'56789-0')",
        "insert into FORNECEDOR (CODIGO, NOME) values (1, 'Loja')",
        "insert into FORNECEDOR (CODIGO, NOME) values (2, 'Fornecedor Geral')",
    };
    for (int i = 1; i <= kBills; ++i)
        rows << QStringLiteral(
                    "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                    "HISTORICO, EFETIVADO, BANCO) values (%1, 1, 'P', '2026-12-%2', "
                    "%3, 'Conta %1', 'N', 1)")
                    .arg(i)
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(100 + i * 3.17, 0, 'f', 2);
    rows << "set generator GEN_TITULOS_ID to 1000";
    return rows;
}

QByteArray statement()
{
    QString body;
    for (int i = 1; i <= kBills; ++i)
        body += QStringLiteral(
                    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>202612%1<TRNAMT>-%2<FITID>P%3"
                    "<MEMO>PAGTO BOLETO LOJA</STMTTRN>\n")
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(100 + i * 3.17, 0, 'f', 2)
                    .arg(i);
    for (int i = 1; i <= kBills; ++i)
        body += QStringLiteral(
                    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>202612%1<TRNAMT>%2.%3"
                    "<FITID>N%4<MEMO>PIX RECEBIDO CLIENTE %4</STMTTRN>\n")
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .arg(7000 + i)
                    .arg(i % 100, 2, 10, QLatin1Char('0'))
                    .arg(i);
    return (QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1>"
                           "<STMTTRNRS><STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>0341<BRANCHID>"
                           "1234<ACCTID>56789-0</BANKACCTFROM><BANKTRANLIST>") +
            body + QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"))
        .toUtf8();
}

// Reviews the statement (every new line given to counterparty 2) and applies it; `afterWrite`
// is told of each write. Answers the number of writes.
int reviewAndApply(const std::function<void(int)>& afterWrite)
{
    DataModule dm;
    dm.openDatabase(QString());
    Ledger ledger(dm);
    Accounts accounts(dm, ledger);
    ledger.selectMonth(SelectedMonth(12, 2026));
    if (!ledger.reload())
        return -1;
    ImportSession session(dm.IBDatabase);
    StatementFile::Options options;
    options.today = QDate(2026, 12, 31);
    if (!session.readBytes(QStringLiteral("dezembro.ofx"), statement(), options) ||
        !session.prepare(5))
        return -1;
    ReviewModel& review = *session.review();
    for (int r = 0; r < review.rowCount(); ++r) {
        if (review.row(r).current.kind == Matcher::Kind::New)
            review.setCounterparty(r, 2);
        if (!review.row(r).ticked)
            review.acceptAndNext(r);  // a bill due on a weekend, paid before: Média
    }
    int writes = 0;
    ImportApply apply(dm, ledger, accounts);
    apply.afterWrite = [&](int n) {
        writes = n;
        if (afterWrite)
            afterWrite(n);
    };
    const ImportApply::Result result = apply.apply(review, session.source(), session.input());
    dm.closeDatabase();
    return result.applied && result.lines == 2 * kBills ? writes : -1;
}

// The entries as one text: every column an import may change, row by row.
QString entries(const TempDatabase& db)
{
    return db
        .scalar(QStringLiteral(
            "select count(*) || ':' || list(CODIGO || '|' || coalesce(EFETIVADO, '') || '|' || "
            "coalesce(VALOR_PAGO, '') || '|' || coalesce(VALOR_RECEBIDO, '') || '|' || "
            "coalesce(VALOR_INTEGRALIZADO, '') || '|' || coalesce(BANCO, '') || '|' || "
            "coalesce(FORNECEDOR, '') || '|' || coalesce(HISTORICO, '') || '|' || "
            "coalesce(DATA_LIQUIDACAO, ''), ';') from (select * from TITULOS order by CODIGO)"))
        .toString();
}

}  // namespace

// Runs in a child process only: applies the statement and kills itself after write k.
TEST(ImportApplyKillChild, DISABLED_DieAfterWriteK)
{
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of ImportApplyKill";
    TestDesktop::installed().setExecutablePath(folder + QStringLiteral("/tesourim"));
    ScriptedPrompter prompter;
    const int k = qEnvironmentVariableIntValue("TESOURIM_KILL_AT");
    reviewAndApply([k](int n) {
        if (n == k)
            ::kill(::getpid(), SIGKILL);
    });
    ADD_FAILURE() << "the apply was not killed";
}

TEST(ImportApplyKill, AKilledApplyLeavesAllOrNothing)
{
    ScriptedPrompter prompter;
    int writes = 0;
    {
        TempDatabase db;
        db.exec(household());
        TestDesktop::installed().setExecutablePath(db.folder() + QStringLiteral("/tesourim"));
        writes = reviewAndApply({});
        ASSERT_GT(writes, 2 * kBills) << "the statement did not apply whole";
    }
    for (const int k : {1, writes / 2, writes - 1, writes}) {
        TempDatabase db;
        db.exec(household());
        TestDesktop::installed().setExecutablePath(db.folder() + QStringLiteral("/tesourim"));
        const QString before = entries(db);
        const ChildTestResult r =
            runChildTest(QStringLiteral("ImportApplyKillChild.DISABLED_DieAfterWriteK"),
                         {{QStringLiteral("TESOURIM_CHILD_FOLDER"), db.folder()},
                          {QStringLiteral("TESOURIM_KILL_AT"), QString::number(k)}});
        ASSERT_TRUE(r.finished) << k;
        ASSERT_EQ(r.status, QProcess::CrashExit) << k << r.output.toStdString();
        const int lines = db.scalar("select count(*) from EXTRATO_LINHA").toInt();
        const int settled =
            db.scalar("select count(*) from TITULOS where EFETIVADO = 'S' and CODIGO <= 100")
                .toInt();
        if (k < writes) {
            EXPECT_EQ(entries(db).toStdString(), before.toStdString()) << k;
            EXPECT_EQ(lines, 0) << k;
            EXPECT_EQ(db.scalar("select count(*) from EXTRATO_IMPORTACAO").toInt(), 0) << k;
            EXPECT_EQ(db.scalar("select count(*) from DESFAZER").toInt(), 0) << k;
        } else {
            EXPECT_EQ(lines, 2 * kBills);
            EXPECT_EQ(settled, kBills);
            EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 2 * kBills);
            EXPECT_EQ(db.scalar("select count(*) from DESFAZER").toInt(), 1);
        }
    }
}
