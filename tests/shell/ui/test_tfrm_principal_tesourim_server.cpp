/*
 * Runs the main window's startup against a live Firebird server named by a host:path "server"
 * setting, and ends a running copy of the program while that server is frozen. The ServerDatabase
 * fixture skips when TESOURIM_TEST_SERVER is unset and fails when the server gives no prefix. It
 * makes a fresh file name on the server and points the test desktop's executable into a temporary
 * folder, so settings are written there. TearDown reverses both and removes the server file. Each
 * test seeds or leaves out the database, writes the setting with GravarIni, calls FormCreate on a
 * Core-backed window, and then reads results through scalar on a separate connection.
 */
#include "ScriptedPrompter.h"
#include "ServerFaultsFixture.h"
#include "TempDatabase.h"

#include "base/IniFile.h"
#include "TestDesktop.h"
#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "storage/DataModule.h"
#include "base/DatabaseError.h"
#include "storage/DeliveredDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

// The bootstrap against a real Firebird server, reached through a "server" setting host:path.
class ServerDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no server configured the whole fixture is skipped, so these tests pass vacuously on
        // machines without one.
        if (qEnvironmentVariableIsEmpty("TESOURIM_TEST_SERVER"))
            GTEST_SKIP() << "no test server configured (TESOURIM_TEST_SERVER)";
        prefix = testServerPrefix();
        ASSERT_FALSE(prefix.isEmpty()) << "the test server does not answer on port 3050";
        // Each test gets its own file name on the server, so tests never share a database.
        // TearDown removes the file only when the name was set, so a skipped SetUp leaves nothing
        // to delete.
        file = newTestServerFile();
        // The executable path decides where the settings file and any local database go. Pointing
        // it into dir keeps them in the temporary folder, which the upgrade test's final check of
        // DIVIDAS.GDB depends on.
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
    }
    void TearDown() override
    {
        // The path is reset so the next test does not inherit this folder after dir is deleted.
        TestDesktop::installed().setExecutablePath(QString());
        if (!file.isEmpty())
            QFile::remove(file);
    }

    // Opens its own connection, named server-check, so it sees only what the window's connection
    // committed. It returns an invalid QVariant when the query fails or has no row, so toInt
    // yields 0 and toString yields an empty string.
    QVariant scalar(const QString& query)
    {
        Database db(QStringLiteral("server-check"));
        db.open(prefix + file);
        QSqlQuery q(db.connection());
        if (!q.exec(query) || !q.next())
            return QVariant();
        return q.value(0);
    }

    QTemporaryDir dir;
    QString prefix, file;
    ScriptedPrompter prompter;
};

TEST_F(ServerDatabase, StartUpgradesADeliveredDatabaseOnTheServer)
{
    // Builds the database in its delivered, not yet upgraded form. It then seeds a supplier and a
    // title without a BANCO inside a scope, so the seeding connection is closed before the window
    // opens the file.
    createDeliveredDatabase(prefix + file);
    {
        Database db(QStringLiteral("server-seed"));
        db.open(prefix + file);
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.exec("insert into FORNECEDOR (CODIGO, NOME) values (1, 'Açougue Boi Bom')"));
        ASSERT_TRUE(
            q.exec("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO) "
                   "values (1, 1, 'P', '2009-03-10', 12.5)"));
    }
    GravarIni("logo", "server", prefix + file);

    // The main window's initialisation opens the server database named by the setting.
    {
        // Core and window live in a scope so their connection is gone before scalar reads the
        // results.
        Core core;
        TfrmPrincipalTesourim w(core);
        ASSERT_TRUE(w.FormCreate());
        EXPECT_FALSE(w.initialisationStopped()) << prompter.errors.join("|").toStdString();
        EXPECT_EQ(w.core().data.IBDatabase.databaseName(), prefix + file);
    }
    // These checks cover the upgrade's changes to existing data as well as its additions: the
    // seeded title gains BANCO 1 and the accented supplier name survives the trip through the
    // server.
    EXPECT_EQ(scalar("select count(*) from BANCO").toInt(), 3);
    EXPECT_EQ(scalar("select NOME from FORNECEDOR where CODIGO=9999").toString(), "MOV BANCOS");
    EXPECT_EQ(scalar("select BANCO from TITULOS where CODIGO=1").toInt(), 1);
    EXPECT_EQ(scalar("select NOME from FORNECEDOR where CODIGO=1").toString(),
              QStringLiteral("Açougue Boi Bom"));
    EXPECT_EQ(scalar("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME="
                     "'TITULOS_FIXOS' and RDB$FIELD_NAME in ('PARCELAS','PARCELA_ATUAL')")
                  .toInt(),
              2);
    // GEN_ID with step 1 increments and then returns, so 5 here means the upgrade left the
    // generator at 4.
    EXPECT_EQ(scalar("select GEN_ID(GEN_BANCO_ID, 1) from RDB$DATABASE").toInt(), 5);
    // No local file was made for a server setting.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/DIVIDAS.GDB")));
}

TEST_F(ServerDatabase, MissingDatabaseOnTheServerIsAConnectionFailure)
{
    // Nothing was created on the server, so the setting names a missing file. FormCreate must
    // return false with exactly one connection notice rather than create the file.
    GravarIni("logo", "server", prefix + file);
    Core core;
    TfrmPrincipalTesourim w(core);
    EXPECT_FALSE(w.FormCreate());
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices.front().startsWith("Erro ao tentar conectar ao banco de dados!"));
}

// Starts the built program as a separate process connected to the fault-injecting server, then
// freezes the server and sends SIGTERM. The program must exit normally within 5 seconds even
// though its database no longer answers.
TEST_F(ServerFaults, TheProgramEndsPromptlyOnSigtermWhileTheServerIsFrozen)
{
    // The program itself, in a program folder of its own naming the server.
    QTemporaryDir folder;
    const QString program = folder.path() + QStringLiteral("/tesourim");
    // The copy sits in a folder of its own so that its tesourim.INI is the one written next to it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESOURIM_EXE), program));
    QFile ini(folder.path() + QStringLiteral("/tesourim.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[logo]\nserver=" + name.toLocal8Bit() + "\n");
    ini.close();
    // TMPDIR and XDG_CONFIG_HOME point into the folder and XDG_RUNTIME_DIR is removed, so the
    // marker path built below is where the test expects the program's runtime files. The offscreen
    // platform lets it start without a display.
    const QString tmp = folder.path() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkdir(tmp));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    // Output and errors are merged so that readAll can print everything the program said when an
    // assertion fails.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Up once it holds its single-instance marker and has had time to open the database.
    const QString marker =
        QStringLiteral("%1/tesourim-runtime-%2/TfrmPrincipalTesourim-%2").arg(tmp).arg(::getuid());
    // Polls every 100 ms, up to 300 times, giving the program about 30 seconds to create its
    // single-instance marker.
    for (int i = 0; i < 300 && !QFile::exists(marker); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(marker)) << p.readAll().toStdString();
    QThread::msleep(2000);

    // The clock starts after the freeze, so took measures only the shutdown against a frozen
    // server.
    server.freeze();
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p.processId()), SIGTERM);
    // The 20-second wait only bounds the test; the real limit is the 5-second expectation below.
    const bool ended = p.waitForFinished(20000);
    const qint64 took = clock.elapsed();
    // The server is thawed before any assertion, so a failing ASSERT does not leave it frozen for
    // later tests.
    server.thaw();
    // A program that ignored SIGTERM is killed, so no stray process outlives the test.
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended);
    EXPECT_LT(took, 5000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAll().toStdString();
}
