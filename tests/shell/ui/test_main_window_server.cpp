/*
 * Tests that the main window's start-up, given a "server" setting of the test server's prefix plus
 * a file path, opens and upgrades the database on that Firebird server rather than a local file.
 * SetUp skips the suite when TESOURIM_TEST_SERVER is unset, fails if no prefix answers, and picks
 * a fresh file name for each test; TearDown removes that file. scalar opens a separate connection
 * to read back one value once the window is gone.
 */
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "base/IniFile.h"
#include "TestDesktop.h"
#include "shell/Core.h"
#include "shell/ui/MainWindow.h"
#include "storage/DataModule.h"
#include "base/DatabaseError.h"
#include "storage/DeliveredDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

// The bootstrap against a real Firebird server, reached through a "server" setting host:path.
class ServerDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TESOURIM_TEST_SERVER"))
            GTEST_SKIP() << "no test server configured (TESOURIM_TEST_SERVER)";
        prefix = testServerPrefix();
        ASSERT_FALSE(prefix.isEmpty()) << "the test server does not answer on port 3050";
        // A UUID in the name keeps runs apart, so no test sees another's database.
        file = testServerFolder() +
               QStringLiteral("/tesourim-%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
        // The program folder is the temporary dir, so the check that no local DIVIDAS.GDB was made
        // looks there.
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
    }
    void TearDown() override
    {
        TestDesktop::installed().setExecutablePath(QString());
        if (!file.isEmpty())
            QFile::remove(file);
    }

    QVariant scalar(const QString& query)
    {
        Database db(QStringLiteral("server-check"));
        db.open(prefix + file);
        QSqlQuery q(db.connection());
        // A failed query or an empty result gives an invalid QVariant, which reads as 0 or an
        // empty string in the expectations.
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
    // The rows are seeded before the setting exists, so only the window's start-up can upgrade
    // them.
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
        // The scope destroys the window and core before scalar connects, so start-up's connection
        // is closed by then.
        Core core;
        TfrmPrincipalTesourim w(core);
        ASSERT_TRUE(w.FormCreate());
        EXPECT_FALSE(w.initialisationStopped()) << prompter.errors.join("|").toStdString();
        EXPECT_EQ(w.core().data.IBDatabase.databaseName(), prefix + file);
    }
    EXPECT_EQ(scalar("select count(*) from BANCO").toInt(), 3);
    EXPECT_EQ(scalar("select NOME from FORNECEDOR where CODIGO=9999").toString(), "MOV BANCOS");
    EXPECT_EQ(scalar("select BANCO from TITULOS where CODIGO=1").toInt(), 1);
    EXPECT_EQ(scalar("select NOME from FORNECEDOR where CODIGO=1").toString(),
              QStringLiteral("Açougue Boi Bom"));
    EXPECT_EQ(scalar("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME="
                     "'TITULOS_FIXOS' and RDB$FIELD_NAME in ('PARCELAS','PARCELA_ATUAL')")
                  .toInt(),
              2);
    // GEN_ID with step 1 returns the incremented value, so 5 means the bootstrap left the
    // generator at 4.
    EXPECT_EQ(scalar("select GEN_ID(GEN_BANCO_ID, 1) from RDB$DATABASE").toInt(), 5);
    // No local file was made for a server setting.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/DIVIDAS.GDB")));
}

TEST_F(ServerDatabase, MissingDatabaseOnTheServerIsAConnectionFailure)
{
    // No database is created first, so the server file does not exist and FormCreate must fail
    // with exactly one notice.
    GravarIni("logo", "server", prefix + file);
    Core core;
    TfrmPrincipalTesourim w(core);
    EXPECT_FALSE(w.FormCreate());
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(prompter.notices.front().startsWith("Erro ao tentar conectar ao banco de dados!"));
}
