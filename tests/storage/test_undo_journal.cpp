/*
 * Exercises undo end to end: an UndoRecording taken around an action's statements keeps rows'
 * images before and after, and UndoJournal::undoNewest puts the newest action back. The Journal
 * fixture seeds three entries and runs a sample action on its own connection. The tests check an
 * exact restore and a refusal when a row has changed since. They also check the cap on kept
 * actions, and that an undo killed in a child process leaves the action whole and repeatable.
 */
#include "ChildTest.h"
#include "TempDatabase.h"

#include "storage/Database.h"
#include "storage/RowImage.h"
#include "storage/UndoJournal.h"
#include "storage/UndoRecording.h"

#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// A bootstrapped database with three entries of one counterparty, worked on through a connection
// of the test's own, as an action of the program would.
class Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The values test exact round trips: 0.1 and 1234.5678901234567 have no exact binary form,
        // 'Aluguel  ' ends in blanks, 1e15 is large, and entry 3 leaves history and bank null.
        temp.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Loja São João')",
                   "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
                   "EFETIVADO, BANCO) values (1, 1, 'P', '2009-03-10', 0.1, 'Aluguel  ', 'N', 1)",
                   "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_RECEBIDO, "
                   "EFETIVADO, BANCO) values (2, 1, 'R', '2009-03-11', 1234.5678901234567, "
                   "'N', 2)",
                   "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO) "
                   "values (3, 1, 'P', '2009-03-12', 1e15, 'N')"});
        db.open(temp.path());
    }
    void TearDown() override { db.close(); }

    void exec(const QString& sql)
    {
        // Starts the transaction only if none is open, so all of an action's statements share the
        // one its commit ends.
        db.transaction().ensureStarted();
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QString image(int code)
    {
        QSqlQuery q(db.connection());
        q.exec(QStringLiteral("select * from TITULOS where CODIGO = %1").arg(code));
        // A missing row gives a null string, which the tests use to tell a row that is gone from
        // an empty image.
        return q.next() ? RowImage::of(q.record()) : QString();
    }
    // One action: entry 1 settled, entry 2 deleted, entry 4 made; committed with its lines.
    void act(const QString& name = QStringLiteral("Ação"))
    {
        UndoRecording r(db, name, true);
        // Before images only of rows that already exist: 1 is changed and 2 deleted, while 4 is
        // made later.
        r.before(QStringLiteral("TITULOS"), QStringLiteral("CODIGO"), QVariantList{1, 2});
        exec(
            "update TITULOS set EFETIVADO = 'S', VALOR_INTEGRALIZADO = VALOR_PAGO where "
            "CODIGO = 1");
        exec("delete from TITULOS where CODIGO = 2");
        exec(
            "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO) values (4, 1, "
            "'P', '2009-03-20', 7)");
        // After images for all three keys, including 2, gone by then, and 4, new, so the action
        // covers one update, one delete and one insert.
        for (int code : {1, 2, 4})
            r.after(QStringLiteral("TITULOS"), QStringLiteral("CODIGO"), code);
        db.transaction().commit();
    }
    int actions() { return temp.scalar("select count(*) from DESFAZER").toInt(); }

    TempDatabase temp;
    Database db{QStringLiteral("journal-test")};
    UndoJournal journal{db};
};

}  // namespace

TEST_F(Journal, UndoBringsEveryRowBackExactlyAndLeavesTheJournal)
{
    const QString one = image(1), two = image(2), three = image(3);
    ASSERT_FALSE(journal.newest());
    EXPECT_EQ(journal.undoNewest(), UndoJournal::Outcome::Nothing);
    act(QStringLiteral("Marcar tudo Liquidado 03/2009"));
    ASSERT_NE(image(1), one);
    const std::optional<UndoAction> a = journal.newest();
    ASSERT_TRUE(a);
    // The caption gets the count of rows the action touched, here 3.
    EXPECT_EQ(a->caption(), QStringLiteral("Marcar tudo Liquidado 03/2009 (3 lançamentos)"));

    EXPECT_EQ(journal.undoNewest(), UndoJournal::Outcome::Undone);
    // Amounts to the last bit, blanks at the end of a text, the deleted row with its key.
    EXPECT_EQ(image(1), one);
    EXPECT_EQ(image(2), two);
    EXPECT_EQ(image(3), three);
    EXPECT_TRUE(image(4).isNull());
    EXPECT_DOUBLE_EQ(temp.scalar("select VALOR_RECEBIDO from TITULOS where CODIGO = 2").toDouble(),
                     1234.5678901234567);
    EXPECT_EQ(actions(), 0);
    EXPECT_EQ(temp.scalar("select count(*) from DESFAZER_LINHA").toInt(), 0);
}

TEST_F(Journal, ARowChangedSinceRefusesTheUndoAndChangesNothing)
{
    act();
    // Each case changes one row after the action: 1 edited, 2 made again though the action deleted
    // it, 4 deleted though the action made it.
    struct Case {
        const char* change;
        const char* undo;  // puts the row back as the action left it
    } cases[] = {
        {"update TITULOS set HISTORICO = 'mudou' where CODIGO = 1",
         "update TITULOS set HISTORICO = 'Aluguel  ' where CODIGO = 1"},
        {"insert into TITULOS (CODIGO, FORNECEDOR, TIPO) values (2, 1, 'P')",
         "delete from TITULOS where CODIGO = 2"},
        {"delete from TITULOS where CODIGO = 4",
         "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO) values (4, 1, 'P', "
         "'2009-03-20', 7)"},
    };
    for (const Case& c : cases) {
        exec(QString::fromLatin1(c.change));
        db.transaction().commit();
        const QString one = image(1), four = image(4);
        int changed = 0;
        // changed receives how many rows differ from what the action left; each case changes
        // exactly one.
        EXPECT_EQ(journal.undoNewest(&changed), UndoJournal::Outcome::Changed) << c.change;
        EXPECT_EQ(changed, 1) << c.change;
        // Rows 1 and 4 match their state just before the undo, so the refused undo touched none of
        // them.
        EXPECT_EQ(image(1), one) << c.change;
        EXPECT_EQ(image(4), four) << c.change;
        EXPECT_EQ(actions(), 1) << c.change;
        // Puts back the action's state so the next case starts from it.
        exec(QString::fromLatin1(c.undo));
        db.transaction().commit();
    }
    EXPECT_EQ(journal.undoNewest(), UndoJournal::Outcome::Undone);
}

