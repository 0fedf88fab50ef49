#include "ReminderFixture.h"
#include "TestDesktop.h"

#include "base/IniFile.h"
#include "reminders/ReminderService.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The time as the test sets it.
struct TestClock : ReminderClock {
    QDateTime now() const override { return time; }
    QDateTime time;
};

QDateTime on17(int h, int m = 0, int s = 0)
{
    return QDateTime(QDate(2026, 3, 17), QTime(h, m, s));
}

// Waits until the service's check has answered and the answer has been handled.
void settle(ReminderService& s)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.check().running(); }, 10000));
    QTest::qWait(30);
}

// A service over the fixture's database, its clock on Tuesday 17/03/2026 10:00, with two bills to
// pay: one overdue since Saturday 14/03, one due on Thursday.
struct ServiceFixture : ReminderFixture {
    ServiceFixture()
    {
        clock.time = on17(10);
        db.exec({entry(1, {2026, 3, 14}, 850, 2), entry(2, {2026, 3, 19}, 187.35, 1)});
        QObject::connect(&service, &ReminderService::planned, &service,
                         [this](const ReminderPlan&) { ++checks; });
        QObject::connect(&service, &ReminderService::tooltipChanged, &service,
                         [this](const QString& t) { tooltip = t; });
    }
    // The service's timer turns at `time`.
    void at(const QDateTime& time)
    {
        clock.time = time;
        service.tick();
        settle(service);
    }
    void start(const QString& name = QString())
    {
        service.start(name.isEmpty() ? db.path() : name);
        settle(service);
    }
    TestNotifications& server() { return TestDesktop::installed().recorder; }

    TestClock clock;
    ReminderService service{clock};
    int checks = 0;
    QString tooltip;
};

}  // namespace

// The round at start shows one notification; its day is stored only once the server took it, so
// a program ended before that shows it again; later checks the same day show nothing more.
TEST(ReminderService, DailyRoundShownOnceAndNeverLost)
{
    ServiceFixture f;
    f.server().setHold(true);
    f.start();
    ASSERT_EQ(f.server().sent.size(), 1);
    const DesktopNotification& n = f.server().sent[0];
    EXPECT_EQ(n.summary.toStdString(), "1 conta vencida e 1 a vencer (R$ 1.037,35)");
    EXPECT_EQ(n.urgency, 2);
    EXPECT_EQ(n.category, "x-tesourim.bill");
    EXPECT_EQ(n.replacesId, 0u);
    EXPECT_EQ(LerIni("lembretes", "ultimaRodada"), "");
    EXPECT_EQ(f.tooltip.toStdString(),
              "Tesourim — 1 vencida (R$ 850,00) · 1 vence em até 3 dias (R$ 187,35)");

    {
        // The program ended and started again before the answer came: the round again.
        ReminderService again(f.clock);
        again.start(f.db.path());
        settle(again);
        EXPECT_EQ(f.server().sent.size(), 2);
        f.server().answerHeld();
        EXPECT_EQ(LerIni("lembretes", "ultimaRodada"), "17/03/2026");
    }
    f.server().setHold(false);
    f.at(on17(10, 15));
    f.at(on17(16, 0));
    EXPECT_EQ(f.server().sent.size(), 2);
    EXPECT_EQ(f.checks, 3);

    // The next day's round takes the place of the bubble still open.
    const quint32 open = f.service.shownId();
    ASSERT_NE(open, 0u);
    f.at(QDateTime(QDate(2026, 3, 18), QTime(9, 0)));
    ASSERT_EQ(f.server().sent.size(), 3);
    EXPECT_EQ(f.server().sent[2].replacesId, open);

    // With the password gate on, the tooltip carries counts only.
    f.service.setGate(true);
    EXPECT_EQ(f.tooltip.toStdString(), "Tesourim — 2 contas precisam de atenção");
}

