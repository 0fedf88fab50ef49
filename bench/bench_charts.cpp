// The charts page over 100,000 entries with "Tudo" and "Todos os Meses": its full rebuild (both
// statements, the charts on screen, the pivot cube and grid) against the bare execution and fetch
// of the same two statements; and a change of the pivot's summary function on the built cube.
// `peak_mb` is the process's peak resident memory over each benchmark; BM_ChartsPeak gives the
// first rebuild's peak beside the bare statements' (run it alone for figures of its own).
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "ProcessMemory.h"

#include "ledger/SelectedMonth.h"
#include "base/Prompter.h"
#include "base/ui/RadioGroup.h"
#include "reports/ChartsData.h"
#include "reports/ui/ChartsPage.h"
#include "reports/ui/PivotGrid.h"
#include "storage/DataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const BenchProgram program({true, nullptr, nullptr});

// What the program's event loop does between two user acts: the events posted are delivered and
// the objects let go with deleteLater() (the series a chart drew before) are deleted. A plain
// processEvents() outside exec() leaves those deletions pending, so that the old series would
// pile up over the iterations.
void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The page over a scratch copy, on "Tudo" and "Todos os Meses", built once.
struct ChartsSession {
    ChartsSession()
    {
        // A path in the server field opens that file.
        dm.openDatabase(BenchDatabase::scratchCopy(folder.path(), BenchDatabase::reportsSource()));
        // The generator that tells a change of the entries, so that the rows read are kept.
        dm.runBootstrap();
        page.resize(1400, 900);
    }
    // Shows the page on "Tudo" and "Todos os Meses" and waits for its rows, once.
    void showEverything()
    {
        if (shown)
            return;
        shown = true;
        page.show();
        page.findChild<RadioGroup*>(QStringLiteral("cbSoNomes"))->item(1)->setChecked(true);
        page.findChild<RadioGroup*>(QStringLiteral("rgTipoConta"))->item(4)->setChecked(true);
        page.cxTabSheet4Show();
        while (page.data().reading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
    static SelectedMonth lastMonth()
    {
        const QDate m = BenchDatabase::today().addMonths(-1);
        return SelectedMonth(m.month(), m.year());
    }
    QTemporaryDir folder;
    DataModule dm;
    SelectedMonth month = lastMonth();
    ChartsPage page{dm, month};
    bool shown = false;
};

DataModule* dm = nullptr;
ChartsPage* page = nullptr;

// A part of the page by its name.
template <class W>
W* part(const char* name)
{
    return page->findChild<W*>(QString::fromLatin1(name));
}

void setUp()
{
    auto& session = BenchSession::get<ChartsSession>();
    dm = &session.dm;
    page = &session.page;
    session.showEverything();
}

double peakMb()
{
    return ProcessMemory::megabytes("VmHWM:");
}

using ProcessMemory::resetPeak;

// The peak memory of the first rebuild on "Tudo" and "Todos os Meses", beside the peak of the
// bare statements through the same engine, with the same page cache, in the same process: the
// bare statements first (they fill the engine's cache, which both sides share), then the page.
// Run it alone (--benchmark_filter=ChartsPeak) for figures that no other benchmark has touched.
void BM_ChartsPeak(benchmark::State& state)
{
    auto& session = BenchSession::get<ChartsSession>();
    ChartsData& data = session.page.data();
    data.setPeriod(ChartsData::AllMonths);
    data.setKind(ChartsData::Everything);
    const auto [chart, pivot] = data.statements();
    const double before = peakMb();
    double bare = 0, program = 0;
    for (auto _ : state) {
        resetPeak();
        BenchDatabase::fetchAll(session.dm.IBDatabase, chart.join(QLatin1Char('\n')));
        BenchDatabase::fetchAll(session.dm.IBDatabase, pivot.join(QLatin1Char('\n')));
        bare = peakMb();
        resetPeak();
        session.showEverything();
        program = peakMb();
    }
    state.counters["start_mb"] = before;
    state.counters["bare_peak_mb"] = bare;
    state.counters["program_peak_mb"] = program;
    state.counters["ratio"] = bare > 0 ? program / bare : 0;
}
BENCHMARK(BM_ChartsPeak)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChartsRebuild_Bare(benchmark::State& state)
{
    setUp();
    resetPeak();
    const QString chart = dm->IBpgarGrafico.selectText();
    const QString pivot = dm->ibcompara.selectText();
    Database& db = dm->IBDatabase;
    qint64 rows = 0;
    for (auto _ : state)
        rows = BenchDatabase::fetchAll(db, chart) + BenchDatabase::fetchAll(db, pivot);
    state.counters["rows"] = double(rows);
    state.counters["peak_mb"] = peakMb();
}
BENCHMARK(BM_ChartsRebuild_Bare)->Unit(benchmark::kMillisecond)->MinTime(4);

// As the page rebuilt before its statements went off the window's thread: the window waits for
// both statements, the charts and the cube.
void BM_ChartsRebuild_OnTheWindowsThread(benchmark::State& state)
{
    setUp();
    resetPeak();
    part<QTabWidget>("cxpagecontrol3")->setCurrentIndex(0);
    for (auto _ : state) {
        page->data().rebuild();
        settle();
    }
    state.counters["rows"] = dm->IBpgarGrafico.recordCount() + dm->ibcompara.recordCount();
    state.counters["peak_mb"] = peakMb();
}
BENCHMARK(BM_ChartsRebuild_OnTheWindowsThread)->Unit(benchmark::kMillisecond)->MinTime(4);

// A choice after a change of the entries: read off the window's thread. The time is until the
// charts and the cube are rebuilt; `window_ms` is what the click itself kept the window busy.
void BM_ChartsRebuild_Program(benchmark::State& state)
{
    setUp();
    resetPeak();
    part<QTabWidget>("cxpagecontrol3")->setCurrentIndex(0);
    const QString step = QStringLiteral("select gen_id(GEN_ENTRY_CHANGES, 1) from rdb$database");
    QElapsedTimer clock;
    double windowNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dm->IBDatabase.selectValue(step);
        state.ResumeTiming();
        clock.start();
        page->cbSoNomesClick();
        windowNs += double(clock.nsecsElapsed());
        while (page->data().reading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle();
    }
    state.counters["window_ms"] = windowNs / double(state.iterations()) / 1e6;
    state.counters["rows"] = dm->IBpgarGrafico.recordCount() + dm->ibcompara.recordCount();
    state.counters["peak_mb"] = peakMb();
}
BENCHMARK(BM_ChartsRebuild_Program)->Unit(benchmark::kMillisecond)->MinTime(4);

// Back to a choice already read, no entry changed since: the rows kept are shown again.
void BM_ChartsRebuild_Kept(benchmark::State& state)
{
    setUp();
    resetPeak();
    part<QTabWidget>("cxpagecontrol3")->setCurrentIndex(0);
    page->cbSoNomesClick();
    while (page->data().reading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        page->cbSoNomesClick();
        settle();
    }
    state.counters["reading"] = page->data().reading() ? 1 : 0;
    state.counters["peak_mb"] = peakMb();
}
BENCHMARK(BM_ChartsRebuild_Kept)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SummaryFunctionChange(benchmark::State& state)
{
    setUp();
    part<QTabWidget>("cxpagecontrol3")->setCurrentIndex(3);
    part<QTabWidget>("cxpagecontrol4")->setCurrentIndex(0);
    QApplication::processEvents();
    QComboBox* functions = part<QComboBox>("functionBox");
    int f = 0;
    for (auto _ : state) {
        f = (f + 1) % functions->count();
        functions->setCurrentIndex(f);
        settle();
    }
    functions->setCurrentIndex(0);
    state.counters["facts"] = dm->ibcompara.recordCount();
}
BENCHMARK(BM_SummaryFunctionChange)->Unit(benchmark::kMillisecond);

}  // namespace
