/*
 * Drives the D-Bus notification client and the reminder service against fake notification servers
 * on a dbus-daemon started for each test. Each test starts a PrivateBus, skips through NEED_BUS
 * when no daemon could run, and registers a FakeNotificationServer under its own connection. It
 * then opens the client on the "tesourim" connection and waits for the client to learn the
 * server's capabilities before notifying. OnTheBus then starts the service on a one-bill database
 * with a fixed clock, and the tests check what reached the server, what came back and the LEMBRETE
 * rows written.
 */
#include "FakeNotificationServer.h"
#include "ReminderFixture.h"
#include "TestDesktop.h"

#include "base/linux/DbusNotifications.h"
#include "reminders/ReminderService.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

// A session bus of the test's own: never the user's.
struct PrivateBus {
    PrivateBus()
    {
        // With --print-address the daemon writes its address as the first line of its output;
        // --nofork keeps it a child that the destructor can stop.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        // If the daemon fails to start or prints nothing within 5 s, address stays empty, and
        // NEED_BUS skips the test on that.
        if (daemon.waitForStarted(5000) &&
            QTest::qWaitFor([&] { return daemon.canReadLine(); }, 5000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // The program's connection is dropped before the daemon goes, so a later PrivateBus gets a
        // fresh "tesourim" connection to its own address.
        QDBusConnection::disconnectFromBus(QStringLiteral("tesourim"));
        daemon.terminate();
        // Falls back to kill when terminate is not honoured within 3 s, then waits again for the
        // process to be reaped.
        if (!daemon.waitForFinished(3000))
            daemon.kill();
        daemon.waitForFinished(3000);
    }
    // The program's side of the bus.
    QDBusConnection program() { return QDBusConnection::connectToBus(address, "tesourim"); }

    QProcess daemon;
    QString address;
};

// The capabilities of a server that takes actions and body text with markup.
const QStringList kFull{QStringLiteral("actions"), QStringLiteral("body"),
                        QStringLiteral("body-markup")};

struct TestClock : ReminderClock {
    // The service sees this fixed time instead of the wall clock, so snooze dates are known in
    // advance: one day after 17 March is '2026-03-18'.
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 3, 17), QTime(10, 0)};
};

// The service on a database with one overdue bill, talking to the bus's server.
struct OnTheBus : ReminderFixture {
    explicit OnTheBus(Notifications& n)
    {
        // Installed before the service is made, so the service notifies through the client under
        // test.
        TestDesktop::installed().setNotifications(&n);
        // One payable of 850 to counterparty 2, 'Condomínio', due three days before the clock's
        // day.
        db.exec({entry(1, {2026, 3, 14}, 850, 2)});
        service = std::make_unique<ReminderService>(clock);
        service->start(db.path());
    }
    TestClock clock;
    std::unique_ptr<ReminderService> service;
};

// Expands to an unbraced if, so it must stand as a statement of its own.
#define NEED_BUS(bus)            \
    if ((bus).address.isEmpty()) \
    GTEST_SKIP() << "dbus-daemon cannot be run here (package dbus-daemon)"

}  // namespace

