// The reminders' check at 100,000 and 1,000,000 entries, on copies of the generated databases
// brought up to date by the bootstrap (the open-entry index and LEMBRETE): the whole check as the
// program runs it (asked from this thread, read on the check's own thread and connection, the
// answer handed back through the event loop) beside its bare statements executed and fetched on a
// connection of their own. Both sides run in turns. "Today" is the day the data were generated
// (the current date when it falls within them). Targets: under 50 ms at 100,000, under 200 ms at
// 1,000,000, at most 1.5 times the bare statements.
//
// And the work each check leaves to the window's thread with 1,000 reminded entries: the plan
// (tooltip, menu text, notification) and the tray icon drawn at its five sizes. Target: under
// 5 ms.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "reminders/ReminderCheck.h"
#include "reminders/ui/TrayBadge.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Checked {
    explicit Checked(int entries)
    {
        path = BenchDatabase::scratchCopy(dir.path(), BenchDatabase::generated(entries));
        if (!QFile::exists(path)) {
            std::fprintf(stderr, "não foi possível copiar o banco de %d lançamentos\n", entries);
            std::exit(1);
        }
        DataGenerator::prepareDatabase(path);
        bare.open(path);
        const QDate last =
            bare.selectValue(QStringLiteral("select max(DATA) from TITULOS")).toDate();
        today = QDate::currentDate();
        if (today > last || today.year() < last.year())
            today = QDate(last.year(), 12, 13);
        request = {today, 3, false};
        QObject::connect(&check, &ReminderCheck::checked, &check,
                         [this](const ReminderRead& r) { listed = int(r.entries.size()); });
    }
    ~Checked() { bare.close(); }

    // The program's side: one check, from the request to its answer on this thread.
    void run()
    {
        QEventLoop loop;
        const auto a = QObject::connect(&check, &ReminderCheck::checked, &loop, &QEventLoop::quit);
        const auto b = QObject::connect(&check, &ReminderCheck::failed, &loop, [&] {
            std::fprintf(stderr, "a verificação falhou\n");
            std::exit(1);
        });
        check.check(path, request);
        loop.exec();
        QObject::disconnect(a);
        QObject::disconnect(b);
    }

    // The same statements, executed and fetched one after the other.
    qint64 runBare()
    {
        const QDate earliest(1, 1, 1);
        const QDate before = today.addDays(-8);
        Transaction& tr = bare.transaction();
        tr.start();
        QSqlQuery cleanup(bare.connection());
        cleanup.prepare(ReminderCheck::cleanupStatement());
        cleanup.addBindValue(today);
        cleanup.exec();
        tr.commit();
        tr.start();
        const QSqlDatabase c = bare.connection();
        const QDate monthStart(before.year(), before.month(), 1);
        qint64 rows = BenchDatabase::fetchAll(c, ReminderCheck::monthTotalsStatement(),
                                              {before.year() * 100 + before.month()});
        rows += BenchDatabase::fetchAll(c, ReminderCheck::overdueTotalsStatement(),
                                        {monthStart, before, today});
        rows += BenchDatabase::fetchAll(c, ReminderCheck::snoozedTotalsStatement(),
                                        {monthStart, today});
        rows += BenchDatabase::fetchAll(c, ReminderCheck::oldestOverdueStatement(false),
                                        {earliest, before, today});
        rows += BenchDatabase::fetchAll(c, ReminderCheck::windowStatement(false),
                                        {today.addDays(-7), today.addDays(3)});
        tr.commit();
        return rows;
    }

    QTemporaryDir dir;
    QString path;
    QDate today;
    ReminderCheck::Request request;
    ReminderCheck check;
    Database bare{QStringLiteral("bench-reminders-bare")};
    int listed = 0;
};

// One database at a time, the smaller first.
Checked& checked(int entries)
{
    static int openFor = 0;
    static std::unique_ptr<Checked> open;
    if (openFor != entries) {
        open.reset();
        open = std::make_unique<Checked>(entries);
        openFor = entries;
        BenchSession::atRelease([] { open.reset(); });
    }
    return *open;
}

void BM_ReminderCheck(benchmark::State& state)
{
    const int entries = int(state.range(0));
    Checked& c = checked(entries);
    // A first pass fills the engine's cache for both sides.
    c.run();
    c.runBare();
    qint64 bareRows = 0;
    SideBySide::run(
        state, "check/" + std::to_string(entries), [&](long long) { c.run(); },
        [&](long long) { bareRows = c.runBare(); });
    state.counters["listed"] = c.listed;
    state.counters["bare_rows"] = double(bareRows);
}
BENCHMARK(BM_ReminderCheck)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

void BM_WindowThreadWorkPerCheck(benchmark::State& state)
{
    ReminderPlanner::Input in;
    in.now = QDateTime(QDate(2026, 3, 17), QTime(10, 0));
    in.read.day = in.now.date();
    in.capabilities = QStringList{QStringLiteral("actions"), QStringLiteral("body-markup")};
    for (int i = 0; i < 1000; ++i) {
        ReminderEntry e;
        e.code = i + 1;
        e.due = in.now.date().addDays(i % 11 - 7);
        e.amount = 10 + i;
        e.flag = QStringLiteral("N");
        e.counterparty = QStringLiteral("Fornecedor %1").arg(i % 200);
        in.read.entries.push_back(e);
    }
    QIcon base;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap p(size, size);
        p.fill(Qt::darkGreen);
        base.addPixmap(p);
    }
    for (auto _ : state) {
        const ReminderPlan plan = ReminderPlanner::plan(in);
        const QIcon icon = TrayBadge::icon(base, plan.tray);
        benchmark::DoNotOptimize(icon.cacheKey());
        benchmark::DoNotOptimize(plan.tooltip.size());
    }
}
BENCHMARK(BM_WindowThreadWorkPerCheck)->Unit(benchmark::kMillisecond)->MinTime(1);

bool targets(const BenchTimes& times)
{
    bool met = true;
    const double window = times.real("BM_WindowThreadWorkPerCheck");
    if (window > 0) {
        std::printf(
            "work on the window's thread per check, 1,000 entries: %.2f ms (target < 5)%s\n",
            window, window < 5 ? "" : "  MISSED");
        met = window < 5;
    }
    for (const auto& [entries, limit] : {std::pair<int, double>{100000, 50}, {1000000, 200}}) {
        const SideBySide::Result r = SideBySide::result("check/" + std::to_string(entries));
        if (r.program <= 0)
            continue;
        const bool ok = r.program < limit && r.ratio() <= 1.5;
        std::printf(
            "reminders' check at %d entries: %.1f ms (target < %.0f), bare %.1f ms, "
            "ratio %.2f (target <= 1.5)%s\n",
            entries, r.program, limit, r.bare, r.ratio(), ok ? "" : "  MISSED");
        met = met && ok;
    }
    return met;
}

const BenchProgram program({true, nullptr, targets});

}  // namespace
