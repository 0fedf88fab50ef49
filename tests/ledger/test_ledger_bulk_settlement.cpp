/*
 * Exercises the ledger's bulk settlement, settleAll. It asks one confirmation question naming the
 * months on screen and the number of open entries, then marks the loaded rows settled as one
 * journalled action. Each test calls start(month, year) and fills prompter.answers before
 * settleAll, because the question takes one scripted answer. The checks read the stored TITULOS
 * rows, the prompter's recorded messages and notices, the undo journal and the RecordSet's
 * signals. The kill test runs a disabled helper test in a child process that kills itself mid-run,
 * checks that none of its writes were stored, then repeats the run to its end in the parent and
 * undoes it.
 */
#include "LedgerFixture.h"
#include "ChildTest.h"
#include "TestDesktop.h"
#include "storage/Columns.h"
#include "storage/RowImage.h"

#include <QProcess>

#include <QSignalSpy>

#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

class BulkSettlement : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Going by the checks below, the arguments are code, kind, date, VALOR_PAGO,
        // VALOR_RECEBIDO, VALOR_INTEGRALIZADO and EFETIVADO. All five entries fall in March 2009,
        // and only entry 3 starts settled.
        entry(1, "P", "2009-03-01", "120", nullptr, nullptr, "N");
        entry(2, "R", "2009-03-02", nullptr, "80", "20", "N");
        entry(3, "P", "2009-03-03", "10", nullptr, "10", "S");
        entry(4, "P", "2009-03-04", "15", "5", nullptr, "N");  // refused by the rules
        entry(5, "R", "2009-03-05", nullptr, "30", nullptr, "N");
    }
    // Joins the EFETIVADO of every row in code order into one string, so "SSSNN" reads as entries
    // 1 to 5 in turn.
    QString flags()
    {
        return db
            .scalar(
                "select list(EFETIVADO, '') from (select EFETIVADO from TITULOS "
                "order by CODIGO)")
            .toString();
    }
};

TEST_F(BulkSettlement, AsksWithTheMonthAndSettlesUntilARefusedRow)
{
    start(3, 2009);
    // With the display off during the run, per-row signals must stay at zero, and a single reset
    // must bring the display back.
    QSignalSpy resets(&dm->IbLancamentos, &RecordSet::resetDone);
    QSignalSpy rowSignals(&dm->IbLancamentos, &RecordSet::rowChanged);
    prompter.answers = {true};
    ledger->settleAll();
    ASSERT_EQ(prompter.messages.size(), 1);
    // The count is of open entries: five rows are loaded for March, but entry 3 is already
    // settled, which leaves 4.
    EXPECT_EQ(prompter.messages.front(),
              QStringLiteral("Atenção esse procedimento vai marcar todas as contas\r da tela como "
                             "Pagas ou Recebidas: \r 03/2009 (4 contas)\r\r Confirma?"));
    EXPECT_EQ(prompter.kinds.front(), MessageKind::Question);
    // Rows 1 and 2 settled and committed; row 4 refused (message), row 5 untouched.
    EXPECT_EQ(flags(), "SSSNN");
    // Settling copies each entry's amount into VALOR_INTEGRALIZADO: entry 1 gets its 120 paid, and
    // entry 2's 20 is replaced by its 80 received.
    EXPECT_DOUBLE_EQ(db.scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO=1").toDouble(),
                     120);
    EXPECT_DOUBLE_EQ(db.scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO=2").toDouble(),
                     80);
    EXPECT_EQ(prompter.notices.size(), 1);
    // The display is back on: one reset, no per-row signals while it was off.
    EXPECT_FALSE(dm->IbLancamentos.controlsDisabled());
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rowSignals.count(), 0);
    EXPECT_EQ(dm->IbLancamentos.state(), RecordSet::State::Browse);
}

