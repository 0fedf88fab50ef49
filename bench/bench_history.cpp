// The whole history ("Mostrar Tudo") through the ledger at 100,000 and 1,000,000 entries, beside
// the bare statement fetching every column of every row, on copies of the generated databases
// (made by the data generator at the first run, or taken from the folder named by
// TESOURIM_BENCH_DATA). The two sides run in rounds, one after the other, so that both meet the
// same state of the engine and of the machine; the medians of the rounds are compared. Reported per
// side: time, resident growth after the open and at its peak, heap growth, and the heap bytes each
// ledger row takes. Targets: at 1,000,000 entries under 2.5 s and 250 MB of growth; at 100,000
// under 0.3 s; at most 250 bytes per row.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <malloc.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Memory {
    double heap;  // bytes in use by malloc
    double rss;   // resident bytes now
    double peak;  // resident bytes at the peak since the last reset
};

double statusKb(const char* key)
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, n) == 0)
                kb = std::atof(line + n);
        std::fclose(f);
    }
    return kb;
}

Memory memoryNow()
{
    ::malloc_trim(0);
    const struct mallinfo2 mi = ::mallinfo2();
    return {double(mi.uordblks + mi.hblkhd), statusKb("VmRSS:") * 1024, statusKb("VmHWM:") * 1024};
}

// Starts a new peak at the present resident size.
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// One generated database, copied, opened as the program opens it, with the ledger on a month.
struct History {
    explicit History(const QString& source)
    {
        const QString copy = dir.path() + QStringLiteral("/DIVIDAS.GDB");
        if (!QFile::copy(source, copy)) {
            std::fprintf(stderr, "não foi possível copiar %s\n", qPrintable(source));
            std::exit(1);
        }
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dm.openDatabase(copy);
        for (RecordSet* lookup : {&dm.ibFornecedor, &dm.ibTipos, &dm.ibBancoLCK})
            lookup->open();
        ledger.selectCurrentMonth();
        ledger.reload();
    }
    ~History() { dm.closeDatabase(); }
    QTemporaryDir dir;
    DataModule dm;
    Ledger ledger{dm};
};

// The open databases by their number of entries; one at a time, to keep the memory of one out
// of the other's figures.
History& history(int entries)
{
    static int openFor = 0;
    static std::unique_ptr<History> open;
    if (openFor != entries) {
        open.reset();
        open = std::make_unique<History>(BenchDatabase::generated(entries));
        openFor = entries;
        BenchSession::atRelease([] { open.reset(); });
    }
    return *open;
}

double cpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Figures {
    double seconds = 0;
    double cpu = 0;  // the process's processor time: the machine may be busy with others
    double rssGrowth = 0;
    double peakGrowth = 0;
    double heapGrowth = 0;
    double rows = 0;
};

// Every round's figures by side and size, for the targets.
std::map<std::string, std::vector<Figures>>& figures()
{
    static std::map<std::string, std::vector<Figures>> all;
    return all;
}

// `side` names the side and size ("Ledger/100000"), "/first" added for the first round.
void report(benchmark::State& state, const std::string& side, const Figures& f)
{
    figures()[side].push_back(f);
    state.SetIterationTime(f.seconds);
    state.counters["rows"] = f.rows;
    state.counters["cpu_ms"] = f.cpu * 1e3;
    state.counters["rss_MB"] = f.rssGrowth / 1e6;
    state.counters["peak_MB"] = f.peakGrowth / 1e6;
    state.counters["heap_B/row"] = f.rows > 0 ? f.heapGrowth / f.rows : 0;
}

// The ledger's reload with "Mostrar Tudo", from the month it shows.
Figures showEverything(History& h)
{
    const Memory before = memoryNow();
    resetPeak();
    h.ledger.filter().showAll = true;
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    h.ledger.reload();
    Figures f;
    f.seconds = double(timer.nsecsElapsed()) / 1e9;
    f.cpu = cpuSeconds() - cpu;
    const Memory after = memoryNow();
    f.rows = h.dm.IbLancamentos.recordCount();
    f.rssGrowth = after.rss - before.rss;
    f.peakGrowth = after.peak - before.rss;
    f.heapGrowth = after.heap - before.heap;
    h.ledger.filter().showAll = false;
    h.ledger.reload();
    return f;
}

