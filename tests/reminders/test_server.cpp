/*
 * Runs ReminderService against a database on the test's own server, which the tests stop or
 * freeze. The tests show that checks pause with no message, retry after 1 and then 2 minutes, and
 * resume once the server is back, and that a frozen server holds only the check's thread. The
 * fixture creates the schema through DataModule, inserts one supplier and one bill of 850 overdue
 * since 14/03, and keeps the last tooltip the service emits. at() moves the clock, fires the timer
 * and waits for the check to end.
 */
#include "PrivateServerTest.h"
#include "ReminderFixture.h"
#include "ScriptedPrompter.h"
#include "TestDesktop.h"

#include "reminders/ReminderService.h"
#include "storage/DataModule.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The service takes its time from this clock, so the tests move time by assigning to time, which
// starts on Tuesday 17/03/2026 at 10:00.
struct TestClock : ReminderClock {
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 3, 17), QTime(10, 0)};
};

// The reminders on a database of a server of the test's own, with one overdue bill.
class ReminderServerFaults : public PrivateServerTest {
protected:
    void SetUp() override
    {
        PrivateServerTest::SetUp();
        // A skipped or failed base SetUp leaves no server to fill, so the rest is skipped too.
        if (IsSkipped() || HasFatalFailure())
            return;
        TestDesktop::installed().setExecutablePath(folder.path() + QStringLiteral("/tesourim"));
        DataModule dm;
        dm.openDatabase(name);
        dm.runBootstrap();
        dm.closeDatabase();
        Database db(QStringLiteral("reminders-server-fill"));
        db.open(name);
        // The rows are committed and the connection closed before the service opens its own.
        db.transaction().start();
        for (const QString& sql :
             {QStringLiteral("insert into FORNECEDOR (CODIGO, NOME) values (1, 'Cemig')"),
              ReminderFixture::entry(1, {2026, 3, 14}, 850)})
            ASSERT_TRUE(QSqlQuery(db.connection()).exec(sql)) << sql.toStdString();
        db.transaction().commit();
        db.close();
        // The service is the context object, so the connection goes away with it.
        QObject::connect(&service, &ReminderService::tooltipChanged, &service,
                         [this](const QString& t) { tooltip = t; });
    }
    // Clears the executable path set in SetUp, as the installed desktop is shared beyond this
    // test.
    void TearDown() override { TestDesktop::installed().setExecutablePath(QString()); }

    // The timer's turn at `time`, waiting for the check it starts.
    void at(const QDateTime& time)
    {
        clock.time = time;
        service.tick();
        // Waits up to 30 s for the check to end; the 30 ms after it lets queued signals such as
        // tooltipChanged be delivered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !service.check().running(); }, 30000));
        QTest::qWait(30);
    }

    QTemporaryDir folder;
    ScriptedPrompter prompter;
    TestClock clock;
    ReminderService service{clock};
    QString tooltip;
};

const char kDue[] = "Tesourim — 1 vencida (R$ 850,00)";

}  // namespace

// The server stops: checks pause with the tooltip saying so and no message, are tried again
// after 1 and 2 minutes, and resume once it is back.
TEST_F(ReminderServerFaults, StoppedServerPausesTheChecksUntilItIsBack)
{
    service.start(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.check().running(); }, 30000));
    QTest::qWait(30);
    EXPECT_EQ(tooltip.toStdString(), kDue);
    const int shown = int(TestDesktop::installed().recorder.sent.size());

    server.stop();
    QDateTime t = clock.time.addSecs(15 * 60);
    at(t);
    EXPECT_EQ(tooltip, ReminderPlanner::lostConnectionTooltip());
    // The first retry comes a minute later, the next one two minutes after that.
    EXPECT_EQ(service.nextDue(), t.addSecs(60));
    t = t.addSecs(60);
    at(t);
    EXPECT_EQ(service.nextDue(), t.addSecs(120));

    ASSERT_TRUE(server.start());
    t = t.addSecs(120);
    at(t);
    EXPECT_EQ(tooltip.toStdString(), kDue);
    // Back to the 15-minute interval. No further notification is sent, since the day's round was
    // already shown at start.
    EXPECT_EQ(service.nextDue(), t.addSecs(15 * 60));
    EXPECT_EQ(TestDesktop::installed().recorder.sent.size(), shown);
    EXPECT_TRUE(prompter.notices.isEmpty() && prompter.messages.isEmpty() &&
                prompter.errors.isEmpty());
}

// A frozen server holds the check's own thread until the watch cuts its connection; the caller's
// thread goes on turning meanwhile.
TEST_F(ReminderServerFaults, FrozenServerHoldsOnlyTheChecksThread)
{
    service.start(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.check().running(); }, 30000));
    QTest::qWait(30);

    server.freeze();
    // A 10 ms timer on the test's thread records the longest gap between its turns. Staying under
    // 100 ms shows this thread kept running while the check waited on the frozen server.
    qint64 longestGap = 0;
    QElapsedTimer sinceLast;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceLast.restart()); });
    sinceLast.start();
    heartbeat.start(10);
    clock.time = clock.time.addSecs(15 * 60);
    service.tick();
    const bool answered = QTest::qWaitFor([&] { return !service.check().running(); }, 30000);
    heartbeat.stop();
    server.thaw();
    EXPECT_TRUE(answered);
    EXPECT_EQ(tooltip, ReminderPlanner::lostConnectionTooltip());
    EXPECT_LT(longestGap, 100);
}