// Checks at start, each interval, 2 s after the last of a burst of commits, after a wake (the
// wall clock jumped) and at the change of day; none between.
TEST(ReminderService, ChecksOnItsTimersOnly)
{
    ServiceFixture f;
    f.start();
    EXPECT_EQ(f.checks, 1);
    EXPECT_LE(f.service.nextDue(), on17(10, 15));

    f.at(on17(10, 5));
    EXPECT_EQ(f.checks, 1);
    f.at(on17(10, 15));
    EXPECT_EQ(f.checks, 2);

    // A burst of commits: one check, 2 s after the last.
    f.clock.time = on17(10, 16);
    f.service.entriesChanged();
    f.at(on17(10, 16, 1));
    f.service.entriesChanged();
    EXPECT_EQ(f.service.nextDue(), on17(10, 16, 3));
    f.at(on17(10, 16, 2));
    EXPECT_EQ(f.checks, 2);
    f.at(on17(10, 16, 3));
    EXPECT_EQ(f.checks, 3);

    // The machine slept: the next turn comes an hour late by the wall clock.
    f.at(on17(11, 20));
    EXPECT_EQ(f.checks, 4);
    // The clock set back an hour: checked again at once; the next turn a minute later is quiet.
    f.at(on17(10, 20));
    EXPECT_EQ(f.checks, 5);
    f.at(on17(10, 21));
    EXPECT_EQ(f.checks, 5);

    // Midnight comes before the interval ends.
    f.at(on17(23, 55));
    EXPECT_EQ(f.checks, 6);
    EXPECT_EQ(f.service.nextDue(), QDateTime(QDate(2026, 3, 18), QTime(0, 0)));
    f.at(QDateTime(QDate(2026, 3, 18), QTime(0, 0, 1)));
    EXPECT_EQ(f.checks, 7);
    EXPECT_TRUE(f.server().sent.size() == 1) << "no round at night";
}

// "Lembrar amanhã" puts the notification's bills off (the badge empties); "Abrir" asks for the
// list of a notification of several bills, for the bill of a notification of one; a click on
// another notification does nothing; a bill settled meanwhile withdraws the notification at the
// next check.
TEST(ReminderService, NotificationActions)
{
    ServiceFixture f;
    QSignalSpy open(&f.service, &ReminderService::openRequested);
    QSignalSpy tray(&f.service, &ReminderService::trayChanged);
    f.start();
    ASSERT_EQ(f.service.shownId(), 1u);

    // Two bills in it: "Abrir" asks for the list of bills.
    f.server().invoke(7, QStringLiteral("abrir"));
    f.server().invoke(1, QStringLiteral("abrir"));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open[0][0].toInt(), 0);
    EXPECT_FALSE(open[0][1].toDate().isValid());

    // The write, then a check.
    const int before = f.checks;
    f.server().invoke(1, QStringLiteral("adiar"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.checks > before; }, 10000));
    EXPECT_EQ(f.lembretes("ADIADO_ATE = '2026-03-18'"), 2);
    EXPECT_EQ(tray.last()[0].value<ReminderTray>(), ReminderTray{});
    EXPECT_TRUE(f.server().closedIds.contains(1u)) << "everything in it was put off";

    // The next day they are back, the overdue one settled meanwhile: "Abrir" of a notification
    // of one bill asks for that bill; the new round's bubble is settled away.
    f.db.exec({"update TITULOS set EFETIVADO = 'S' where CODIGO = 1"});
    f.at(QDateTime(QDate(2026, 3, 18), QTime(9, 30)));
    ASSERT_EQ(f.server().sent.size(), 2);
    const quint32 second = f.service.shownId();
    ASSERT_NE(second, 0u);
    f.server().invoke(second, QStringLiteral("abrir"));
    ASSERT_EQ(open.count(), 2);
    EXPECT_EQ(open[1][0].toInt(), 2);
    EXPECT_EQ(open[1][1].toDate(), QDate(2026, 3, 19));
    f.db.exec({"update TITULOS set EFETIVADO = 'S'"});
    f.service.entriesChanged();
    f.at(QDateTime(QDate(2026, 3, 18), QTime(9, 30, 3)));
    EXPECT_TRUE(f.server().closedIds.contains(second));
    EXPECT_EQ(f.service.shownId(), 0u);
    EXPECT_EQ(f.tooltip.toStdString(), "Tesourim — nenhuma conta a vencer");
}

