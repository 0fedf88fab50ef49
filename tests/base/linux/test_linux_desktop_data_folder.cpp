// Where the data live: beside a program run from its build or a copied folder, in the user's data
// folder for an installed program, even when the user may write into its folder.
#include "DesktopTestHelpers.h"
#include "TestDesktop.h"

#include "base/IniFile.h"
#include "base/linux/SystemPath.h"
#include "storage/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(ProgramFolderTest, InstalledProgramKeepsItsDataInTheUsersDataFolder)
{
    QTemporaryDir root, home;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString prefix = root.path() + QStringLiteral("/usr");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    TestDesktop::installed().setExecutablePath(prefix + QStringLiteral("/bin/tesourim"));

    // A writable folder without the desktop entry is a copied or built program: data beside it.
    EXPECT_EQ(TestDesktop::installed().dataFolder(), prefix + QStringLiteral("/bin/"));

    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/applications")));
    QFile entry(prefix + QStringLiteral("/share/applications/tesourim.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    const QString data = home.path() + QStringLiteral("/tesourim/");
    EXPECT_EQ(TestDesktop::installed().dataFolder(), data);
    EXPECT_TRUE(QDir(data).exists());

    TestDesktop::installed().setExecutablePath(QString());
    qputenv("XDG_DATA_HOME", oldHome);
}

TEST(ProgramFolderTest, TheUsersDataFolderAndItsFilesAreClosedToOtherUsers)
{
    QTemporaryDir root, home;
    EnvironmentValue dataHome("XDG_DATA_HOME", home.path().toUtf8());
    const QString prefix = root.path() + QStringLiteral("/usr");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/applications")));
    writeFile(prefix + QStringLiteral("/share/applications/tesourim.desktop"), "");
    TestDesktop::installed().setExecutablePath(prefix + QStringLiteral("/bin/tesourim"));

    // Made private; one an earlier version left open is closed, with the files in it.
    const QString data = home.path() + QStringLiteral("/tesourim");
    EXPECT_EQ(TestDesktop::installed().dataFolder(), data + QLatin1Char('/'));
    EXPECT_EQ(modeOf(data) & 0777, 0700u);
    ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0755), 0);
    writeFile(data + QStringLiteral("/DIVIDAS.GDB"), "base");
    ASSERT_EQ(::chmod(QFile::encodeName(data + QStringLiteral("/DIVIDAS.GDB")).constData(), 0660),
              0);
    EXPECT_EQ(DataModule::localDatabasePath(), data + QStringLiteral("/DIVIDAS.GDB"));
    EXPECT_EQ(modeOf(data) & 0777, 0700u);
    EXPECT_EQ(modeOf(data + QStringLiteral("/DIVIDAS.GDB")) & 0777, 0600u);
    TestDesktop::installed().setExecutablePath(QString());
}

// Runs in a child process only, started from a folder named in Latin-1: the program's own
// folder, its data and its autostart entry as the real desktop finds them there.
TEST(ProgramFolderChild, DISABLED_FolderNamedInLatin1)
{
    const QByteArray folder = qgetenv("TESOURIM_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "helper of ProgramFolderTest";
    LinuxDesktop desktop;
    Desktop::install(&desktop);
    // The executable is found in its folder, not at the root.
    EXPECT_EQ(SystemPath::bytes(desktop.programFolder()), folder + '/');
    EXPECT_TRUE(QFileInfo::exists(desktop.executablePath()));
    // The engine cannot open a database there: the data live in the user's data folder, and the
    // database the user kept beside the program is taken over into it.
    const QString data = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/tesourim/");
    EXPECT_EQ(desktop.dataFolder(), data);
    QString from;
    EXPECT_EQ(DataModule::localDatabasePath(&from), data + QStringLiteral("DIVIDAS.GDB"));
    EXPECT_EQ(SystemPath::bytes(from), folder + "/DIVIDAS.GDB");
    QFile copy(data + QStringLiteral("DIVIDAS.GDB"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("a base do usuário"));
    EXPECT_TRUE(ArquivoIni().startsWith(data)) << ArquivoIni().toStdString();
    // No entry can name the program: none is written rather than a wrong one.
    EXPECT_FALSE(desktop.writeAutostart());
    EXPECT_FALSE(desktop.hasAutostart());
    Desktop::install(&TestDesktop::installed());
}

TEST(ProgramFolderTest, AFolderNamedInLatin1KeepsTheUsersDataAndWritesNothingAtTheRoot)
{
    QTemporaryDir root, home, config;
    const BytesFolder made(QFile::encodeName(root.path()) +
                           "/Finan\xe7"
                           "as");
    ASSERT_TRUE(made.made());
    const QByteArray& folder = made.path();
    // The test program itself, as a second name or a copy there.
    const QString program = SystemPath::usable(folder + "/test_base");
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    if (::link(self.constData(), (folder + "/test_base").constData()) != 0) {
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    }
    {
        QFile beside(SystemPath::usable(folder + "/DIVIDAS.GDB"));
        ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
        beside.write("a base do usuário");
    }
    QProcess child;
    // The folder's bytes reach the child as they are, through the environment as it is read.
    ::setenv("TESOURIM_CHILD_FOLDER", folder.constData(), 1);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ::unsetenv("TESOURIM_CHILD_FOLDER");
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {QStringLiteral("--gtest_filter=ProgramFolderChild.*"),
                          QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/DIVIDAS.GDB")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/test_base.INI")));
}
