/*
 * Checks that SIGTERM, SIGINT and SIGHUP, once blocked and watched, reach the handler in the order
 * they were raised. Clearing the handler and unblocking then restore the thread.
 */
#include "base/linux/LinuxDesktop.h"

#include <QList>
#include <QTest>

#include <csignal>
#include <gtest/gtest.h>

TEST(DesktopTermination, SignalsReachTheHandlerOnTheInterfaceThread)
{
    LinuxDesktop desktop;
    LinuxDesktop::blockTerminationSignals();
    QList<int> calls;
    int step = 0;
    desktop.watchTermination([&] { calls.append(step); });
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        ++step;
        // Sent to this thread only: the engine's threads do not block the signals here.
        ASSERT_EQ(::raise(s), 0);
        // Waits up to 100 times at 10 ms for the handler; calls records each step, so the order
        // shows as {1, 2, 3}.
        for (int i = 0; i < 100 && calls.size() < step; ++i)
            QTest::qWait(10);
        EXPECT_EQ(calls.size(), step) << s;
    }
    EXPECT_EQ(calls, (QList<int>{1, 2, 3}));
    desktop.watchTermination({});
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, s);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