// A round no notification server took: the tray's own message when there is a tray, the banner
// of the main window when there is none; the round counts as shown either way.
TEST(ReminderService, FallbacksWhenNoServerTakesTheNotification)
{
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        ServiceFixture f;
        f.server().setAnswer(false);
        TestDesktop::installed().setNotificationArea(tray);
        QStringList messages;
        f.service.setTrayMessage([&](const QString& summary, const QString& body) {
            messages << summary << body;
            return true;
        });
        QSignalSpy banner(&f.service, &ReminderService::bannerChanged);
        f.start();
        EXPECT_EQ(f.service.shownId(), 0u);
        EXPECT_EQ(LerIni("lembretes", "ultimaRodada"), "17/03/2026");
        if (tray) {
            ASSERT_EQ(messages.size(), 2);
            EXPECT_EQ(messages[0].toStdString(), "1 conta vencida e 1 a vencer (R$ 1.037,35)");
            EXPECT_EQ(banner.count(), 0);
        } else {
            EXPECT_TRUE(messages.isEmpty());
            ASSERT_EQ(banner.count(), 1);
            EXPECT_EQ(banner[0][0].toString().toStdString(), "1 conta vencida e 1 a vencer.");
            // The overdue bill settled: the banner on screen follows the next check, and goes
            // once nothing is left.
            f.db.exec({"update TITULOS set EFETIVADO = 'S' where CODIGO = 1"});
            f.service.checkNow();
            settle(f.service);
            ASSERT_EQ(banner.count(), 2);
            EXPECT_EQ(banner[1][0].toString().toStdString(), "1 conta a vencer.");
            f.db.exec({"update TITULOS set EFETIVADO = 'S' where CODIGO = 2"});
            f.service.checkNow();
            settle(f.service);
            ASSERT_EQ(banner.count(), 3);
            EXPECT_EQ(banner[2][0].toString().toStdString(), "");
        }
    }
}

// A database that cannot be reached: no message, the tooltip says so, tries again after 1, 2, 4,
// 8 and then at most 15 minutes, and resumes once it can be reached.
TEST(ReminderService, UnreachableDatabaseBacksOff)
{
    ServiceFixture f;
    const QString later = f.db.folder() + QStringLiteral("/DEPOIS.GDB");
    f.start(later);
    EXPECT_EQ(f.tooltip, ReminderPlanner::lostConnectionTooltip());
    QDateTime t = on17(10);
    for (int minutes : {1, 2, 4, 8, 15, 15}) {
        EXPECT_EQ(f.service.nextDue(), t.addSecs(60 * minutes)) << minutes;
        t = t.addSecs(60 * minutes);
        f.at(t.addSecs(-1));  // not yet
        f.at(t);
    }
    EXPECT_EQ(f.checks, 0);
    EXPECT_TRUE(f.server().sent.isEmpty());

    f.connection.close();
    ASSERT_TRUE(QFile::copy(f.db.path(), later));
    t = t.addSecs(15 * 60);
    f.at(t);
    EXPECT_EQ(f.checks, 1);
    EXPECT_EQ(f.tooltip.toStdString(),
              "Tesourim — 1 vencida (R$ 850,00) · 1 vence em até 3 dias (R$ 187,35)");
    EXPECT_EQ(f.service.nextDue(), t.addSecs(15 * 60));
}

// Before a restore the service lets go of the file (its attachment is gone); started again it
// reads the file put in its place.
TEST(ReminderService, StopLetsGoOfTheDatabaseStartReadsItAgain)
{
    ServiceFixture f;
    auto attachments = [&] {
        QSqlQuery q(f.connection.connection());
        q.exec(QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    f.start();
    f.connection.transaction().commit();
    EXPECT_EQ(attachments(), 2);
    f.service.stop();
    f.connection.transaction().commit();
    EXPECT_EQ(attachments(), 1);
    f.at(on17(11));
    EXPECT_EQ(f.checks, 1) << "no check while stopped";

    f.db.exec({"delete from TITULOS where CODIGO = 1"});
    f.start();
    EXPECT_EQ(f.checks, 2);
    EXPECT_EQ(f.tooltip.toStdString(), "Tesourim — 1 vence em até 3 dias (R$ 187,35)");
}
