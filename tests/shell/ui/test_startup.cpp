#include "ScriptedPrompter.h"
#include "WidgetByName.h"
#include "TempDatabase.h"

#include "TestDesktop.h"
#include "ChildTest.h"

#include "base/Desktop.h"
#include "base/IniFile.h"
#include "base/linux/AutostartEntry.h"
#include "shell/Core.h"
#include "shell/SingleInstance.h"
#include "shell/ui/ConfigurationPage.h"
#include "shell/ui/TfrmPrincipalTesourim.h"
#include "shell/ui/TfrmLogin.h"
#include "shell/Embaralhar.h"
#include "storage/DataModule.h"
#include "storage/DeliveredDatabase.h"
#include "shell/ui/Startup.h"
#include "storage/Database.h"
#include "reports/ui/TFrmStatusCpr.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kConnectionMessage = QStringLiteral(
    "Erro ao tentar conectar ao banco de dados!\r É necessario firebird 2.0 ou superior ou o "
    "servidor esta desligado");
const QString kAlreadyOpen =
    QStringLiteral("O Sistema Tesourim ja esta aberto, clique no icone verde, ao lado do relogio");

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
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
        // The status summary follows the main window at every start: note it and leave it as
        // the user would, with "Sair".
        QObject::connect(&statusWatch, &QTimer::timeout, [this] {
            auto* status = qobject_cast<TFrmStatusCpr*>(QApplication::activeModalWidget());
            if (!status)
                return;
            const auto* main = qobject_cast<TfrmPrincipalTesourim*>(status->parentWidget());
            statusShown.append(main && main->isVisible() ? "after the main window" : "alone");
            widget<QPushButton>(*status, "BtnSair")->click();
        });
        statusWatch.start(20);
    }
    void TearDown() override { TestDesktop::installed().setExecutablePath(QString()); }
    QString db() const { return dir.path() + QStringLiteral("/DIVIDAS.GDB"); }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    QTimer statusWatch;
    QStringList statusShown;
};

}  // namespace

TEST_F(Startup, FirstStartCreatesTheDatabaseAndShowsTheWindow)
{
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(QFile::exists(db()));
    // The new database is its owner's alone.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(db()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(statusShown, QStringList{"after the main window"});
    // "Sair" with the box unticked keeps the summary for the next start.
    EXPECT_EQ(LerIni("logo", "status"), "S");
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
    // The running copy is called to the front once; merely asking whether it runs does not call
    // it. The message says how the window comes back on this desktop: through the icon beside
    // the clock, or, without one, that it was brought forward and where a minimised one is.
    const QString withoutIcon = QString::fromUtf8(
        "O Sistema Tesourim ja esta aberto e a janela dele foi trazida para a frente.\rNesta área "
        "de trabalho não há ícones ao lado do relógio: quando a janela está minimizada, ela "
        "volta pela lista de janelas abertas ou abrindo o Tesourim de novo.");
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "notification area" : "no notification area");
        TestDesktop::installed().setNotificationArea(tray);
        prompter.notices.clear();
        int calls = 0;
        const auto runningCopy = Desktop::instance().holdMarker(
            QStringLiteral("TfrmPrincipalTesourim"), [&] { ++calls; });
        ASSERT_TRUE(runningCopy);
        EXPECT_TRUE(SistemaAberto(QStringLiteral("frmPrincipalTesourim")));
        EXPECT_EQ(runTesourim(false), 0);
        EXPECT_EQ(prompter.notices, QStringList{tray ? kAlreadyOpen : withoutIcon});
        EXPECT_FALSE(QFile::exists(db()));
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 3000);
        QTest::qWait(100);
        EXPECT_EQ(calls, 1);
    }
    TestDesktop::installed().setNotificationArea(false);
}