// The same statement executed and every column of every row read, nothing kept.
Figures bareStatement(History& h)
{
    const QString sql = ledgerStatement(QString()).join(QLatin1Char('\n'));
    const Memory before = memoryNow();
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    Figures f;
    f.rows = double(BenchDatabase::fetchAll(h.dm.IBDatabase, sql));
    f.seconds = double(timer.nsecsElapsed()) / 1e9;
    f.cpu = cpuSeconds() - cpu;
    const Memory after = memoryNow();
    f.rssGrowth = after.rss - before.rss;
    f.peakGrowth = after.peak - before.rss;
    f.heapGrowth = after.heap - before.heap;
    return f;
}

struct Size {
    int entries;
    int rounds;
};
const Size kSizes[] = {{100000, 7}, {1000000, 3}};

std::string name(const char* side, int entries, int round)
{
    return std::string("BM_ShowEverything_") + side + "/" + std::to_string(entries) +
           (round < 0 ? std::string("/first") : "/round:" + std::to_string(round));
}

// Rounds of the two sides one after the other, after a first pair that reads the file once and
// is left out of the times' medians.
void registerRounds()
{
    for (const Size& s : kSizes) {
        for (int round = -1; round < s.rounds; ++round) {
            const int entries = s.entries;
            // The first round opens the whole history before the bare statement does, so that
            // its growth holds the filling of the engine's cache.
            const auto sides = round < 0 ? std::vector<const char*>{"Ledger", "Bare"}
                                         : std::vector<const char*>{"Bare", "Ledger"};
            for (const char* side : sides) {
                // The first round's figures count too: it is where the engine's cache fills.
                const std::string key =
                    side + ("/" + std::to_string(entries)) + (round < 0 ? "/first" : "");
                const bool bare = side[0] == 'B';
                benchmark::RegisterBenchmark(
                    name(side, entries, round).c_str(),
                    [entries, key, bare](benchmark::State& state) {
                        for (auto _ : state) {
                            History& h = history(entries);
                            report(state, key, bare ? bareStatement(h) : showEverything(h));
                        }
                    })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

double medianCpu(const std::string& side)
{
    std::vector<double> values;
    for (const Figures& f : figures()[side])
        values.push_back(f.cpu * 1e3);
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The median of the rounds of one side, in milliseconds; 0 when none ran.
double median(const BenchTimes& times, const std::string& prefix)
{
    std::vector<double> values;
    for (const auto& [run, time] : times.runs)
        if (run.rfind(prefix, 0) == 0 && run.find("first") == std::string::npos)
            values.push_back(time.real);
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool targets(const BenchTimes& times)
{
    bool met = true;
    std::printf("\n");
    for (const Size& s : kSizes) {
        const std::string n = std::to_string(s.entries);
        const double bare = median(times, "BM_ShowEverything_Bare/" + n + "/");
        const double ledger = median(times, "BM_ShowEverything_Ledger/" + n + "/");
        if (bare <= 0 || ledger <= 0)
            continue;
        const double limit = s.entries == 1000000 ? 2500 : 300;
        const double ledgerCpu = medianCpu("Ledger/" + n);
        const double bareCpu = medianCpu("Bare/" + n);
        std::printf(
            "%s entries: \"Mostrar Tudo\" %.0f ms (target < %.0f), bare statement %.0f ms, "
            "ratio %.2f; processor time %.0f ms against %.0f ms, ratio %.2f\n",
            n.c_str(), ledger, limit, bare, ledger / bare, ledgerCpu, bareCpu, ledgerCpu / bareCpu);
        met = met && ledger < limit;
    }
    for (const auto& [side, rounds] : figures()) {
        Figures worst;
        for (const Figures& f : rounds) {
            worst.peakGrowth = std::max(worst.peakGrowth, f.peakGrowth);
            worst.rssGrowth = std::max(worst.rssGrowth, f.rssGrowth);
            worst.heapGrowth = std::max(worst.heapGrowth, f.rows > 0 ? f.heapGrowth / f.rows : 0);
        }
        std::printf(
            "%s: growth at most %.0f MB resident after, %.0f MB at the peak; %.0f heap "
            "bytes per row\n",
            side.c_str(), worst.rssGrowth / 1e6, worst.peakGrowth / 1e6, worst.heapGrowth);
        if (side.find("Ledger") == std::string::npos)
            continue;
        if (side.find("/1000000") != std::string::npos)
            met = met && worst.peakGrowth < 250e6;
        met = met && worst.heapGrowth <= 250;
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    return met;
}

const BenchProgram program({false, registerRounds, targets});

}  // namespace