TEST_F(Journal, KeepsTheLastTwentyActionsUndoneNewestFirst)
{
    // Two more actions than are kept, so the oldest two are dropped; each sets PAGO_PARCIAL to its
    // own number.
    for (int i = 1; i <= UndoJournal::kKept + 2; ++i) {
        UndoRecording r(db, QStringLiteral("Ação %1").arg(i), false);
        r.before(QStringLiteral("TITULOS"), QStringLiteral("CODIGO"), 3);
        exec(QStringLiteral("update TITULOS set PAGO_PARCIAL = %1 where CODIGO = 3").arg(i));
        r.after(QStringLiteral("TITULOS"), QStringLiteral("CODIGO"), 3);
        db.transaction().commit();
    }
    EXPECT_EQ(actions(), UndoJournal::kKept);
    EXPECT_EQ(journal.newest()->caption(), QStringLiteral("Ação 22"));
    EXPECT_EQ(journal.undoNewest(), UndoJournal::Outcome::Undone);
    // 21 is the value action 21 set, which undoing action 22 restores.
    EXPECT_EQ(temp.scalar("select PAGO_PARCIAL from TITULOS where CODIGO = 3").toInt(), 21);
    EXPECT_EQ(journal.newest()->caption(), QStringLiteral("Ação 21"));
    // An action that changed nothing leaves no trace.
    {
        UndoRecording r(db, QStringLiteral("Nada"), false);
        // Only an after image of key 99, a row that does not exist, and no before image.
        r.after(QStringLiteral("TITULOS"), QStringLiteral("CODIGO"), 99);
        db.transaction().commit();
    }
    EXPECT_EQ(journal.newest()->caption(), QStringLiteral("Ação 21"));
}

// Runs in a child process only: the undo of the fixture's action of 200 rows, killed after
// half of them are restored.
TEST(JournalKillChild, DISABLED_DieHalfwayThroughAnUndo)
{
    const QString path = qEnvironmentVariable("TESOURIM_CHILD_DATABASE");
    // Skips when run without the path the parent sets; the DISABLED_ prefix keeps a normal run
    // from picking it.
    if (path.isEmpty())
        GTEST_SKIP() << "helper of JournalKill";
    Database db(QStringLiteral("journal-child"));
    db.open(path);
    UndoJournal journal(db);
    journal.progress = [](int done, int total) {
        // With 200 rows the kill comes when done reaches 100; SIGKILL gives the process no chance
        // to run any cleanup.
        if (done == total / 2)
            ::kill(::getpid(), SIGKILL);
    };
    journal.undoNewest();
    ADD_FAILURE() << "the undo was not killed";
}

TEST(JournalKill, AnUndoKilledHalfwayLeavesEveryRowAsBefore)
{
    TempDatabase temp;
    QStringList rows{"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Loja')"};
    for (int code = 1; code <= 200; ++code)
        rows << QStringLiteral(
                    "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                    "EFETIVADO) values (%1, 1, 'P', '2009-03-10', %1, 'N')")
                    .arg(code);
    temp.exec(rows);
    {
        Database db(QStringLiteral("journal-parent"));
        db.open(temp.path());
        UndoRecording r(db, QStringLiteral("Marcar tudo Liquidado"), true);
        QVariantList keys;
        for (int code = 1; code <= 200; ++code)
            keys << code;
        r.before(QStringLiteral("TITULOS"), QStringLiteral("CODIGO"), keys);
        QSqlQuery q(db.connection());
        // Needed here because the query runs on db's connection directly, not through a helper
        // that starts the transaction.
        db.transaction().ensureStarted();
        ASSERT_TRUE(q.exec("update TITULOS set EFETIVADO = 'S'"));
        for (const QVariant& k : keys)
            r.after(QStringLiteral("TITULOS"), QStringLiteral("CODIGO"), k);
        db.transaction().commit();
    }
    const ChildTestResult child =
        runChildTest(QStringLiteral("JournalKillChild.DISABLED_DieHalfwayThroughAnUndo"),
                     {{QStringLiteral("TESOURIM_CHILD_DATABASE"), temp.path()}});
    ASSERT_TRUE(child.finished);
    // The child must die from the signal rather than exit; otherwise its output is shown.
    ASSERT_EQ(child.status, QProcess::CrashExit) << child.output.toStdString();

    // Nothing of the undo stayed: every row as the action left it, the action still there.
    EXPECT_EQ(temp.scalar("select count(*) from TITULOS where EFETIVADO = 'S'").toInt(), 200);
    EXPECT_EQ(temp.scalar("select count(*) from DESFAZER_LINHA").toInt(), 200);
    // And the undo can be done again, whole.
    Database db(QStringLiteral("journal-parent"));
    db.open(temp.path());
    // A fresh journal on a new connection repeats the undo from the start.
    EXPECT_EQ(UndoJournal(db).undoNewest(), UndoJournal::Outcome::Undone);
    db.close();
    EXPECT_EQ(temp.scalar("select count(*) from TITULOS where EFETIVADO = 'N'").toInt(), 200);
}
