/*
 * Runs the program's whole start through runTesourim in a fresh temporary program folder for each
 * test. Each test checks the exit code, the notices the ScriptedPrompter recorded, and whether the
 * local DIVIDAS.GDB was created or left as it was. The cases cover a first start, damaged or empty
 * database files, servers that cannot be reached, malformed and huge settings files, a
 * single-instance marker held by another copy or left behind by a crashed one, and the partial
 * file of an interrupted first start.
 */
#include "ScriptedPrompter.h"
#include "TempDatabase.h"

#include "TestDesktop.h"

#include "base/Desktop.h"
#include "base/IniFile.h"
#include "shell/SingleInstance.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/Startup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kConnectionMessage = QStringLiteral(
    "Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 ou superior ou o "
    "servidor esta desligado");
const QString kAlreadyOpen =
    QStringLiteral("O Sistema Tesourim ja esta aberto, clique no icone verde, ao lado do relogio");

// A SHA-256 of the whole file lets a test prove the bytes are unchanged, not just the size.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A fresh, empty program folder.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Setting the executable path makes `dir` the program folder, so ArquivoIni() and db()
        // both resolve inside it.
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
    }
    void TearDown() override { TestDesktop::installed().setExecutablePath(QString()); }
    QString db() const { return dir.path() + QStringLiteral("/DIVIDAS.GDB"); }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
};

}  // namespace

TEST_F(Startup, FirstStartCreatesTheDatabaseAndShowsTheWindow)
{
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(QFile::exists(db()));
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join("|").toStdString();
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
}

TEST_F(Startup, DamagedDatabaseFileIsReportedAndLeftUntouched)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"text", QByteArray("this is not a database\n")},
        {"binary", QByteArray(20000, '\x7f')},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        writeFile(db(), c.bytes);
        const QByteArray before = digest(db());
        prompter.notices.clear();
        EXPECT_EQ(runTesourim(false), 1) << c.name;
        EXPECT_EQ(prompter.notices, QStringList{kConnectionMessage}) << c.name;
        EXPECT_EQ(digest(db()), before) << c.name;
        EXPECT_EQ(QFileInfo(db()).size(), c.bytes.size()) << c.name;
    }
}

TEST_F(Startup, UnreachableOrMissingServerDatabaseIsReported)
{
    // Neither a closed port (3999) nor a missing path on localhost may fall back to creating the
    // local file.
    const char* servers[] = {"127.0.0.1/3999:/nowhere/DIVIDAS.GDB", "localhost:/nowhere/x.fdb"};
    for (const char* server : servers) {
        GravarIni("logo", "server", server);
        prompter.notices.clear();
        EXPECT_EQ(runTesourim(false), 1) << server;
        EXPECT_EQ(prompter.notices, QStringList{kConnectionMessage}) << server;
    }
    EXPECT_FALSE(QFile::exists(db()));
}

TEST_F(Startup, BlankServerAndGarbageSettingsUseTheLocalFile)
{
    // The explicit length of 18 is needed because the bytes contain a NUL, where a plain C string
    // would stop. The blank server value amid the noise must lead to the local database.
    writeFile(ArquivoIni(), QByteArray("\x01\x02[logo]\0\xff\nserver=   \n\xfe\xfe", 18));
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(QFile::exists(db()));
    EXPECT_TRUE(prompter.notices.isEmpty());
}

TEST_F(Startup, AHugeSettingsFileIsReportedAndIgnored)
{
    // A server named at its start must not be used: the file is not read at all.
    QFile f(ArquivoIni());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[logo]\nserver=127.0.0.1/3999:/nowhere/DIVIDAS.GDB\n");
    // Grown to 100 MiB (104857600 bytes). Because its first line names an unreachable server, exit
    // code 0 and a local database prove the file was not read.
    ASSERT_TRUE(f.resize(100 * 1024 * 1024));
    f.close();
    EXPECT_EQ(runTesourim(false), 0);
    ASSERT_EQ(prompter.notices.size(), 1);
    EXPECT_TRUE(
        prompter.notices.front().contains(QString::fromUtf8("não é um arquivo de configuração")))
        << prompter.notices.front().toStdString();
    EXPECT_TRUE(QFile::exists(db()));
}

TEST_F(Startup, SecondCopyIsRefusedWithoutTouchingTheDatabase)
{
    // The test holds the marker itself, standing in for a running copy. The second start must exit
    // 0 with only kAlreadyOpen and never create the database.
    const auto runningCopy =
        Desktop::instance().holdMarker(QStringLiteral("TfrmPrincipalTesourim"));
    ASSERT_TRUE(runningCopy);
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_EQ(prompter.notices, QStringList{kAlreadyOpen});
    EXPECT_FALSE(QFile::exists(db()));
    EXPECT_TRUE(SistemaAberto(QStringLiteral("frmPrincipalTesourim")));
}

TEST_F(Startup, TheMainWindowHoldsTheMarkerForItsLifetime)
{
    EXPECT_FALSE(SistemaAberto(QStringLiteral("frmPrincipalTesourim")));
    {
        // Constructing the window takes the marker and destroying it at the end of the scope gives
        // it back.
        TfrmPrincipalTesourim w;
        EXPECT_TRUE(SistemaAberto(QStringLiteral("frmPrincipalTesourim")));
    }
    EXPECT_FALSE(SistemaAberto(QStringLiteral("frmPrincipalTesourim")));
}

TEST_F(Startup, StaleMarkerOfACrashedCopyDoesNotBlock)
{
    // A copy that crashed leaves its socket file behind with nobody listening.
    const QString path =
        TestDesktop::installed().markerPath(QStringLiteral("TfrmPrincipalTesourim"));
    QFile::remove(path);
    // A socket that is bound and then closed without listen leaves the file with no listener, like
    // a crashed copy.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // qstrncpy stops at the size of sun_path and always ends the copy with a NUL.
    qstrncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    EXPECT_FALSE(SistemaAberto(QStringLiteral("frmPrincipalTesourim")));
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_TRUE(QFile::exists(db()));
}

TEST_F(Startup, ALeftoverOfAnInterruptedFirstStartIsBuiltAgain)
{
    // A first start cut short leaves its partial file, never a half-made DIVIDAS.GDB.
    writeFile(db() + ".novo", QByteArray("meio banco"));
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(prompter.notices.isEmpty());
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_TRUE(QFile::exists(db()));
    EXPECT_FALSE(QFile::exists(db() + ".novo"));
}
