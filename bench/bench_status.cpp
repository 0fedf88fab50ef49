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
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// A copy of its own, whose folder also holds the dialog's settings file.
struct StatusSession {
    StatusSession() { dm.openDatabase(QString()); }
    ~StatusSession() { dm.closeDatabase(); }
    BenchDatabase::ScratchProgram folder;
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

}  // namespace