TEST_F(Startup, ASecondStartBringsTheRunningWindowBack)
{
    // Without a notification area the window was minimised by its close box; with one it was
    // hidden. Either way a second start brings it back.
    for (const bool tray : {false, true}) {
        TestDesktop::installed().setNotificationArea(tray);
        Core core;
        TfrmPrincipalTesourim w(core);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.close();
        ASSERT_TRUE(!w.isVisible() || w.isMinimized()) << tray;
        EXPECT_TRUE(bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim")));
        QTRY_VERIFY2_WITH_TIMEOUT(w.isVisible() && !w.isMinimized(), "window not back", 3000);
    }
    EXPECT_FALSE(bringRunningCopyForward(QStringLiteral("frmPrincipalTesourim")));
}

TEST_F(Startup, TheMainWindowHoldsTheMarkerForItsLifetime)
{
    EXPECT_FALSE(SistemaAberto(QStringLiteral("frmPrincipalTesourim")));
    {
        Core core;
        TfrmPrincipalTesourim w(core);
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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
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

// Runs in a child process only, as a user who cannot write to the program folder: starts the
// program there, writes a setting and prints what it told the user.
TEST(ReadOnlyFolderChild, DISABLED_Start)
{
    const QString folder = qEnvironmentVariable("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of ReadOnlyProgramFolder";
    TestDesktop::installed().setExecutablePath(folder + QStringLiteral("/tesourim"));
    ASSERT_NE(::access(QFile::encodeName(folder).constData(), W_OK), 0);
    ScriptedPrompter prompter;
    EXPECT_EQ(runTesourim(false), 0);
    GravarIni("PRI", "INICIA", "S");
    for (const QString& n : prompter.notices + prompter.errors)
        std::printf("AVISO: %s\n", qPrintable(n.simplified()));
}

TEST(ReadOnlyProgramFolder, TheUsersFilesBesideTheProgramAreFoundAndUsed)
{
    TempDatabase source(false);
    source.exec({"insert into FORNECEDOR (CODIGO, NOME) values (1, 'Imobiliária Sol')",
                 "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO) values (1, 1, "
                 "'P', '2009-03-10', 800)"});
    auto count = [](const QString& path, const char* query) {
        Database d(QStringLiteral("read-only-folder-check"));
        d.open(path);
        QSqlQuery q(d.connection());
        return q.exec(QString::fromLatin1(query)) && q.next() ? q.value(0).toInt() : -1;
    };
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    };
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Writable files in the read-only folder, then read-only ones.
    for (const bool writable : {true, false}) {
        // Outside this program's private temporary folder, which the other user cannot enter.
        QTemporaryDir root(QStringLiteral("/tmp/tesourim-somente-leitura-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        QFile::setPermissions(root.path(), readOnly | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ExeGroup | QFile::ExeOther);
        const QString program = root.path() + QStringLiteral("/programa");
        const QString home = root.path() + QStringLiteral("/casa");
        const QString tmp = root.path() + QStringLiteral("/tmp");
        for (const QString& d : {program, home, tmp})
            ASSERT_TRUE(QDir().mkdir(d));
        giveToChild(home);
        giveToChild(tmp);
        const QString db = program + QStringLiteral("/DIVIDAS.GDB");
        const QString ini = program + QStringLiteral("/tesourim.INI");
        ASSERT_TRUE(QFile::copy(source.path(), db));
        writeFile(ini, "[logo]\nstatus=N\n");
        for (const QString& f : {db, ini}) {
            QFile::setPermissions(f, writable ? readOnly | QFile::WriteOwner : readOnly);
            if (writable)
                giveToChild(f);
        }
        QFile::setPermissions(program,
                              readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);

        const ChildTestResult r =
            runChildTest(QStringLiteral("ReadOnlyFolderChild.DISABLED_Start"),
                         {{QStringLiteral("TESOURIM_CHILD_FOLDER"), program},
                          {QStringLiteral("HOME"), home},
                          {QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/dados")},
                          {QStringLiteral("TMPDIR"), tmp}},
                         120000, ChildUser::Unprivileged);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        ASSERT_TRUE(r.output.contains("[       OK ] ReadOnlyFolderChild"))
            << r.output.toStdString();
        const QStringList notices =
            QString::fromUtf8(r.output).split(QLatin1Char('\n')).filter(QStringLiteral("AVISO: "));
        const QString data = home + QStringLiteral("/dados/tesourim/");
        if (writable) {
            // Used where they are: the database brought up to date, the setting written there.
            EXPECT_EQ(notices, QStringList()) << r.output.toStdString();
            EXPECT_EQ(count(db, "select count(*) from BANCO"), 3);
            EXPECT_EQ(read(ini), "[logo]\nstatus=N\n[PRI]\nINICIA=S\n");
            EXPECT_FALSE(QFile::exists(data + QStringLiteral("DIVIDAS.GDB")));
            EXPECT_FALSE(QFile::exists(data + QStringLiteral("tesourim.INI")));
        } else {
            // Taken over into the data folder, with a word for each file.
            ASSERT_EQ(notices.size(), 2) << r.output.toStdString();
            EXPECT_TRUE(notices[0].contains(ini) && notices[0].contains(data))
                << notices[0].toStdString();
            EXPECT_TRUE(notices[1].contains(db)) << notices[1].toStdString();
            EXPECT_EQ(count(data + QStringLiteral("DIVIDAS.GDB"), "select count(*) from TITULOS"),
                      1);
            EXPECT_EQ(read(data + QStringLiteral("tesourim.INI")),
                      "[logo]\nstatus=N\n[PRI]\nINICIA=S\n");
            EXPECT_EQ(read(ini), "[logo]\nstatus=N\n");
        }
    }
}

namespace {
// The start with the user's session through the real start-up, from a program folder whose path
// needs quoting in the entry. The autostart folder is the test program's own.
class StartupAutostart : public Startup {
protected:
    void SetUp() override
    {
        Startup::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder()));
        TestDesktop::installed().setExecutablePath(folder() + QStringLiteral("/tesourim"));
        // Never the user's own session: the entry goes under the test's temporary folder.
        ASSERT_TRUE(AutostartEntry::folder().startsWith(QDir::tempPath() + QLatin1Char('/')))
            << AutostartEntry::folder().toStdString();
        clearAutostartFolder();
    }
    void TearDown() override
    {
        clearAutostartFolder();
        Startup::TearDown();
    }
    static void clearAutostartFolder()
    {
        QFile::remove(AutostartEntry::folder());
        QDir(AutostartEntry::folder()).removeRecursively();
    }
    QString folder() const { return dir.path() + QStringLiteral("/Meus Programas $x"); }
    static QString entry()
    {
        QFile f(AutostartEntry::path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString inicia() { return LerIni(QStringLiteral("PRI"), QStringLiteral("INICIA")); }
};
}  // namespace

TEST_F(StartupAutostart, WrittenAtTheFirstStartAndARemovalIsNotUndone)
{
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(entry().contains(
        QStringLiteral("\nExec=\"%1/tesourim\"\n")
            .arg(QString(folder()).replace(QLatin1Char('$'), QStringLiteral("\\\\$")))))
        << entry().toStdString();
    EXPECT_EQ(inicia(), QStringLiteral("S"));

    {
        // "Não iniciar com Windows" on the configuration page of the running program.
        Core core;
        TfrmPrincipalTesourim w(core);
        ASSERT_TRUE(w.FormCreate());
        widget<QPushButton>(*w.configurationPage(), "Button2")->click();
        EXPECT_EQ(prompter.notices, QStringList{"Registro foi apagado com sucesso!"});
        EXPECT_FALSE(QFile::exists(AutostartEntry::path()));
    }

    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_FALSE(QFile::exists(AutostartEntry::path()));
    EXPECT_EQ(inicia(), QStringLiteral("S"));
    EXPECT_EQ(prompter.notices.size(), 1) << prompter.notices.join("|").toStdString();
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
}

TEST_F(StartupAutostart, AnAutostartFolderThatCannotBeWrittenIsSilentAndTriedAgain)
{
    // A file where the folder should be: no entry can be made there, whoever runs the test.
    QDir().mkpath(QFileInfo(AutostartEntry::folder()).path());
    writeFile(AutostartEntry::folder(), "um arquivo no lugar da pasta");
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(QFileInfo(AutostartEntry::folder()).isFile());
    EXPECT_NE(inicia(), QStringLiteral("S"));
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join("|").toStdString();
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();

    // Once the folder can be made, the next start writes the entry.
    ASSERT_TRUE(QFile::remove(AutostartEntry::folder()));
    EXPECT_EQ(runTesourim(false), 0);
    EXPECT_TRUE(QFile::exists(AutostartEntry::path()));
    EXPECT_EQ(inicia(), QStringLiteral("S"));
    EXPECT_TRUE(prompter.notices.isEmpty()) << prompter.notices.join("|").toStdString();
}

TEST_F(Startup, CancelOnTheLoginShownAgainFromTheTrayEndsTheProgram)
{
    createDeliveredDatabase(db());
    {
        DataModule dm;
        dm.openDatabase(QString());
        dm.runBootstrap();
        QSqlQuery q(dm.IBDatabase.connection());
        dm.IBTransaction1.start();
        ASSERT_TRUE(q.exec(QStringLiteral("insert into USUARIO (CODIGO, NOME, SENHA, "
                                          "ATIVAR_CONTROLE_USUARIO) values (1, 'Ana', '%1', 1)")
                               .arg(Embaralhar(QStringLiteral("tes123"), kPasswordKey))));
        dm.IBTransaction1.commit();
    }
    int loginsShown = 0;
    bool trayClicked = false;
    bool timedOut = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* login = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        if (login && login->isVisible()) {
            if (login->accepted()) {
                // Shown again from the tray: the user gives up.
                ++loginsShown;
                widget<QPushButton>(*login, "BitBtn1")->click();
            } else if (loginsShown == 0) {
                ++loginsShown;
                widget<QLineEdit>(*login, "edtAdmin")->setText(QStringLiteral("Ana"));
                widget<QLineEdit>(*login, "edtSenha")->setText(QStringLiteral("tes123"));
                widget<QPushButton>(*login, "btnOK")->click();
            }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* main = qobject_cast<TfrmPrincipalTesourim*>(w);
            if (main && main->isVisible() && !QApplication::activeModalWidget() && !trayClicked &&
                !statusShown.isEmpty()) {
                trayClicked = true;
                // A click of its own on the tray icon, not inside this timer's call.
                QTimer::singleShot(0, main, [main] { main->TrayIcon1Click(); });
            }
        }
    });
    user.start(20);
    // Tied to the test's own timer: a run that ends in time leaves nothing behind that would
    // fire later, in another test, over this test's dead locals.
    QTimer::singleShot(30000, &user, [&] {
        timedOut = true;
        QApplication::quit();
    });
    EXPECT_EQ(runTesourim(true), 0);
    EXPECT_TRUE(trayClicked);
    EXPECT_EQ(loginsShown, 2);
    EXPECT_FALSE(timedOut);
}
