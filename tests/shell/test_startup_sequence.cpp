// The initialisation of the data side over a real database: its order, the places where the
// windows take over, a second run on the same connection (as after a backup or a restore) and a
// database that cannot be opened.
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "base/IniFile.h"
#include "ledger/Ledger.h"
#include "shell/StartupSequence.h"
#include "storage/DataModule.h"
#include "storage/Database.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each record set's afterOpen and each sequence signal append a name to `events`, so
        // `events` records opens and announcements interleaved in the order they happened.
        for (RecordSet* rs : {&dm.IbLancamentos, &dm.ibLancFixo, &dm.ibTipos, &dm.ibFornecedor,
                              &dm.ibBanco, &dm.ibBancoLCK, &dm.ibBancoLancamento, &dm.ibconfig,
                              &dm.ibsaldo, &dm.IBpgarGrafico, &dm.ibcompara})
            rs->afterOpen = [this](RecordSet& r) { events << r.name(); };
        QObject::connect(&sequence, &StartupSequence::ledgerLoaded,
                         [this] { events << QStringLiteral("ledgerLoaded"); });
        QObject::connect(&sequence, &StartupSequence::balanceComputed,
                         [this] { events << QStringLiteral("balanceComputed"); });
        QObject::connect(&sequence, &StartupSequence::recordSetsOpened,
                         [this] { events << QStringLiteral("recordSetsOpened"); });
        QObject::connect(&sequence, &StartupSequence::autostartDue,
                         [this] { events << QStringLiteral("autostartDue"); });
    }
    // The eight record sets a page depends on. They are used to check that closeDatabase closes
    // them all and that a second run reopens them all.
    QStringList pageRecordSetsClosed() const
    {
        QStringList closed;
        for (const RecordSet* rs :
             {&dm.ibFornecedor, &dm.ibLancFixo, &dm.IbLancamentos, &dm.ibconfig, &dm.ibBanco,
              &dm.ibBancoLCK, &dm.ibBancoLancamento, &dm.ibsaldo})
            if (!rs->active())
                closed << rs->name();
        return closed;
    }

    // The members are built in declaration order: dm before the Ledger built on it, and both
    // before the StartupSequence that takes them.
    TempDatabase db;
    ScriptedPrompter prompter;
    DataModule dm;
    Ledger ledger{dm};
    StartupSequence sequence{dm, ledger};
    QStringList events;
};

}  // namespace

TEST_F(StartupSequenceTest, OpensInOrderAndAnnouncesEachStepOnTheCurrentMonth)
{
    // One entry is dated today and one in March 2009. The recordCount of 1 below shows only the
    // current month is loaded.
    db.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Ana Souza')",
             QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                            "EFETIVADO, BANCO) values (1, 1, 'P', '%1', 80, 'N', 1)")
                 .arg(QDate::currentDate().toString(Qt::ISODate)),
             "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, EFETIVADO, BANCO) "
             "values (2, 1, 'P', '2009-03-05', 50, 'N', 1)"});

    ASSERT_EQ(sequence.run(QString()), StartupSequence::Outcome::Ready)
        << prompter.errors.join('|').toStdString();
    // The lists the standard entries look up open with them; the ledger is loaded before the
    // balance is computed, and the user profile and the accounts come last.
    EXPECT_EQ(events.join(' '),
              "ibFornecedor ibTipos ibBancoLCK ibLancFixo IbLancamentos ledgerLoaded ibsaldo "
              "balanceComputed ibconfig ibBanco ibBancoLancamento recordSetsOpened autostartDue");
    EXPECT_EQ(ledger.month(), SelectedMonth::current());
    EXPECT_EQ(dm.IbLancamentos.recordCount(), 1);
    EXPECT_FALSE(ledger.balance().isEmpty());
    // The run also switches the locale so decimals use a comma.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_TRUE(prompter.notices.isEmpty());
}

TEST_F(StartupSequenceTest, AutostartIsDueUntilTheSettingsRecordIt)
{
    struct Case {
        const char* inicia;
        bool due;
    };
    // Cases run in order on one fixture. The first has no settings file at all, and each later one
    // overwrites INICIA. Only an exact uppercase "S" suppresses autostartDue; "N" and lowercase
    // "s" do not.
    const Case cases[] = {{nullptr, true}, {"N", true}, {"s", true}, {"S", false}};
    for (const Case& c : cases) {
        if (c.inicia)
            GravarIni(QStringLiteral("PRI"), QStringLiteral("INICIA"),
                      QString::fromLatin1(c.inicia));
        events.clear();
        ASSERT_EQ(sequence.run(QString()), StartupSequence::Outcome::Ready);
        EXPECT_EQ(events.contains(QStringLiteral("autostartDue")), c.due)
            << (c.inicia ? c.inicia : "no settings file");
    }
}

