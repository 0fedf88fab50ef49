#include "ChildTest.h"
#include "ReminderFixture.h"
#include "TestDesktop.h"

#include "reminders/ReminderCheck.h"
#include "storage/Bootstrap.h"
#include "storage/RecordSet.h"
#include "tools/DataGenerator.h"

#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <ibase.h>

#include <cmath>
#include <csignal>
#include <map>
#include <thread>

#include <unistd.h>

namespace {

const QDate kToday(2024, 6, 12);  // a Wednesday

// The engine's plan for a statement, asked from the client library.
QString planOf(const QString& path, const QString& sql)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    for (const char* p : {Database::kUser, Database::kPassword}) {
        dpb.append(char(p == Database::kUser ? isc_dpb_user_name : isc_dpb_password));
        dpb.append(char(std::strlen(p)));
        dpb.append(p);
    }
    dpb.append(char(isc_dpb_lc_ctype));
    dpb.append(char(4));
    dpb.append("UTF8");
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    const QByteArray name = path.toLocal8Bit();
    QString plan;
    if (isc_attach_database(st, 0, name.constData(), &db, short(dpb.size()), dpb.constData()))
        return QStringLiteral("attach failed");
    if (!isc_start_transaction(st, &tr, 1, &db, 0, nullptr) &&
        !isc_dsql_allocate_statement(st, &db, &stmt)) {
        const QByteArray text = sql.toUtf8();
        if (!isc_dsql_prepare(st, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, nullptr)) {
            const char item = isc_info_sql_get_plan;
            char buffer[4096]{};
            if (!isc_dsql_sql_info(st, &stmt, 1, &item, sizeof buffer, buffer) &&
                buffer[0] == isc_info_sql_get_plan) {
                const int length = int(isc_vax_integer(buffer + 1, 2));
                plan = QString::fromUtf8(buffer + 3, length).trimmed();
            }
        } else {
            plan = QStringLiteral("prepare failed");
        }
        isc_dsql_free_statement(st, &stmt, DSQL_drop);
        isc_commit_transaction(st, &tr);
    }
    isc_detach_database(st, &db);
    return plan;
}

// Every entry and LEMBRETE row read with a plain select, for the oracle below.
struct Row {
    int code;
    QDate due;
    double pay, receive, settled;
    QString flag;
};
struct Snooze {
    QDate until, dueSeen;
    QString silenced;
    double seen;
};

qint64 cents(double v)
{
    return std::llround(v * 100);
}

}  // namespace