// Every argument of Notify as the protocol wants it; the capabilities asked of each server that
// takes the name.
TEST(DbusNotifications, SendsTheProtocolsArgumentsAndAsksEachServerItsCapabilities)
{
    PrivateBus bus;
    NEED_BUS(bus);
    auto first = std::make_unique<FakeNotificationServer>(bus.address, "server-1", kFull);
    ASSERT_TRUE(first->registered());
    DbusNotifications client(bus.program());
    // The client asks for capabilities asynchronously, so the test polls until the answer arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.capabilities() == kFull; }, 5000));

    DesktopNotification n;
    n.summary = QStringLiteral("Conta vence hoje: Cemig — R$ 187,35");
    n.body = QStringLiteral("• Cemig — R$ 187,35 — vence hoje");
    n.urgency = 2;
    n.actions = QStringList{"default", "Abrir", "adiar", "Lembrar amanhã"};
    n.category = QStringLiteral("x-tesourim.bill");
    // The fake answers with the replaced id when it is nonzero, so 41 comes back.
    n.replacesId = 41;
    quint32 answered = 0;
    client.notify(n, [&](quint32 id) { answered = id; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered != 0; }, 5000));
    EXPECT_EQ(answered, 41u);
    ASSERT_EQ(first->calls.size(), 1);
    const FakeNotificationServer::Call& c = first->calls[0];
    EXPECT_EQ(c.app, "Tesourim");
    EXPECT_EQ(c.replaces, 41u);
    EXPECT_EQ(c.icon, "tesourim");
    EXPECT_EQ(c.summary, n.summary);
    EXPECT_EQ(c.body, n.body);
    EXPECT_EQ(c.actions, n.actions);
    EXPECT_EQ(c.timeout, -1);
    // The urgency hint must travel as a byte, not as an int.
    EXPECT_EQ(c.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());
    EXPECT_EQ(c.hints.value("urgency").toInt(), 2);
    EXPECT_EQ(c.hints.value("desktop-entry").toString(), "tesourim");
    EXPECT_EQ(c.hints.value("category").toString(), "x-tesourim.bill");

    QSignalSpy closed(&client, &Notifications::closed);
    client.close(41);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 5000));
    EXPECT_EQ(first->closedIds, QList<uint>{41});

    // Another server takes over: asked again.
    first.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.capabilities().isEmpty(); }, 5000));
    FakeNotificationServer second(bus.address, "server-2", {QStringLiteral("body")});
    ASSERT_TRUE(second.registered());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return client.capabilities() == QStringList{QStringLiteral("body")}; }, 5000));
    // Exactly one question to the new owner, not one per poll.
    EXPECT_EQ(second.capabilityQuestions, 1);
}

// The buttons reach the service through the bus: "Lembrar amanhã" writes the snooze, "Abrir"
// asks for the bill; a server without actions gets none.
TEST(DbusNotifications, ActionsInvokedOnTheServerTakeEffect)
{
    PrivateBus bus;
    NEED_BUS(bus);
    FakeNotificationServer server(bus.address, "server", kFull);
    DbusNotifications client(bus.program());
    // Waited for before the service starts, so its first notification is planned with actions.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.capabilities().isEmpty(); }, 5000));
    OnTheBus f(client);
    QSignalSpy open(f.service.get(), &ReminderService::openRequested);
    // shownId is set from the server's answer, 41 for the fake's first call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.service->shownId() != 0; }, 10000));
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls[0].actions,
              (QStringList{"default", "Abrir", "abrir", "Abrir", "adiar", "Lembrar amanhã"}));
    const uint id = f.service->shownId();

    // Emitted on the server's connection, this reaches the client as a bus signal, as from a real
    // server.
    emit server.ActionInvoked(id, QStringLiteral("abrir"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.count() == 1; }, 5000));
    // The bill's code, 1, is what the service asks to open.
    EXPECT_EQ(open[0][0].toInt(), 1);
    emit server.ActionInvoked(id, QStringLiteral("adiar"));
    // The clock's day plus one.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return f.lembretes("ADIADO_ATE = '2026-03-18'") == 1; }, 10000));
    // Everything in it put off: withdrawn through the bus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closedIds.contains(id); }, 10000));
    EXPECT_EQ(f.service->shownId(), 0u);
}

TEST(DbusNotifications, NoActionsForAServerWithoutThem)
{
    PrivateBus bus;
    NEED_BUS(bus);
    FakeNotificationServer server(bus.address, "server", {QStringLiteral("body")});
    DbusNotifications client(bus.program());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.capabilities().isEmpty(); }, 5000));
    OnTheBus f(client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls.size() == 1; }, 10000));
    EXPECT_TRUE(server.calls[0].actions.isEmpty());
    // Plain text: no markup offered, none escaped.
    EXPECT_TRUE(server.calls[0].body.contains(QStringLiteral("Condomínio")));
}

