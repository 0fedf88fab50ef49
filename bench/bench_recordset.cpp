// Opening the ledger over 100,000 entries, side by side with a bare query loop that fetches every
// column of every row of the same statement: the time ratio and the memory the rows take.
// Targets: the record set within 1.5 times the bare loop, at most 600 bytes per row.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace {

const char* const kStatement = "select * from TITULOS order by data";

// The pristine database with every entry in the ledger's select.
struct Session {
    Session() { BenchDatabase::openPristine(dm, QString::fromLatin1(kStatement)); }
    ~Session() { dm.closeDatabase(); }
    DataModule dm;
};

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

int rows = 0;
double heapPerRow = 0;
double rssPerRow = 0;

// Memory first, on a warm cache: the lookup record sets are open already, so only the ledger's
// rows count.
void measureMemory()
{
    dm = &BenchSession::get<Session>().dm;
    RecordSet& rs = dm->IbLancamentos;
    rs.open();
    rs.close();
    const Memory before = memoryNow();
    rs.open();
    const Memory after = memoryNow();
    rows = rs.recordCount();
    rs.close();
    heapPerRow = (after.heap - before.heap) / rows;
    rssPerRow = (after.rss - before.rss) / rows;
}

bool targets(const BenchTimes& times)
{
    std::printf("\nrows: %d\n", rows);
    std::printf("memory growth per row: %.0f bytes (heap in use), %.0f bytes (resident)\n",
                heapPerRow, rssPerRow);
    const double bare = times.real("BM_BareQueryLoop");
    const double engine = times.real("BM_RecordSetOpen");
    bool met = heapPerRow <= 600 && rssPerRow <= 600;
    if (bare > 0 && engine > 0) {
        const double ratio = engine / bare;
        const double cpuRatio = times.cpu("BM_RecordSetOpen") / times.cpu("BM_BareQueryLoop");
        std::printf("record set open / bare loop: %.2f (target <= 1.5); in CPU time %.2f\n", ratio,
                    cpuRatio);
        met = met && ratio <= 1.5;
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    return met;
}

const BenchProgram program({false, measureMemory, targets});

}  // namespace
