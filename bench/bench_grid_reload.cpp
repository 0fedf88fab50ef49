// The ledger page with its grid over a generated database: every entry shown ("Mostrar Tudo")
// and a month step, each against the bare statements of the same work, the two sides
// interleaved round by round and compared by their medians.
//
// The database is a copy of TESOURIM_BENCH_GDB (a file made by gerar_dados) when that is set,
// of the benchmarks' own 100,000 entries otherwise; TESOURIM_BENCH_ROUNDS sets the rounds
// (default 9). The program side is split into its phases: the statement with the fetch of its
// rows (up to the record set's reset), the grid's work in that reset and after the reload
// (groups, sums, expansion, widths), the balance summary of a month step, and the events that
// follow (layout and painting). growth_MB is the resident growth of the first switch from the
// month to every entry, grid_MB the part of it that comes after the rows are read.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "ProcessMemory.h"

#include "ledger/Ledger.h"
#include "ledger/ui/LedgerPage.h"
#include "storage/DataModule.h"
#include "storage/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

int rounds()
{
    const int n = qEnvironmentVariableIntValue("TESOURIM_BENCH_ROUNDS");
    return n > 0 ? n : 9;
}

// Resident memory of the process in megabytes.
double residentMegabytes()
{
    return ProcessMemory::megabytes("VmRSS:");
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The program folder with its copy of the database.
struct Folder {
    Folder()
    {
        const QString source = qEnvironmentVariable("TESOURIM_BENCH_GDB");
        if (source.isEmpty()) {
            BenchDatabase::scratchCopy(dir.path());
        } else {
            const QString path = dir.path() + QStringLiteral("/DIVIDAS.GDB");
            if (!QFile::copy(source, path)) {
                std::fprintf(stderr, "não foi possível copiar %s\n", qPrintable(source));
                std::exit(1);
            }
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
    }
    QTemporaryDir dir;
};

// The ledger page as the user has it, shown, on the month before the last month of the data.
struct Session {
    Session()
    {
        dm.openDatabase(QString());
        // Before the page binds its grid, so that this runs first at the ledger's reset.
        QObject::connect(&dm.IbLancamentos, &RecordSet::resetDone, [this] {
            fetched.restart();
            if (sampleMemory)
                fetchedMegabytes = residentMegabytes();
        });
        QObject::connect(&ledger, &Ledger::monthStepped, [this] { balancing.restart(); });
        dm.ibFornecedor.open();
        dm.ibLancFixo.open();
        QSqlQuery q(dm.IBDatabase.connection());
        q.exec(QStringLiteral("select max(DATA) from TITULOS"));
        const QDate last = q.next() ? q.value(0).toDate() : BenchDatabase::today();
        const QDate m = last.addMonths(-1);
        month = SelectedMonth(m.month(), m.year());
        ledger.selectMonth(month);
        page = std::make_unique<LedgerPage>(dm, ledger);
        page->resize(1400, 900);
        page->show();
        ledger.reload();
        ledger.recomputeBalance();
        QApplication::processEvents();
    }
    Folder folder;
    DataModule dm;
    Ledger ledger{dm};
    std::unique_ptr<LedgerPage> page;
    SelectedMonth month;
    QElapsedTimer fetched, balancing;
    // The resident memory once the rows are read, before the grid has seen them.
    bool sampleMemory = false;
    double fetchedMegabytes = 0;
};

Session& session()
{
    return BenchSession::get<Session>();
}

// The program's side of one round in milliseconds, with its phases.
struct Phases {
    double fetch = 0, grid = 0, balance = 0, events = 0;
    double total() const { return fetch + grid + balance + events; }
};

template <class Work>
Phases timed(Work work)
{
    Session& s = session();
    QElapsedTimer clock;
    clock.start();
    s.fetched.invalidate();
    s.balancing.invalidate();
    work();
    auto since = [](const QElapsedTimer& t) {
        return t.isValid() ? double(t.nsecsElapsed()) / 1e6 : 0;
    };
    const double done = since(clock), sinceFetch = since(s.fetched);
    Phases p;
    p.balance = since(s.balancing);
    p.fetch = done - sinceFetch;
    p.grid = sinceFetch - p.balance;
    QApplication::processEvents();
    p.events = since(clock) - done;
    return p;
}

template <class Bare>
double timedBare(Bare bare)
{
    QElapsedTimer clock;
    clock.start();
    bare();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Runs the rounds, bare side and program side in turn, and reports the medians.
template <class Bare, class Program, class Between>
void compare(benchmark::State& state, Bare bare, Program program, Between between)
{
    std::vector<double> bareTimes, fetch, grid, balance, events, totals;
    for (auto _ : state) {
        between();
        bareTimes.push_back(timedBare(bare));
        between();
        const Phases p = timed(program);
        fetch.push_back(p.fetch);
        grid.push_back(p.grid);
        balance.push_back(p.balance);
        events.push_back(p.events);
        totals.push_back(p.total());
        state.SetIterationTime(p.total() / 1000);
    }
    const double b = median(bareTimes), t = median(totals);
    state.counters["bare_ms"] = b;
    state.counters["program_ms"] = t;
    state.counters["fetch_ms"] = median(fetch);
    state.counters["grid_ms"] = median(grid);
    state.counters["balance_ms"] = median(balance);
    state.counters["events_ms"] = median(events);
    state.counters["ratio"] = b > 0 ? t / b : 0;
    state.counters["rows"] = session().dm.IbLancamentos.recordCount();
}

void BM_ShowEverything(benchmark::State& state)
{
    Session& s = session();
    Database& db = s.dm.IBDatabase;
    const QString sql = ledgerStatement(QString()).join(QLatin1Char('\n'));
    // The growth of the first switch from the month to every entry.
    const double before = residentMegabytes();
    s.ledger.filter().showAll = true;
    s.sampleMemory = true;
    timed([&] { s.ledger.reload(); });
    s.sampleMemory = false;
    const double after = residentMegabytes();
    state.counters["growth_MB"] = after - before;
    state.counters["grid_MB"] = after - s.fetchedMegabytes;
    compare(
        state, [&] { benchmark::DoNotOptimize(BenchDatabase::fetchAll(db, sql)); },
        [&] { s.ledger.reload(); }, [] {});
    s.ledger.filter().showAll = false;
    s.ledger.reload();
    QApplication::processEvents();
}

// The step into the benchmark's month from the month before it; the bare side reads the same
// month and its balance.
void BM_MonthStep(benchmark::State& state)
{
    Session& s = session();
    Database& db = s.dm.IBDatabase;
    const SelectedMonth m = s.month;
    SelectedMonth previous = m;
    previous.stepBack();
    const QString ledgerSql =
        ledgerStatement(ledgerCondition(m.first(), m.last(), {})).join(QLatin1Char('\n'));
    QVariantList binds;
    const QString balanceSql =
        BenchDatabase::positionalBalance(s.dm.ibsaldo.selectText(), m.first(), m.last(), &binds);
    compare(
        state,
        [&] {
            benchmark::DoNotOptimize(BenchDatabase::fetchAll(db, ledgerSql) +
                                     BenchDatabase::fetchAll(db, balanceSql, binds));
        },
        [&] { s.ledger.stepMonth(1); }, [&] { s.ledger.selectMonth(previous); });
}

void registerAll()
{
    const int n = rounds();
    benchmark::RegisterBenchmark("BM_ShowEverything", BM_ShowEverything)
        ->Iterations(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_MonthStep", BM_MonthStep)
        ->Iterations(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

const int registered = (registerAll(), 0);

const BenchProgram program({true, [] { session(); }, nullptr});

}  // namespace
