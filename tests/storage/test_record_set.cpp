// The record-set engine against a real database: generator binding, old-value parameters,
// required fields, silent stops, commit points and the durability of deletes.
#include "ChildTest.h"
#include "DataModuleFixture.h"

#include "base/Abort.h"
#include "base/DatabaseError.h"

#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

namespace {

int generatorValue(const TempDatabase& db, const char* generator)
{
    // gen_id with a step of 0 reads the generator's current value without advancing it; the query
    // runs on the test's own connection, not the record sets'.
    return db.scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(generator))
        .toInt();
}

}  // namespace

TEST_F(DataModuleTest, NewRowDrawsItsKeyBeforeAfterInsertAndACancelLeavesAGap)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    QVariant seenInHandler;
    rs.afterInsert = [&](RecordSet& r) { seenInHandler = r["CODIGO"].value(); };

    rs.append();
    // smallLedger has three rows, so the first append draws 4, and it has already been drawn when
    // afterInsert runs.
    EXPECT_EQ(seenInHandler.toInt(), 4);
    // recNo counts from zero: the new row sits after the three existing ones.
    EXPECT_EQ(rs.recNo(), 3);
    rs.cancel();
    EXPECT_EQ(rs.recordCount(), 3);

    rs.append();
    // Cancel does not return the drawn key to the generator, so the next append draws 5 and 4 is
    // never used.
    EXPECT_EQ(rs["CODIGO"].asInteger(), 5);  // 4 was drawn and lost
    rs["FORNECEDOR"].setValue(1);
    rs["HISTORICO"].setValue(QStringLiteral("Padaria"));
    ASSERT_TRUE(rs.post());
    dm.IBTransaction1.commitRetaining();
    // Committed first because count reads through another connection, which sees only committed
    // rows.
    EXPECT_EQ(count("select count(*) from TITULOS where CODIGO = 4"), 0);
    EXPECT_EQ(scalar("select HISTORICO from TITULOS where CODIGO = 5").toString(), "Padaria");
    EXPECT_EQ(generatorValue(db, "GEN_TITULOS_ID"), 5);
}

TEST_F(DataModuleTest, RecordSetWithoutGeneratorLeavesTheKeyEmpty)
{
    open();
    dm.ibconfig.open();
    dm.ibconfig.append();
    // ibconfig draws no key on append, so CODIGO stays null until it is set.
    EXPECT_TRUE(dm.ibconfig["CODIGO"].isNull());
}

TEST_F(DataModuleTest, ChangedKeyIsWrittenThroughTheOldValue)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    ASSERT_TRUE(rs.locate("CODIGO", 2));
    ASSERT_TRUE(rs.edit());
    rs["CODIGO"].setValue(20);
    rs["HISTORICO"].setValue(QStringLiteral("Salário março"));
    // The update finds the row by its old key 2 and writes 20 into it; the total staying at 3
    // shows no row was added.
    ASSERT_TRUE(rs.post());
    dm.IBTransaction1.commitRetaining();

    EXPECT_EQ(count("select count(*) from TITULOS where CODIGO = 2"), 0);
    EXPECT_EQ(scalar("select HISTORICO from TITULOS where CODIGO = 20").toString(),
              QStringLiteral("Salário março"));
    EXPECT_EQ(count("select count(*) from TITULOS"), 3);

    // The row is found again under its new key only.
    rs.refreshRow();
    EXPECT_EQ(rs["HISTORICO"].asString(), QStringLiteral("Salário março"));
    // reopen runs the query again, so the locates below search the rows as the database now has
    // them.
    rs.reopen();
    EXPECT_FALSE(rs.locate("CODIGO", 2));
    EXPECT_TRUE(rs.locate("CODIGO", 20));
}