// The check's counts and sums of the overdue, and the entries it lists, against the same answers
// computed here from every row of the tables, on generated data with snoozes of every kind.
TEST(ReminderCheck, AgreesWithAPlainReadOfEveryRow)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/DIVIDAS.GDB");
    DataGenerator::prepareDatabase(path);
    {
        Database fill(QStringLiteral("reminders-fill"));
        fill.open(path);
        DataGenerator::generate(fill, 20000, 31, kToday);
        fill.close();
    }
    Database db(QStringLiteral("reminders-oracle"));
    db.open(path);
    // Entries settled, partly settled, moved, changed in kind and deleted after they were made.
    {
        db.transaction().start();
        for (const char* sql :
             {"update TITULOS set EFETIVADO = 'S' where mod(CODIGO, 97) = 0",
              "update TITULOS set VALOR_INTEGRALIZADO = VALOR_PAGO / 2 where mod(CODIGO, 89) = 0",
              "update TITULOS set DATA = DATA - 40 where mod(CODIGO, 83) = 0",
              "update TITULOS set EFETIVADO = null where mod(CODIGO, 79) = 0",
              "update TITULOS set VALOR_RECEBIDO = VALOR_PAGO, VALOR_PAGO = null "
              "where mod(CODIGO, 73) = 0",
              "update TITULOS set HISTORICO = 'outro' where mod(CODIGO, 71) = 0",
              "delete from TITULOS where mod(CODIGO, 67) = 0"})
            ASSERT_TRUE(QSqlQuery(db.connection()).exec(QLatin1String(sql))) << sql;
        db.transaction().commit();
    }
    // Snoozes on old open entries: silenced, put off past today, put off until today (ended),
    // seen with another amount (changed), and one of an entry that no longer exists.
    {
        QSqlQuery q(db.connection());
        ASSERT_TRUE(q.exec(QStringLiteral(
            "select first 5 CODIGO, DATA, VALOR_PAGO - coalesce(VALOR_INTEGRALIZADO, 0) from "
            "TITULOS where EFETIVADO <> 'S' and VALOR_PAGO > 0 and DATA < '2024-01-01' "
            "and VALOR_PAGO - coalesce(VALOR_INTEGRALIZADO, 0) > 0 order by CODIGO")));
        QStringList sql;
        const char* const kinds[] = {"null, 'S', ?, ?", "'2024-06-13', null, ?, ?",
                                     "'2024-06-12', null, ?, ?", "'2024-07-01', null, ?, ? + 1",
                                     "'2024-07-01', 'S', ?, ?"};
        int k = 0;
        db.transaction().start();
        while (q.next()) {
            QSqlQuery ins(db.connection());
            ins.prepare(QStringLiteral("insert into LEMBRETE (TITULO, ADIADO_ATE, SILENCIADO, "
                                       "VENC_VISTO, VALOR_VISTO) values (?, %1)")
                            .arg(QLatin1String(kinds[k++])));
            ins.addBindValue(q.value(0));
            ins.addBindValue(q.value(1));
            ins.addBindValue(q.value(2));
            ASSERT_TRUE(ins.exec());
        }
        QSqlQuery(db.connection())
            .exec(QStringLiteral("insert into LEMBRETE (TITULO, ADIADO_ATE, VENC_VISTO, "
                                 "VALOR_VISTO) values (99999999, '2030-01-01', '2024-01-01', 1)"));
        db.transaction().commit();
    }
    std::map<int, Snooze> snoozes;
    std::vector<Row> rows;
    {
        QSqlQuery q(db.connection());
        q.exec(
            QStringLiteral("select TITULO, ADIADO_ATE, VENC_VISTO, SILENCIADO, VALOR_VISTO "
                           "from LEMBRETE"));
        while (q.next())
            snoozes[q.value(0).toInt()] = {q.value(1).toDate(), q.value(2).toDate(),
                                           q.value(3).toString().trimmed(), q.value(4).toDouble()};
        q.exec(
            QStringLiteral("select CODIGO, DATA, VALOR_PAGO, VALOR_RECEBIDO, "
                           "VALOR_INTEGRALIZADO, EFETIVADO from TITULOS"));
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toDouble(),
                            q.value(3).toDouble(), q.value(4).toDouble(),
                            q.value(5).toString().trimmed()});
    }
    ASSERT_EQ(snoozes.size(), 6u);

    const int days = 5;
    const ReminderRead read = ReminderCheck::read(db, {kToday, days, true});

    // The oracle: open, dated, something left; before t - 7 and not put off or silenced as seen.
    int payables = 0, receivables = 0;
    qint64 payCents = 0, receiveCents = 0;
    QSet<int> window;
    for (const Row& r : rows) {
        const bool pay = r.pay > 0;
        const qint64 open = cents(pay ? r.pay : r.receive) - cents(r.settled);
        if (r.flag == QLatin1String("S") || !r.due.isValid() || open <= 0)
            continue;
        if (r.due >= kToday.addDays(-7) && r.due <= kToday.addDays(days)) {
            window.insert(r.code);
            continue;
        }
        if (r.due >= kToday.addDays(-7))
            continue;
        const auto z = snoozes.find(r.code);
        if (z != snoozes.end() && z->second.dueSeen == r.due && cents(z->second.seen) == open &&
            (z->second.silenced == QLatin1String("S") || z->second.until > kToday))
            continue;
        (pay ? payables : receivables)++;
        (pay ? payCents : receiveCents) += open;
    }
    ASSERT_GT(payables, 100);
    ASSERT_GT(window.size(), 20);

    int listedPay = 0, listedReceive = 0;
    qint64 listedPayCents = 0, listedReceiveCents = 0;
    QSet<int> listedWindow;
    for (const ReminderEntry& e : read.entries) {
        if (e.due >= kToday.addDays(-7)) {
            listedWindow.insert(e.code);
            continue;
        }
        (e.receivable ? listedReceive : listedPay)++;
        (e.receivable ? listedReceiveCents : listedPayCents) += e.remainingCents();
    }
    EXPECT_EQ(listedPay + listedReceive, 5);
    EXPECT_EQ(read.unlisted.payables + listedPay, payables);
    EXPECT_EQ(read.unlisted.receivables + listedReceive, receivables);
    EXPECT_EQ(cents(read.unlisted.payablesAmount) + listedPayCents, payCents);
    EXPECT_EQ(cents(read.unlisted.receivablesAmount) + listedReceiveCents, receiveCents);
    EXPECT_EQ(listedWindow, window);

    // The orphan, the changed one and the ended one went; the silenced ones and the one put off
    // past today stay.
    QSqlQuery q(db.connection());
    q.exec(QStringLiteral("select count(*) from LEMBRETE"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
}

// Each part of the read walks the open-entry index instead of the whole table.
TEST(ReminderCheck, StatementsUseTheOpenEntryIndex)
{
    TempDatabase db;
    const struct {
        QString sql;
        const char* access;
    } cases[] = {
        {ReminderCheck::overdueTotalsStatement(), "T INDEX (IX_TITULOS_ABERTO)"},
        // Walked in the index's order, so that the engine stops at the fifth row.
        {ReminderCheck::oldestOverdueStatement(false), "T ORDER IX_TITULOS_ABERTO"},
        {ReminderCheck::windowStatement(true), "T INDEX (IX_TITULOS_ABERTO)"},
    };
    for (const auto& c : cases) {
        const QString plan = planOf(db.path(), c.sql);
        EXPECT_TRUE(plan.contains(QLatin1String(c.access))) << plan.toStdString();
    }
}

// A snooze holds while the bill stays as it was seen: a new amount or due date brings it back
// and drops the row; a deleted entry's row goes at the next check.
TEST(ReminderCheck, ChangedBillDropsItsSnoozeDeletedEntryItsRow)
{
    ReminderFixture f;
    f.db.exec({ReminderFixture::entry(1, kToday, 100), ReminderFixture::entry(2, kToday, 50),
               ReminderFixture::entry(3, kToday.addDays(-30), 70)});
    ReminderCheck::setSnooze(f.connection, 1, kToday, 10000, kToday.addDays(2), false);
    ReminderCheck::setSnooze(f.connection, 2, kToday, 5000, QDate(), true);
    ReminderCheck::setSnooze(f.connection, 3, kToday.addDays(-30), 7000, QDate(), true);

    auto codes = [&] {
        QList<int> c;
        const ReminderRead r = ReminderCheck::read(f.connection, {kToday, 3, false});
        for (const ReminderEntry& e : r.entries)
            c << e.code;
        return std::make_pair(c, r.unlisted.payables);
    };
    // The silenced old one is not read; those of the days looked at are (the planner leaves
    // them out), with their rows kept.
    EXPECT_EQ(codes().first, (QList<int>{1, 2}));
    EXPECT_EQ(f.lembretes(), 3);

    f.db.exec({"update TITULOS set VALOR_INTEGRALIZADO = 20 where CODIGO = 1",
               "update TITULOS set DATA = '2024-06-13' where CODIGO = 2",
               "update TITULOS set VALOR_PAGO = 80 where CODIGO = 3"});
    EXPECT_EQ(codes().first, (QList<int>{3, 1, 2}));
    EXPECT_EQ(f.lembretes(), 0);

    ReminderCheck::setSnooze(f.connection, 1, kToday, 8000, kToday.addDays(2), false);
    f.db.exec({"delete from TITULOS where CODIGO = 1"});
    codes();
    EXPECT_EQ(f.lembretes(), 0);
}

// "Lembrar amanhã" puts off the named entries and every overdue one it only counted, keeps the
// silenced ones silenced, and all of them come back the day after.
TEST(ReminderCheck, SnoozeOfANotificationCoversWhatItCounted)
{
    ReminderFixture f;
    QStringList sql;
    for (int i = 1; i <= 12; ++i)
        sql << ReminderFixture::entry(i, kToday.addDays(-30 - i), 10 * i);
    sql << ReminderFixture::entry(20, kToday, 99) << ReminderFixture::entry(21, kToday, 5, 3, true);
    f.db.exec(sql);
    ReminderCheck::setSnooze(f.connection, 12, kToday.addDays(-42), 12000, QDate(), true);

    ReminderPlanner::Input in;
    in.now = QDateTime(kToday, QTime(10, 0));
    in.read = ReminderCheck::read(f.connection, {kToday, 3, false});
    EXPECT_EQ(in.read.unlisted.payables, 6);
    const ReminderPlan plan = ReminderPlanner::plan(in);
    ASSERT_TRUE(plan.notification);
    EXPECT_EQ(plan.notification->count, 12);
    EXPECT_TRUE(plan.notification->coversUnlisted);

    ReminderCheck::snoozeNotified(f.connection, *plan.notification, kToday, kToday.addDays(1));
    // The eleven old ones not silenced and the one due today.
    EXPECT_EQ(f.lembretes(QStringLiteral("ADIADO_ATE = '2024-06-13'")), 12);
    EXPECT_EQ(f.lembretes(QStringLiteral("SILENCIADO = 'S' and TITULO = 12")), 1);
    in.read = ReminderCheck::read(f.connection, {kToday, 3, false});
    EXPECT_EQ(in.read.unlisted.payables, 0);
    EXPECT_FALSE(ReminderPlanner::plan(in).notification);
    EXPECT_EQ(ReminderPlanner::plan(in).tray, ReminderTray{});

    const QDate tomorrow = kToday.addDays(1);
    in.now = QDateTime(tomorrow, QTime(10, 0));
    in.read = ReminderCheck::read(f.connection, {tomorrow, 3, false});
    ASSERT_TRUE(ReminderPlanner::plan(in).notification);
    EXPECT_EQ(ReminderPlanner::plan(in).notification->count, 12);
    EXPECT_EQ(f.lembretes(), 1);

    // The old ones silenced at once: only the bill due today is left.
    ReminderCheck::silenceOverdueBefore(f.connection, tomorrow.addDays(-20));
    in.read = ReminderCheck::read(f.connection, {tomorrow, 3, false});
    EXPECT_EQ(ReminderPlanner::plan(in).notification->count, 1);
}

// The read runs off the caller's thread; its answer comes back on the caller's thread, and a
// database that cannot be opened is a failure of the connection, answered the same way.
TEST(ReminderCheck, AnswersOnTheCallersThread)
{
    ReminderFixture f;
    f.db.exec({ReminderFixture::entry(1, kToday, 100)});
    ReminderCheck check;
    QThread* answeredOn = nullptr;
    int entries = -1;
    QObject::connect(&check, &ReminderCheck::checked, &check, [&](const ReminderRead& r) {
        answeredOn = QThread::currentThread();
        entries = int(r.entries.size());
    });
    QSignalSpy failed(&check, &ReminderCheck::failed);
    check.check(f.db.path(), {kToday, 3, false});
    // A second and a third asked meanwhile: only the last runs after the first.
    check.check(f.db.path(), {kToday, 3, false});
    check.check(f.db.path(), {kToday.addDays(-30), 3, false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !check.running(); }, 10000));
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_EQ(entries, 0);  // the last one's day
    EXPECT_EQ(failed.count(), 0);

    check.check(f.db.folder() + QStringLiteral("/NADA.GDB"), {kToday, 3, false});
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, 10000));
    EXPECT_TRUE(failed.at(0).at(1).toBool());
}