// The question names every month whose entries are on screen and how many it will change.
TEST_F(BulkSettlement, TheQuestionNamesTheMonthsOnScreenAndTheNumberOfEntries)
{
    // This entry is open and in January, so it is loaded only when overdue rows or all months are
    // shown.
    entry(6, "P", "2009-01-10", "7", nullptr, nullptr, "N");
    start(3, 2009);
    // Rows a case inserts stay in place for the cases after it, so the counts only grow down the
    // table.
    struct Case {
        const char* more;  // rows added first
        bool overdue, everything;
        int month;
        const char* scope;
    } cases[] = {
        {nullptr, false, false, 3, "03/2009 (4 contas)"},
        {nullptr, false, false, 2, "02/2009 (0 contas)"},
        // "Mostrar Atrasados" brings the open entries of every month.
        {nullptr, true, false, 3, "03/2009 e meses anteriores (5 contas)"},
        {nullptr, true, false, 1, "01/2009 e meses seguintes (5 contas)"},
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO, BANCO) "
         "values (7, 1, 'P', '2009-05-10', 7, 'N', 1)",
         true, false, 3, "03/2009 e outros meses (6 contas)"},
        {"execute block as declare i integer = 100; begin while (i < 1330) do begin insert "
         "into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO, BANCO) values "
         "(:i, 1, 'P', '2010-01-01', 1, 'N', 1); i = i + 1; end end",
         false, true, 3, "todos os meses (1.236 contas)"},
    };
    // Traced through the last case: the 1,230 rows with codes 100 to 1329, plus the open entries
    // 1, 2, 4, 5, 6 and 7, make 1,236, written with a dot as the thousands separator. Entry 3 is
    // settled and not counted.
    for (const Case& c : cases) {
        if (c.more)
            db.exec({QString::fromLatin1(c.more)});
        ledger->filter().showOverdue = c.overdue;
        ledger->filter().showAll = c.everything;
        // Traced through the fourth case: with overdue rows on and January selected, entry 6 plus
        // the open March entries 1, 2, 4 and 5 make 5, all of the others later, hence "e meses
        // seguintes".
        ledger->selectMonth(SelectedMonth(c.month, 2009));
        ASSERT_TRUE(ledger->reload());
        // Answering "no" leaves every flag as it was, so each case counts against the same stored
        // rows. Clearing the messages keeps only this case's question.
        prompter.messages.clear();
        prompter.answers = {false};
        ledger->settleAll();
        ASSERT_EQ(prompter.messages.size(), 1);
        EXPECT_EQ(prompter.messages.front(),
                  QStringLiteral("Atenção esse procedimento vai marcar todas as contas\r da tela "
                                 "como Pagas ou Recebidas: \r %1\r\r Confirma?")
                      .arg(QString::fromUtf8(c.scope)));
    }
}