TEST_F(DataModuleTest, PostBecomesDurableAtTheCommitAndEverythingStaysOpen)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& rs = dm.IbLancamentos;
    ASSERT_TRUE(rs.locate("CODIGO", 3));
    rs.edit();
    // A text with a comma as the decimal mark is taken as 95.4.
    rs["VALOR_PAGO"].setValue(QStringLiteral("95,40"));
    ASSERT_TRUE(rs.post());
    rs.append();
    rs["FORNECEDOR"].setValue(2);
    ASSERT_TRUE(rs.post());

    // Other connections see nothing before the commit.
    EXPECT_DOUBLE_EQ(scalar("select VALOR_PAGO from TITULOS where CODIGO = 3").toDouble(), 89.9);
    EXPECT_EQ(count("select count(*) from TITULOS"), 3);

    // commitRetaining makes both posts visible to other connections yet keeps the transaction
    // running and every record set open, with the appended row (code 4, recNo 3) still current.
    dm.IBTransaction1.commitRetaining();
    EXPECT_DOUBLE_EQ(scalar("select VALOR_PAGO from TITULOS where CODIGO = 3").toDouble(), 95.4);
    EXPECT_EQ(count("select count(*) from TITULOS"), 4);
    EXPECT_TRUE(dm.IBTransaction1.inTransaction());
    for (RecordSet* r : {&dm.IbLancamentos, &dm.ibFornecedor, &dm.ibBanco, &dm.ibBancoLancamento})
        EXPECT_TRUE(r->active()) << r->name().toStdString();
    EXPECT_EQ(rs.recNo(), 3);
    EXPECT_EQ(rs["CODIGO"].asInteger(), 4);
}

TEST_F(DataModuleTest, CloseOfTheConnectionCommitsWhatIsPending)
{
    open(smallLedger());
    dm.IbLancamentos.open();
    dm.IbLancamentos.append();
    dm.IbLancamentos["FORNECEDOR"].setValue(1);
    ASSERT_TRUE(dm.IbLancamentos.post());
    // The posted row was never committed by the test; the count of 4 on another connection shows
    // closeDatabase committed it.
    dm.closeDatabase();
    EXPECT_FALSE(dm.IbLancamentos.active());
    EXPECT_EQ(count("select count(*) from TITULOS"), 4);
}

// The record set by name, the required field left empty, and the label the notice must name.
struct RequiredCase {
    const char* recordSet;
    const char* emptyField;
    const char* label;
};

class RequiredFieldTest : public DataModuleTest,
                          public ::testing::WithParamInterface<RequiredCase> {};

TEST_P(RequiredFieldTest, EmptyRequiredFieldRefusesThePostAndKeepsTheRow)
{
    const RequiredCase c = GetParam();
    open(smallLedger());
    openRecordSets();
    // Any name other than the first two selects ibBanco.
    RecordSet& rs = QString::fromLatin1(c.recordSet) == "IbLancamentos" ? dm.IbLancamentos
                    : QString::fromLatin1(c.recordSet) == "ibconfig"    ? dm.ibconfig
                                                                        : dm.ibBanco;
    const int rowsBefore = rs.recordCount();
    rs.append();
    // Fill every other required field, so the one left empty is the only reason to refuse.
    for (const auto& f : rs.fields())
        if (f->required() && f->name() != QLatin1String(c.emptyField) && f->isNull())
            f->setValue(f->type() == Field::Type::Text ? QVariant("x") : QVariant(1));
    // Cleared after the fill, so a value a generator or the loop put in the field is removed too.
    rs[c.emptyField].clear();

    // The refusal gives exactly one notice naming the field's label; the row stays in Insert and
    // still counts among the rows.
    EXPECT_FALSE(rs.post());
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_EQ(prompter.notices.front(),
              QStringLiteral("O campo '%1' deve ser preenchido.").arg(QString::fromUtf8(c.label)));
    EXPECT_EQ(rs.state(), RecordSet::State::Insert);
    // A move tries the post again and stays put.
    EXPECT_FALSE(rs.first());
    EXPECT_EQ(rs.state(), RecordSet::State::Insert);
    EXPECT_EQ(rs.recordCount(), rowsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, RequiredFieldTest,
    ::testing::Values(RequiredCase{"IbLancamentos", "FORNECEDOR", "Fornecedor/Cliente"},
                      RequiredCase{"IbLancamentos", "CODIGO", "Cód"},
                      RequiredCase{"ibconfig", "NOME", "Nome"},
                      RequiredCase{"ibconfig", "SENHA", "SENHA"},  // no label: the field name
                      RequiredCase{"ibBanco", "CD_BANCO", "Cód Banco"}));

TEST_F(DataModuleTest, EmptiedRequiredFieldRefusesTheChangeOfAnExistingRow)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    // Edits the first row, where FORNECEDOR is 1; the cancel must bring that value back.
    rs.edit();
    rs["FORNECEDOR"].clear();
    EXPECT_FALSE(rs.post());
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(prompter.notices.size(), 1);
    rs.cancel();
    EXPECT_EQ(rs["FORNECEDOR"].asInteger(), 1);
}

