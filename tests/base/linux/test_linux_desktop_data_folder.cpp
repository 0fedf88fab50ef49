// Where the data live: beside a program run from its build or a copied folder, in the user's data
// folder for an installed program, even when the user may write into its folder.
#include "TestDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
