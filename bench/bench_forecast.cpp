// The cash-flow forecast at 100,000 and 1,000,000 entries, on copies of the generated databases
// (made by the data generator, or taken from the folder named by TESOURIM_BENCH_DATA) brought up
// to date by the bootstrap. Today is put 181 days before the last entry, so that the longest
// horizon is full of entries; since the generator settles most entries before its own day, many
// of them are settled entries dated ahead, the heaviest case for the reads.
//
// Side by side, in turns: the program's forecast of 90 days for every account, from the request
// to the result (the reads on their own connection and thread, the rows kept, the computation),
// and the bare statements of the same reads, executed and fetched on the benchmark's thread.
// Then another account and horizon computed from the rows kept.
// Targets: at 100,000 entries under 300 ms and at most 1.5 × the bare statements + 20 ms; at
// 1,000,000 under 1.5 s; another account or horizon under 30 ms.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "reports/ForecastData.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <time.h>

namespace {

// One generated database, copied and brought up to date, with the forecast's reads.
struct Session {
    explicit Session(int entries)
    {
        path = BenchDatabase::scratchCopy(dir.path(), BenchDatabase::generated(entries));
        if (!QFile::exists(path)) {
            std::fprintf(stderr, "não foi possível copiar o banco de %d lançamentos\n", entries);
            std::exit(1);
        }
        DataGenerator::prepareDatabase(path);
        db.open(path);
        today = db.selectValue(QStringLiteral("select max(DATA) from TITULOS"))
                    .toDate()
                    .addDays(-(Forecast::kLongestHorizon + 1));
        for (const QString& sql : {AccountBalance::accountsStatement()}) {
            QSqlQuery q(db.connection());
            q.exec(sql);
            while (q.next())
                accounts.push_back(
                    AccountBalance::accountFrom([&q](int column) { return q.value(column); }));
        }
        paidLater =
            db.selectValue(QStringLiteral("select count(*) from TITULOS where DATA_LIQUIDACAO > ") +
                           QStringLiteral("date ") + AccountBalance::dateSql(today))
                .toInt() > 0;
        // The first load attaches the reads' connection and fills the engine's cache.
        load();
    }
    ~Session() { db.close(); }

    void load()
    {
        QEventLoop loop;
        QObject::connect(&data, &ForecastData::loaded, &loop, &QEventLoop::quit);
        QObject::connect(&data, &ForecastData::failed, &loop, [&](const QString& message) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::exit(1);
        });
        data.load(path, today);
        loop.exec();
    }

    qint64 bare()
    {
        qint64 rows = 0;
        for (const QString& sql : ForecastData::statements(today, accounts, paidLater))
            rows += BenchDatabase::fetchAll(db, sql);
        return rows;
    }

    QTemporaryDir dir;
    QString path;
    Database db{QStringLiteral("bench-forecast")};
    QDate today;
    std::vector<AccountRow> accounts;
    bool paidLater = false;
    ForecastData data;
};

Session& session(int entries)
{
    static int openFor = 0;
    static std::unique_ptr<Session> open;
    if (openFor != entries) {
        open.reset();
        open = std::make_unique<Session>(entries);
        openFor = entries;
        BenchSession::atRelease([] { open.reset(); });
    }
    return *open;
}

// The process's processor time, the engine's threads included (it runs in this process): the
// machine may be shared, and then the time on the clock says more about the others' work.
double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The medians of the processor time of each side, by benchmark.
std::map<std::string, std::pair<double, double>>& cpuMedians()
{
    static std::map<std::string, std::pair<double, double>> medians;
    return medians;
}

std::string key(const char* what, int entries)
{
    return std::string(what) + "/" + std::to_string(entries);
}

void BM_Forecast90Days(benchmark::State& state)
{
    const int entries = int(state.range(0));
    Session& s = session(entries);
    ForecastOptions options;
    qint64 rows = 0;
    size_t events = 0;
    std::vector<double> programCpu, bareCpu;
    SideBySide::run(
        state, key("forecast", entries),
        [&](long long) {
            const double start = cpuMs();
            s.load();
            events = s.data.compute(options).events.size();
            programCpu.push_back(cpuMs() - start);
        },
        [&](long long) {
            const double start = cpuMs();
            rows = s.bare();
            bareCpu.push_back(cpuMs() - start);
        });
    cpuMedians()[key("forecast", entries)] = {median(programCpu), median(bareCpu)};
    state.counters["program_cpu_ms"] = median(programCpu);
    state.counters["bare_cpu_ms"] = median(bareCpu);
    state.counters["rows_bare"] = double(rows);
    state.counters["rows_kept"] = double(s.data.input().entries.size());
    state.counters["events"] = double(events);
}
BENCHMARK(BM_Forecast90Days)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);
// Five turns of several seconds each: a median, not one run.
BENCHMARK(BM_Forecast90Days)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The computation alone, on the rows kept: another account, horizon or option.
void BM_ForecastRecompute(benchmark::State& state)
{
    const int entries = int(state.range(0));
    Session& s = session(entries);
    const std::vector<AccountRow>& accounts = s.data.input().accounts;
    long long step = 0;
    const int horizons[] = {30, 60, 90, 180};
    for (auto _ : state) {
        ForecastOptions o;
        o.horizon = horizons[step % 4];
        if (step % 3)
            o.account = accounts[size_t(step) % accounts.size()].code;
        o.includeOverdue = step % 2;
        ++step;
        benchmark::DoNotOptimize(s.data.compute(o).daily.back());
    }
}
BENCHMARK(BM_ForecastRecompute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

bool targets(const BenchTimes& times)
{
    bool met = true;
    std::printf("\n");
    for (const int entries : {100000, 1000000}) {
        const SideBySide::Result r = SideBySide::result(key("forecast", entries));
        if (r.program <= 0)
            continue;
        const double limit = entries == 100000 ? 300 : 1500;
        const double recompute = times.real("BM_ForecastRecompute/" + std::to_string(entries));
        const auto [programCpu, bareCpu] = cpuMedians()[key("forecast", entries)];
        std::printf(
            "%d entries: forecast of 90 days %.0f ms (target < %.0f), bare statements %.0f ms, "
            "%.0f ms over 1.5 × bare (target <= 20); processor time %.0f ms against %.0f ms; "
            "another account or horizon %.1f ms (target < 30)\n",
            entries, r.program, limit, r.bare, r.program - 1.5 * r.bare, programCpu, bareCpu,
            recompute);
        met = met && r.program < limit && recompute < 30;
        if (entries == 100000)
            met = met && r.program <= 1.5 * r.bare + 20;
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    return met;
}

const BenchProgram program({false, nullptr, targets});

}  // namespace