TEST_F(DataModuleTest, BeforePostHandlerStopsThePostSilently)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    bool refuse = true;
    bool afterPostRan = false;
    // Throwing Abort stops the post without a notice or an error being shown.
    rs.beforePost = [&](RecordSet&) {
        if (refuse)
            throw Abort();
    };
    rs.afterPost = [&](RecordSet&) { afterPostRan = true; };

    rs.append();
    rs["FORNECEDOR"].setValue(1);
    EXPECT_FALSE(rs.post());
    // Moving away from an unposted row posts first, so a refused post keeps the row in place.
    EXPECT_FALSE(rs.next());  // leaving the row tries the post again
    EXPECT_EQ(rs.state(), RecordSet::State::Insert);
    EXPECT_EQ(rs.recNo(), 3);
    EXPECT_FALSE(afterPostRan);
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_TRUE(prompter.errors.isEmpty());
    // After the commit nothing new is in the database, so the refused post wrote nothing.
    dm.IBTransaction1.commitRetaining();
    EXPECT_EQ(count("select count(*) from TITULOS"), 3);

    refuse = false;
    // Once the handler lets it pass, the same row posts, afterPost runs and the record set goes
    // back to Browse.
    EXPECT_TRUE(rs.post());
    EXPECT_TRUE(afterPostRan);
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
}

TEST_F(DataModuleTest, RefusedValueKeepsThePreviousOne)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    // A validator that throws Abort refuses the value, and the field keeps 1234.5.
    rs["VALOR_PAGO"].onValidate = [](Field&, const QVariant& v) {
        if (v.toDouble() < 0)
            throw Abort();
    };
    rs.edit();
    EXPECT_THROW(rs["VALOR_PAGO"].setValue(-1.0), Abort);
    EXPECT_DOUBLE_EQ(rs["VALOR_PAGO"].asFloat(), 1234.5);
    // A text that is not a number is refused with a DatabaseError before any validation, again
    // keeping the old value.
    EXPECT_THROW(rs["VALOR_PAGO"].setValue(QStringLiteral("doze")), DatabaseError);
    EXPECT_DOUBLE_EQ(rs["VALOR_PAGO"].asFloat(), 1234.5);
    // A dot groups thousands and a comma marks decimals, so '1.000,25' is 1000.25.
    rs["VALOR_PAGO"].setValue(QStringLiteral("1.000,25"));
    EXPECT_DOUBLE_EQ(rs["VALOR_PAGO"].asFloat(), 1000.25);
}

TEST_F(DataModuleTest, DeleteIsDurableAtOnce)
{
    open(smallLedger());
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    ASSERT_TRUE(rs.locate("CODIGO", 2));
    ASSERT_TRUE(rs.remove());
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs["CODIGO"].asInteger(), 3);  // the next row becomes current
    // Another connection sees the delete with no commit by the test, so the delete was committed
    // as it ran.
    EXPECT_EQ(count("select count(*) from TITULOS where CODIGO = 2"), 0);
}

// Runs in a child process only: deletes entry 2, changes entry 1 without a commit, and dies.
TEST(RecordSetCrashChild, DISABLED_DeleteThenDie)
{
    const QString path = qEnvironmentVariable("TESOURIM_CHILD_DATABASE");
    // The variable is set only by the parent test, and the DISABLED_ prefix keeps gtest from
    // running this helper in an ordinary run.
    if (path.isEmpty())
        GTEST_SKIP() << "helper of RecordSetCrash";
    DataModule dm;
    dm.openDatabase(path);
    RecordSet& rs = dm.IbLancamentos;
    rs.open();
    ASSERT_TRUE(rs.locate("CODIGO", 2));
    ASSERT_TRUE(rs.remove());
    ASSERT_TRUE(rs.locate("CODIGO", 1));
    rs.edit();
    rs["HISTORICO"].setValue(QStringLiteral("alterado sem commit"));
    // SIGKILL ends the process at once, leaving no chance to commit the edit on the way out.
    ASSERT_TRUE(rs.post());
    ::kill(::getpid(), SIGKILL);
}

