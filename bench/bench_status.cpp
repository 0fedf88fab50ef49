// The status summary over 100,000 entries: opening its dialog (own transaction, the statement,
// the grid and the setting) against the bare execution and fetch of the same statement, the two
// timed alternately in one run (target: at most 1.5 times).
#include "BenchDatabase.h"

#include "BenchProgram.h"
#include "reports/StatusSummary.h"
#include "reports/ui/TFrmStatusCpr.h"
#include "storage/DataModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A copy of its own, whose folder also holds the dialog's settings file.
struct StatusSession {
    // TESOURIM_BENCH_SERVER names a database on a server ("host/port:path"), for the network
    // benchmark; the program folder's own file otherwise.
    StatusSession() { dm.openDatabase(qEnvironmentVariable("TESOURIM_BENCH_SERVER")); }
    ~StatusSession() { dm.closeDatabase(); }
    BenchDatabase::ScratchProgram folder{BenchDatabase::reportsSource()};
    DataModule dm;
};

double bareTotal = 0;
double dialogTotal = 0;

bool statusTargets(const BenchTimes&)
{
    if (bareTotal <= 0)
        return true;
    const double ratio = dialogTotal / bareTotal;
    std::printf("\nstatus dialog / bare statement: %.3f ms / %.3f ms = %.3f (target <= 1.5)\n",
                dialogTotal, bareTotal, ratio);
    return ratio <= 1.5;
}

const BenchProgram program({true, nullptr, statusTargets});

void BM_StatusDialogAgainstBareStatement(benchmark::State& state)
{
    const QDate today = BenchDatabase::today();
    const QDate monthStart(today.year(), today.month(), 1);
    // The statement with its six parameters made positional, in their order.
    QString bare = StatusSummary::statement().join(QLatin1Char('\n'));
    bare.replace(QStringLiteral(":\"DATA2\""), QStringLiteral("?"));
    bare.replace(QStringLiteral(":\"DATA\""), QStringLiteral("?"));
    const QVariantList binds{today, today, monthStart, today, today, monthStart};
    DataModule* dm = &BenchSession::get<StatusSession>().dm;
    const QSqlDatabase connection = dm->openStatusConnection().connection();

    QElapsedTimer clock;
    double bareNs = 0, dialogNs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        clock.start();
        rows = BenchDatabase::fetchAll(connection, bare, binds);
        bareNs += double(clock.nsecsElapsed());
        clock.start();
        {
            TFrmStatusCpr dialog(*dm, monthStart, today);
            benchmark::DoNotOptimize(dialog.summary.IbExecuta_sql.recordCount());
        }
        dialogNs += double(clock.nsecsElapsed());
    }
    const double n = double(state.iterations());
    bareTotal = bareNs / n / 1e6;
    dialogTotal = dialogNs / n / 1e6;
    state.counters["rows"] = double(rows);
    state.counters["bare_ms"] = bareTotal;
    state.counters["dialog_ms"] = dialogTotal;
}
BENCHMARK(BM_StatusDialogAgainstBareStatement)->Unit(benchmark::kMillisecond)->MinTime(3);

// The summary as the program now reads it: the statement on the status reader's thread, the
// window's thread waiting in its event loop (`window_ms`: what it spent itself, the request and
// the rows taken into the dialog's query).
void BM_StatusOffTheWindowsThread(benchmark::State& state)
{
    const QDate today = BenchDatabase::today();
    const QDate monthStart(today.year(), today.month(), 1);
    DataModule* dm = &BenchSession::get<StatusSession>().dm;
    QElapsedTimer clock;
    double windowNs = 0;
    for (auto _ : state) {
        QEventLoop wait;
        BackgroundQuery::Result read;
        clock.start();
        dm->statusReader.run(dm->IBDatabase.databaseName(),
                             {StatusSummary::boundStatement(today, monthStart)},
                             [&](const BackgroundQuery::Result& r) {
                                 read = r;
                                 wait.quit();
                             });
        windowNs += double(clock.nsecsElapsed());
        wait.exec();
        clock.start();
        StatusSummary summary(*dm, false);
        summary.take(read);
        benchmark::DoNotOptimize(summary.IbExecuta_sql.recordCount());
        windowNs += double(clock.nsecsElapsed());
    }
    state.counters["window_ms"] = windowNs / double(state.iterations()) / 1e6;
}
BENCHMARK(BM_StatusOffTheWindowsThread)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