TEST_F(BulkSettlement, TheRunGoesIntoTheJournalAndTheBalanceFollows)
{
    start(3, 2009);
    const QStringList before = ledger->balance();
    prompter.answers = {true};
    ledger->settleAll();
    EXPECT_EQ(flags(), "SSSNN");
    EXPECT_NE(ledger->balance(), before);
    const QStringList settled = ledger->balance();
    // Recomputing from scratch must give the same lines the run left, so the balance the run
    // updated matches one built from the stored rows.
    ledger->recomputeBalance();
    EXPECT_EQ(ledger->balance(), settled);

    const std::optional<UndoAction> a = dm->undoJournal.newest();
    ASSERT_TRUE(a);
    // Only entries 1 and 2 are counted: entry 3 was already settled, and the run stopped at entry
    // 4.
    EXPECT_EQ(a->caption(), "Marcar tudo Liquidado 03/2009 (2 lançamentos)");
    // Undoing the action puts back each row's stored values: entry 1's VALOR_INTEGRALIZADO returns
    // to null, and entry 2's to the 20 it started with.
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(flags(), "NNSNN");
    EXPECT_TRUE(db.scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO=1").isNull());
    EXPECT_DOUBLE_EQ(db.scalar("select VALOR_INTEGRALIZADO from TITULOS where CODIGO=2").toDouble(),
                     20);
}

TEST_F(BulkSettlement, CancelChangesNothing)
{
    start(3, 2009);
    // With "no", nothing is posted, no action is journalled, and the display is not left off.
    prompter.answers = {false};
    ledger->settleAll();
    EXPECT_EQ(flags(), "NNSNN");
    EXPECT_FALSE(dm->IbLancamentos.controlsDisabled());
    EXPECT_EQ(dm->IbLancamentos.recordCount(), 5);
    EXPECT_FALSE(dm->undoJournal.newest());
}

TEST_F(BulkSettlement, SettlesEveryLoadedRowIncludingOverdueOnes)
{
    // Entry 4 is the row the rules refuse; removing it lets the run go through every loaded row.
    db.exec({"delete from TITULOS where CODIGO=4"});
    // This entry is from November 2008 and open, so it is loaded only because showOverdue is set
    // below. flags() then reads entries 1, 2, 3, 5 and 6.
    entry(6, "P", "2008-11-01", "7", nullptr, nullptr, "N");
    start(3, 2009);
    ledger->filter().showOverdue = true;
    ASSERT_TRUE(ledger->reload());
    prompter.answers = {true};
    ledger->settleAll();
    EXPECT_EQ(flags(), "SSSSS");
    EXPECT_TRUE(prompter.notices.isEmpty());
}

TEST_F(BulkSettlement, AnUnfinishedRowStopsTheRunBeforeItStarts)
{
    start(3, 2009);
    // The appended row is still pending when settleAll starts. Since it cannot be posted, the run
    // ends before touching any stored row, and the row keeps its edit state and its "N".
    RecordSet& rs = dm->IbLancamentos;
    // A new entry without counterparty cannot be posted.
    rs.append();
    rs["FORNECEDOR"].clear();
    rs["VALOR_PAGO"].setValue(50.0);
    prompter.answers = {true};
    ledger->settleAll();
    EXPECT_EQ(flags(), "NNSNN");
    EXPECT_TRUE(rs.editing());
    EXPECT_EQ(rs["EFETIVADO"].asString(), "N");
    EXPECT_FALSE(rs.controlsDisabled());
}

// The busy cursor covers the run and the display coming back, never the question before it.
TEST_F(BulkSettlement, TheProgramShowsItselfBusyForTheRunsOverEveryRow)
{
    start(3, 2009);
    std::vector<int> duringPosts, duringResets;
    // Wraps the record set's beforePost: it records the busy depth at each post, then calls the
    // previous handler.
    dm->IbLancamentos.beforePost = [inner = dm->IbLancamentos.beforePost, &duringPosts,
                                    this](RecordSet& rs) {
        duringPosts.push_back(prompter.busyDepth);
        inner(rs);
    };
    // Context object for the connection, so the lambda is no longer called once this object goes
    // out of scope at the end of the test.
    QObject listening;
    QObject::connect(&dm->IbLancamentos, &RecordSet::resetDone, &listening,
                     [&] { duringResets.push_back(prompter.busyDepth); });
    struct Run {
        const char* name;
        std::function<void()> run;
    };
    // Both runs reload the record set, so each must show at least one reset under the busy cursor.
    // Only settleAll posts rows, so duringPosts is not cleared and is checked over both runs at
    // the end.
    const Run runs[] = {
        {"settle all", [&] { ledger->settleAll(); }},
        {"month step", [&] { ledger->stepMonth(1); }},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        duringResets.clear();
        prompter.answers = {true};
        r.run();
        // A depth back at zero shows that each busy call was matched by its release.
        EXPECT_EQ(prompter.busyDepth, 0);
        EXPECT_FALSE(duringResets.empty());
        for (int depth : duringPosts)
            EXPECT_GT(depth, 0);
        for (int depth : duringResets)
            EXPECT_GT(depth, 0);
    }
    EXPECT_FALSE(duringPosts.empty());
}

namespace {
// 250 open entries of March 2009 with a history in accented Portuguese: more than one block of
// the settlement's writes and more than one pack of its journal lines.
void fillLongMonth(TempDatabase& db)
{
    // Codes 1 to 250 get day 1 + code % 28 and an amount of code plus 0.25. For code 249, 249 % 28
    // is 25, giving day 26, an amount of 249.25 and a history ending "nº 249", because arg fills
    // both %1 places.
    QStringList s{"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Loja')"};
    for (int code = 1; code <= 250; ++code)
        s << QStringLiteral(
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                 "HISTORICO, EFETIVADO, BANCO) values (%1, 1, 'P', '2009-03-%2', "
                 "%3.25, 'Água e luz São João nº %1', 'N', 1)")
                 .arg(code)
                 .arg(1 + code % 28)
                 .arg(code);
    db.exec(s);
}
}  // namespace

// Runs in a child process only: "Marcar tudo Liquidado" over 03/2009, killed once the first
// entries are written and before the run is committed.
class BulkSettlementExact : public LedgerFixture {};

// Amounts awkward in binary are settled to the last bit; an entry with no settled flag at all
// (whose row after cannot be told before it is written) is settled beside the others; "Desfazer"
// gives every row back exactly as it was stored.
TEST_F(BulkSettlementExact, AmountsAreWrittenToTheLastBitAndTheUndoGivesEveryRowBack)
{
    entry(1, "P", "2009-03-01", "0.1e0 + 0.2e0", nullptr, nullptr, "N");
    // Entry 2 has no EFETIVADO at all, and entry 4 already holds 0.5 settled. The check below
    // needs every one to end with VALOR_INTEGRALIZADO equal to its amount.
    entry(2, "R", "2009-03-02", nullptr, "1234567.891e0", nullptr, nullptr);
    entry(3, "P", "2009-03-03", "4503599627.3704967e0", nullptr, nullptr, "N");
    entry(4, "P", "2009-03-04", "98765.43e0", nullptr, "0.5e0", "N");
    const QVariantList keys{1, 2, 3, 4};
    // Reads the stored image of each of the four rows, keyed by code, inside a started
    // transaction. Calling the same lambda before the run and after the undo lets the two
    // snapshots be compared whole.
    const auto images = [&] {
        dm->IBTransaction1.ensureStarted();
        return RowImage::read(dm->IBDatabase, Titulos::TABLE, Titulos::CODIGO, keys);
    };
    start(3, 2009);
    const QHash<QString, QString> before = images();
    ASSERT_EQ(before.size(), 4);
    prompter.answers = {true};
    ledger->settleAll();
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where EFETIVADO = 'S' and "
                        "VALOR_INTEGRALIZADO = coalesce(VALOR_PAGO, VALOR_RECEBIDO)")
                  .toInt(),
              4);
    // One journal line per settled entry.
    EXPECT_EQ(db.scalar("select count(*) from DESFAZER_LINHA").toInt(), 4);
    EXPECT_EQ(dm->undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_TRUE(images() == before);
}