TEST(RecordSetCrash, DeleteSurvivesAKillOfTheProcessRightAfterIt)
{
    TempDatabase db;
    db.exec(smallLedger());

    const ChildTestResult r =
        runChildTest(QStringLiteral("RecordSetCrashChild.DISABLED_DeleteThenDie"),
                     {{QStringLiteral("TESOURIM_CHILD_DATABASE"), db.path()}});
    ASSERT_TRUE(r.finished);
    // The child must have died by the signal, not finished its test normally.
    ASSERT_EQ(r.status, QProcess::CrashExit) << r.output.toStdString();

    // The delete is in the database although its process was killed straight after it.
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where CODIGO = 2").toInt(), 0);
    // The change posted after the delete was never committed and died with the process.
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 1").toString(), "Aluguel");
    EXPECT_EQ(db.scalar("select count(*) from TITULOS").toInt(), 2);
}

TEST_F(DataModuleTest, StatementFollowsTheCurrentAccount)
{
    open(smallLedger());
    openRecordSets();
    RecordSet& detail = dm.ibBancoLancamento;
    // Each row shows as its VALOR_PAGO and VALOR_RECEBIDO texts joined, one of the two expected to
    // be empty, and rows are separated by '|'.
    auto codes = [&] {
        QStringList out;
        for (int i = 0; i < detail.recordCount(); ++i)
            out << detail.displayTextAt(i, detail["VALOR_PAGO"]) +
                       detail.displayTextAt(i, detail["VALOR_RECEBIDO"]);
        return out.join(QLatin1Char('|'));
    };
    ASSERT_EQ(dm.ibBanco["CD_BANCO"].asInteger(), 1);
    // Account 1 has two entries, account 2 one, account 3 none.
    EXPECT_EQ(codes(), QStringLiteral("R$ 1.234,50|R$ 89,90"));

    dm.ibBanco.next();
    EXPECT_EQ(codes(), QStringLiteral("R$ 3.000,00"));
    EXPECT_EQ(detail["LCK_FORNECEDOR"].asString(), QStringLiteral("Bruno Lima"));
    dm.ibBanco.next();
    EXPECT_EQ(detail.recordCount(), 0);

    // With the accounts' display off the statement waits for the display to come back.
    dm.ibBanco.disableControls();
    dm.ibBanco.first();
    EXPECT_EQ(detail.recordCount(), 0);
    dm.ibBanco.enableControls();
    EXPECT_EQ(detail.recordCount(), 2);

    // Opened after its master, the statement still takes the master's current account.
    detail.close();
    dm.ibBanco.next();
    detail.open();
    EXPECT_EQ(codes(), QStringLiteral("R$ 3.000,00"));
}

TEST_F(DataModuleTest, FailedOpenLeavesTheRecordSetReusable)
{
    open(smallLedger());
    RecordSet& rs = dm.ibSQLExec;
    rs.setSql(QStringLiteral("select CODIGO, NOME from FORNECEDOR order by CODIGO"));
    rs.open();
    EXPECT_EQ(rs.fieldCount(), 2);
    rs.close();
    // The statement is accepted, but its rows fail while they are read.
    rs.setSql(QStringLiteral("select CODIGO, cast(NOME as integer) as N from FORNECEDOR"));
    // The cast fails only when a name is converted, so open throws after the statement was
    // accepted.
    EXPECT_THROW(rs.open(), DatabaseError);
    EXPECT_FALSE(rs.active());
    // The record set is closed after the failure and takes a new statement and opens as usual.
    rs.setSql(QStringLiteral("select CD_BANCO from BANCO"));
    rs.open();
    ASSERT_EQ(rs.fieldCount(), 1);
    EXPECT_EQ(rs.recordCount(), 3);
}