TEST_F(StartupSequenceTest, RunAgainOnTheSameConnectionReopensEverythingOnTheCurrentMonth)
{
    ASSERT_EQ(sequence.run(QString()), StartupSequence::Outcome::Ready);
    // The ledger is moved to March 2009 before the close, so the rerun has to return to the
    // current month on its own.
    ledger.selectMonth(SelectedMonth(3, 2009));
    ASSERT_TRUE(ledger.reload());
    dm.closeDatabase();
    ASSERT_EQ(pageRecordSetsClosed().size(), 8);

    events.clear();
    ASSERT_EQ(sequence.run(QString()), StartupSequence::Outcome::Ready);
    EXPECT_EQ(ledger.month(), SelectedMonth::current());
    // The ledger's filter must include the first day of the current month in SQL date form.
    EXPECT_TRUE(ledger.condition().contains(sqlDate(SelectedMonth::current().first())));
    EXPECT_TRUE(pageRecordSetsClosed().isEmpty()) << pageRecordSetsClosed().join(' ').toStdString();
    // Each appears exactly once, so the rerun opened entries and loaded the ledger a single time,
    // not twice.
    EXPECT_EQ(events.count(QStringLiteral("IbLancamentos")), 1);
    EXPECT_EQ(events.count(QStringLiteral("ledgerLoaded")), 1);
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join('|').toStdString();
}

TEST_F(StartupSequenceTest, DatabaseThatCannotBeOpenedEndsTheSequenceWithTheConnectionMessage)
{
    const QString missing = db.folder() + QStringLiteral("/missing/NADA.GDB");
    EXPECT_EQ(sequence.run(missing), StartupSequence::Outcome::NoDatabase);
    EXPECT_EQ(prompter.notices,
              QStringList{QStringLiteral(
                  "Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 ou "
                  "superior ou o servidor esta desligado")});
    // No record set opened and no signal fired once opening failed.
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
    EXPECT_FALSE(dm.IbLancamentos.active());
}

// Runs in a child process only: holds the database open, as a copy of the program started apart
// from this one does, until its input closes.
TEST(StartupSequenceHolder, DISABLED_HoldTheDatabase)
{
    const QString path = qEnvironmentVariable("TESOURIM_HELD_DATABASE");
    // Without the variable the helper skips, so a run that includes disabled tests passes it
    // quietly.
    if (path.isEmpty())
        GTEST_SKIP() << "helper of DatabaseHeldByAnotherCopy";
    Database held(QStringLiteral("held"));
    held.open(path);
    // "held" is printed only after the database is open; the parent waits for that word.
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    // Reads until end of input, keeping the attachment open until the parent closes its write
    // channel.
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
}

TEST_F(StartupSequenceTest, DatabaseHeldByAnotherCopySaysTheProgramIsAlreadyOpen)
{
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESOURIM_HELD_DATABASE"), db.path());
    holder.setProcessEnvironment(env);
    // Starts this same test binary, filtered to the helper, with disabled tests allowed to run.
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=StartupSequenceHolder.DISABLED_HoldTheDatabase"),
                  QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray output;
    // Each wait for output lasts at most 60 s, and reading stops once "held" arrives.
    while (!output.contains("held") && holder.waitForReadyRead(60000))
        output += holder.readAllStandardOutput();
    ASSERT_TRUE(output.contains("held")) << output.toStdString();

    EXPECT_EQ(sequence.run(db.path()), StartupSequence::Outcome::NoDatabase);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_EQ(prompter.notices.front(),
              "O Sistema Tesourim já está aberto: o banco de dados está em uso por outra cópia do "
              "programa.");
    EXPECT_TRUE(prompter.errors.isEmpty());

    // Closing the write channel ends the helper's read loop, and with it the other attachment.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
    // Once the other copy is gone the database opens as always.
    prompter.notices.clear();
    EXPECT_EQ(sequence.run(db.path()), StartupSequence::Outcome::Ready);
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join('|').toStdString();
}