// The DISABLED_ prefix keeps normal runs from executing this test; the parent starts it by name in
// a child process.
TEST(BulkSettlementKillChild, DISABLED_DieWhileWriting)
{
    // The parent sets this to the folder of its temporary database; without it the test skips.
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of BulkSettlementKill";
    // Points the executable path into that folder before the DataModule opens its database.
    TestDesktop::installed().setExecutablePath(folder + QStringLiteral("/tesourim"));
    ScriptedPrompter prompter;
    prompter.answers = {true};
    DataModule dm;
    dm.openDatabase(QString());
    Ledger ledger(dm);
    dm.ibFornecedor.open();
    ledger.selectMonth(SelectedMonth(3, 2009));
    ASSERT_TRUE(ledger.reload());
    // Called as the run advances. At 100 done entries the process sends itself SIGKILL, which
    // cannot be caught, so nothing after it runs and the run never reaches its commit.
    ledger.settleProgress = [](int done, int) {
        if (done >= 100)
            ::kill(::getpid(), SIGKILL);
    };
    ledger.settleAll();
    // Reached only if the kill never came.
    ADD_FAILURE() << "the run was not killed";
}

TEST(BulkSettlementKill, AKilledRunLeavesEveryEntryAsItWasAndARunToTheEndIsUndoneWhole)
{
    TempDatabase db;
    fillLongMonth(db);
    const ChildTestResult r =
        runChildTest(QStringLiteral("BulkSettlementKillChild.DISABLED_DieWhileWriting"),
                     {{QStringLiteral("TESOURIM_CHILD_FOLDER"), db.folder()}});
    ASSERT_TRUE(r.finished);
    // SIGKILL ends the child abnormally, which QProcess reports as CrashExit; if it does not, the
    // child's output is printed.
    ASSERT_EQ(r.status, QProcess::CrashExit) << r.output.toStdString();
    // No settled row and no journal line means the writes made before the kill were never
    // committed.
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where EFETIVADO = 'S' or "
                        "VALOR_INTEGRALIZADO is not null")
                  .toInt(),
              0);
    EXPECT_EQ(db.scalar("select count(*) from DESFAZER_LINHA").toInt(), 0);

    // The same run to its end: every entry settled by the rules, and taken back whole, the
    // histories as they were.
    TestDesktop::installed().setExecutablePath(db.folder() + QStringLiteral("/tesourim"));
    ScriptedPrompter prompter;
    prompter.answers = {true};
    DataModule dm;
    dm.openDatabase(QString());
    Ledger ledger(dm);
    dm.ibFornecedor.open();
    ledger.selectMonth(SelectedMonth(3, 2009));
    ASSERT_TRUE(ledger.reload());
    // Same setup as the child but without the kill, so all 250 rows go through.
    ledger.settleAll();
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where EFETIVADO = 'S' and "
                        "VALOR_INTEGRALIZADO = VALOR_PAGO")
                  .toInt(),
              250);
    // The current row on screen carries the new flag too.
    EXPECT_EQ(dm.IbLancamentos[Titulos::EFETIVADO].asString(), "S");
    EXPECT_EQ(db.scalar("select count(*) from DESFAZER_LINHA").toInt(), 250);
    EXPECT_EQ(dm.undoJournal.undoNewest(), UndoJournal::Outcome::Undone);
    EXPECT_EQ(db.scalar("select count(*) from TITULOS where EFETIVADO = 'N' and "
                        "VALOR_INTEGRALIZADO is null")
                  .toInt(),
              250);
    // The accented history comes back intact after the round trip through the journal.
    EXPECT_EQ(db.scalar("select HISTORICO from TITULOS where CODIGO = 249").toString(),
              QStringLiteral("Água e luz São João nº 249"));
    dm.closeDatabase();
}
