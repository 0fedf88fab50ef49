// Opening the ledger over 100,000 entries, side by side with a bare query loop that fetches every
// column of every row of the same statement: the time ratio and the memory the rows take.
// Targets: the record set within 1.5 times the bare loop, at most 600 bytes per row.
#include "storage/DataModule.h"
#include "BenchDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kEntries = BenchDatabase::kEntries;
const char* const kStatement = "select * from TITULOS order by data";

DataModule* dm = nullptr;

void BM_BareQueryLoop(benchmark::State& state)
{
    qint64 rows = 0;
    for (auto _ : state) {
        QSqlQuery q(dm->IBDatabase.connection());
        q.setForwardOnly(true);
        q.prepare(QString::fromLatin1(kStatement));
        q.exec();
        const int columns = q.record().count();
        rows = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i) {
                QVariant v = q.value(i);
                benchmark::DoNotOptimize(v);
            }
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
}

void BM_RecordSetOpen(benchmark::State& state)
{
    RecordSet& rs = dm->IbLancamentos;
    for (auto _ : state) {
        rs.open();
        state.PauseTiming();
        benchmark::DoNotOptimize(rs.recordCount());
        rs.close();
        state.ResumeTiming();
    }
    rs.open();
    state.counters["rows"] = double(rs.recordCount());
    rs.close();
}

BENCHMARK(BM_BareQueryLoop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_RecordSetOpen)->Unit(benchmark::kMillisecond)->MinTime(3);

struct Memory {
    double heap;  // bytes in use by malloc
    double rss;   // resident bytes
};

Memory memoryNow()
{
    ::malloc_trim(0);
    const struct mallinfo2 mi = ::mallinfo2();
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return {double(mi.uordblks + mi.hblkhd), double(resident) * double(::sysconf(_SC_PAGESIZE))};
}

// Remembers the time per iteration of each benchmark while showing them as usual.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) {
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
                cpuTimes[r.run_name.function_name] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Database::prepareEngineEnvironment();
    const QString path = BenchDatabase::pristine();
    DataModule module;
    dm = &module;
    module.openDatabase(path);
    RecordSet& rs = module.IbLancamentos;
    rs.setSql(QString::fromLatin1(kStatement));

    // Memory first, on a warm cache: the lookup record sets open beforehand, so only the
    // ledger's rows count.
    for (RecordSet* lookup : {&module.ibFornecedor, &module.ibTipos, &module.ibBancoLCK})
        lookup->open();
    rs.open();
    rs.close();
    const Memory before = memoryNow();
    rs.open();
    const Memory after = memoryNow();
    const int rows = rs.recordCount();
    rs.close();
    const double heapPerRow = (after.heap - before.heap) / rows;
    const double rssPerRow = (after.rss - before.rss) / rows;

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nrows: %d\n", rows);
    std::printf("memory growth per row: %.0f bytes (heap in use), %.0f bytes (resident)\n",
                heapPerRow, rssPerRow);
    const auto bare = reporter.times.find("BM_BareQueryLoop");
    const auto engine = reporter.times.find("BM_RecordSetOpen");
    bool met = heapPerRow <= 600 && rssPerRow <= 600;
    if (bare != reporter.times.end() && engine != reporter.times.end()) {
        const double ratio = engine->second / bare->second;
        const double cpuRatio =
            reporter.cpuTimes["BM_RecordSetOpen"] / reporter.cpuTimes["BM_BareQueryLoop"];
        std::printf("record set open / bare loop: %.2f (target <= 1.5); in CPU time %.2f\n", ratio,
                    cpuRatio);
        met = met && ratio <= 1.5;
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    module.closeDatabase();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
