#include "ChildTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {
QStringList testFolders(const QString& base)
{
    return QDir(base).entryList({QStringLiteral("tesourim-test-*")},
                                QDir::Dirs | QDir::NoDotAndDotDot);
}
}  // namespace

// Runs in a child process only: leaves a file in its temporary folder, then passes, fails or is
// killed as TESOURIM_CHILD_END says.
TEST(TestFolderChild, DISABLED_LeaveAFile)
{
    const QString end = qEnvironmentVariable("TESOURIM_CHILD_END");
    if (end.isEmpty())
        GTEST_SKIP() << "helper of TestFolders";
    QFile f(QDir::tempPath() + QStringLiteral("/resto"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    if (end == QLatin1String("kill"))
        ::kill(::getpid(), SIGKILL);
    if (end == QLatin1String("fail"))
        ADD_FAILURE() << "failing on purpose";
}

TEST(TestFolders, ATestProgramLeavesNothingInTheTemporaryFolder)
{
    QTemporaryDir base;
    auto run = [&](const char* end) {
        return runChildTest(QStringLiteral("TestFolderChild.DISABLED_LeaveAFile"),
                            {{QStringLiteral("TMPDIR"), base.path()},
                             {QStringLiteral("TESOURIM_CHILD_END"), QString::fromLatin1(end)}});
    };
    ChildTestResult r = run("pass");
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(testFolders(base.path()), QStringList());

    r = run("fail");
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(testFolders(base.path()), QStringList());

    // A program that is killed cannot clean up; the next one removes what it left.
    r = run("kill");
    EXPECT_EQ(r.status, QProcess::CrashExit);
    EXPECT_EQ(testFolders(base.path()).size(), 1);
    r = run("pass");
    EXPECT_EQ(testFolders(base.path()), QStringList());
}