// A server that takes the call and never answers: the caller's thread goes on turning (no gap
// above 100 ms), the call counts as not taken when its time is up, and the tray's message is used.
TEST(DbusNotifications, AServerThatNeverAnswersHoldsNothing)
{
    PrivateBus bus;
    NEED_BUS(bus);
    FakeNotificationServer server(bus.address, "server", kFull);
    server.silent = true;
    // 800 is the bound on the wait for Notify that the check of at least 700 ms below measures.
    DbusNotifications client(bus.program(), 800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.capabilities().isEmpty(); }, 5000));
    // With a notification area present, the service can fall back to the tray when the bus call
    // fails.
    TestDesktop::installed().setNotificationArea(true);

    qint64 longestGap = 0;
    QElapsedTimer sinceLast;
    sinceLast.start();
    QTimer heartbeat;
    // Ticks every 10 ms; any block of the event loop shows as a long gap between ticks.
    QObject::connect(&heartbeat, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceLast.restart()); });
    heartbeat.start(10);
    OnTheBus f(client);
    QStringList shown;
    f.service->setTrayMessage([&](const QString& summary, const QString&) {
        shown << summary;
        return true;
    });
    // Restarted so that the setup above does not count as a gap.
    sinceLast.restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.calls.size() == 1; }, 10000));
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
    heartbeat.stop();
    EXPECT_EQ(server.calls.size(), 1);
    // Measured from the call reaching the server: the fallback waits for the timeout and does not
    // come at once.
    EXPECT_GE(waited.elapsed(), 700);
    EXPECT_LT(longestGap, 100);
    // The tray message names counterparty 2 and the bill's amount and due date.
    EXPECT_EQ(shown[0].toStdString(),
              "Conta vencida em aberto: Condomínio — R$ 850,00 (venceu 14/03)");
    EXPECT_EQ(f.service->shownId(), 0u);
}

// No bus at all: nothing offered, every notification answered as not taken, no error.
TEST(DbusNotifications, NoBusAtAll)
{
    // A path that cannot exist, so the connection never comes up.
    DbusNotifications client(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nobus"));
    EXPECT_TRUE(client.capabilities().isEmpty());
    bool answered = false;
    quint32 id = 99;
    client.notify(DesktopNotification{}, [&](quint32 i) {
        answered = true;
        id = i;
    });
    client.close(3);
    // The callback still runs, with id 0 for a notification not taken.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 2000));
    EXPECT_EQ(id, 0u);
    // The named connection is dropped, so it does not remain registered under "nobus".
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

// By hand, with a notification server of the system on the session bus
// (tools/notification-screenshot.sh): it takes a round's notification as the program sends it; a
// picture of the screen goes to TESOURIM_SCREENSHOT when that is set.
TEST(DbusNotifications, DISABLED_RealServerOnTheSessionBus)
{
    DbusNotifications client(QDBusConnection::sessionBus());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !client.capabilities().isEmpty(); }, 5000));
    ReminderPlanner::Input in;
    in.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    // Passed to the planner, so the actions and body offered fit what this server can show.
    in.capabilities = client.capabilities();
    for (const auto& [code, due, amount, name] :
         {std::tuple{1, QDate(2026, 12, 3), 187.35, "Cemig"},
          std::tuple{2, QDate(2026, 12, 14), 850.0, "Condomínio & Cia <Bloco B>"},
          std::tuple{3, QDate(2026, 12, 17), 99.9, "Vivo"}}) {
        ReminderEntry e;
        e.code = code;
        e.due = due;
        e.amount = amount;
        e.counterparty = QString::fromUtf8(name);
        in.read.entries.push_back(e);
    }
    const ReminderPlan plan = ReminderPlanner::plan(in);
    ASSERT_TRUE(plan.notification);
    DesktopNotification n;
    n.summary = plan.notification->summary;
    n.body = plan.notification->body;
    n.urgency = plan.notification->urgency;
    n.actions = plan.notification->actions;
    n.category = QStringLiteral("x-tesourim.bill");
    quint32 id = 0;
    client.notify(n, [&](quint32 i) { id = i; });
    // A nonzero id means the real server took the notification.
    ASSERT_TRUE(QTest::qWaitFor([&] { return id != 0; }, 6000));
    std::printf("capabilities: %s\n", qPrintable(client.capabilities().join(' ')));
    const QString picture = qEnvironmentVariable("TESOURIM_SCREENSHOT");
    if (!picture.isEmpty()) {
        QTest::qWait(1500);
        // Screen 0 is grabbed as a whole after 1.5 s, so the popup has time to appear.
        ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(picture));
    }
}