// The list of bills to pay holds every open one due up to the days ahead, the oldest and those
// put off or silenced included, and nothing settled or beyond.
TEST(ReminderCheck, ListHoldsEveryOpenBillUpToTheDaysAhead)
{
    ReminderFixture f;
    f.db.exec({ReminderFixture::entry(1, kToday.addDays(-400), 10),
               ReminderFixture::entry(2, kToday, 20),
               ReminderFixture::entry(3, kToday.addDays(3), 30),
               ReminderFixture::entry(4, kToday.addDays(4), 40),
               ReminderFixture::entry(5, kToday, 50, 1, false, 50, "'S'"),
               ReminderFixture::entry(6, kToday.addDays(-2), 60, 3, true)});
    ReminderCheck::setSnooze(f.connection, 1, kToday.addDays(-400), 1000, QDate(), true);
    ReminderCheck::setSnooze(f.connection, 2, kToday, 2000, kToday.addDays(5), false);
    const ReminderRead all = ReminderCheck::listAll(f.connection, {kToday, 3, false});
    QList<int> codes;
    for (const ReminderEntry& e : all.entries)
        codes << e.code;
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{1, 2, 3}));
    EXPECT_EQ(all.snoozes.size(), 2u);
}

// The child below: puts off 20,000 bills at once and is killed while the write is under way,
// once the engine shows a few hundred of its rows written.
TEST(ReminderSnoozeKillChild, DISABLED_DieWhileWriting)
{
    const QString path = qEnvironmentVariable("TESOURIM_CHILD_DATABASE");
    if (path.isEmpty())
        GTEST_SKIP() << "helper of ReminderSnoozeKill";
    ReminderNotification n;
    for (int code = 1; code <= 20000; ++code) {
        ReminderItem i;
        i.code = code;
        i.due = kToday;
        i.remainingCents = 1000;
        n.items.push_back(i);
    }
    std::thread writer([&] {
        try {
            Database db(QStringLiteral("reminders-kill-writer"));
            db.open(path);
            ReminderCheck::snoozeNotified(db, n, kToday, kToday.addDays(1));
        } catch (...) {
        }
        // Not killed: the parent sees a plain exit.
        std::_Exit(3);
    });
    Database watch(QStringLiteral("reminders-kill-watch"));
    watch.open(path);
    for (;;) {
        watch.transaction().start();
        QSqlQuery q(watch.connection());
        q.exec(QStringLiteral(
            "select coalesce(sum(R.MON$RECORD_INSERTS + R.MON$RECORD_UPDATES), 0) from "
            "MON$TRANSACTIONS T join MON$RECORD_STATS R on R.MON$STAT_ID = T.MON$STAT_ID "
            "where T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
        const qint64 written = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        watch.transaction().commit();
        if (written > 300)
            ::kill(::getpid(), SIGKILL);
        QThread::msleep(5);
    }
}

// A kill in the middle of "Lembrar amanhã" leaves every LEMBRETE row as it was before.
TEST(ReminderSnoozeKill, AKilledWriteLeavesTheRowsWhollyAsTheyWere)
{
    ReminderFixture f;
    ReminderCheck::setSnooze(f.connection, 7, kToday, 1000, kToday.addDays(5), false);
    f.connection.close();
    const ChildTestResult r =
        runChildTest(QStringLiteral("ReminderSnoozeKillChild.DISABLED_DieWhileWriting"),
                     {{QStringLiteral("TESOURIM_CHILD_DATABASE"), f.db.path()}});
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.status, QProcess::CrashExit) << r.output.toStdString();
    EXPECT_EQ(f.lembretes(), 1);
    EXPECT_EQ(f.lembretes("TITULO = 7 and ADIADO_ATE = '2024-06-17'"), 1);
}
