// Opening and closing the ledger over 100,000 entries, in turns with a bare query loop that
// fetches every column of every row of the same statement: the ratio of the medians and the
// memory the rows take. Targets: the record set within 1.5 times the bare loop, at most 600 bytes
// per row.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include <benchmark/benchmark.h>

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

// Opening and closing (freeing the rows) the record set, in turns with the bare loop.
void BM_RecordSetOpenClose(benchmark::State& state)
{
    RecordSet& rs = dm->IbLancamentos;
    SideBySide::run(
        state, __func__,
        [&rs](long long) {
            rs.open();
            benchmark::DoNotOptimize(rs.recordCount());
            rs.close();
        },
        [](long long) {
            BenchDatabase::fetchAll(dm->IBDatabase, QString::fromLatin1(kStatement));
        });
}
BENCHMARK(BM_RecordSetOpenClose)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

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

bool targets(const BenchTimes&)
{
    std::printf("\nrows: %d\n", rows);
    std::printf("memory growth per row: %.0f bytes (heap in use), %.0f bytes (resident)\n",
                heapPerRow, rssPerRow);
    bool met = heapPerRow <= 600 && rssPerRow <= 600;
    const SideBySide::Result r = SideBySide::result("BM_RecordSetOpenClose");
    if (r.bare > 0) {
        std::printf(
            "record set open and close / bare loop, medians: %.2f ms / %.2f ms = %.2f "
            "(target <= 1.5)\n",
            r.program, r.bare, r.ratio());
        met = met && r.ratio() <= 1.5;
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    return met;
}

const BenchProgram program({false, measureMemory, targets});

}  // namespace
