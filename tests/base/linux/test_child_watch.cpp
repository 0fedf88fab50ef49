/*
 * Checks that a watched child's exit status reaches its callback on the thread that started it,
 * and that start fails for a program that does not exist. It also checks that start returns
 * without waiting for the child, and that no callback arrives once the watch is destroyed.
 */
#include "base/linux/ChildWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

TEST(ChildWatchTest, ExitStatusComesBackOnTheStartingThread)
{
    ChildWatch watch;
    // A shell killed by a signal has no exit code; the watch reports -1 for it.
    const struct {
        const char* script;
        int status;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", -1}};
    for (const auto& c : cases) {
        // -2 is a sentinel that no case expects, so the wait below ends only once the callback has
        // run.
        int status = -2;
        QThread* thread = nullptr;
        ASSERT_TRUE(watch.start(QStringLiteral("sh"), {QStringLiteral("-c"), c.script}, [&](int s) {
            status = s;
            thread = QThread::currentThread();
        })) << c.script;
        QTRY_VERIFY_WITH_TIMEOUT(status != -2, 5000);
        EXPECT_EQ(status, c.status) << c.script;
        EXPECT_EQ(thread, QThread::currentThread()) << c.script;
    }
    EXPECT_FALSE(watch.start(QStringLiteral("programa-que-nao-existe"), {}, [](int) {}));
}

TEST(ChildWatchTest, ThreadStaysFreeWhileTheProgramRunsAndAStatusAfterTheWatchIsDropped)
{
    int calls = 0;
    {
        ChildWatch watch;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(
            watch.start(QStringLiteral("sleep"), {QStringLiteral("0.3")}, [&](int) { ++calls; }));
        EXPECT_LT(clock.elapsed(), 250);
    }
    QTest::qWait(600);
    EXPECT_EQ(calls, 0);
}
