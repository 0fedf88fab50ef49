// Start-up of the main window over 100,000 entries (creation, initialisation, shown) as it is,
// with its "On-line" page, against the same start-up carrying the help pieces a second time: the
// difference is what the help costs at start. The pages themselves load only when the page first
// comes into view, measured apart.
#include "BenchDatabase.h"

#include "BenchProgram.h"
#include "shell/Core.h"
#include "maintenance/ui/HelpBrowser.h"
#include "maintenance/ui/OnlinePage.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QApplication>
#include <QLayout>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const BenchProgram program({true, nullptr, nullptr});

void setUp()
{
    BenchSession::get<BenchDatabase::ScratchProgram>();
}

void startUp(benchmark::State& state, bool withHelp)
{
    setUp();
    for (auto _ : state) {
        Core core;
        TfrmPrincipalTesourim window(core);
        window.FormCreate();
        if (withHelp)
            (new OnlinePage([](const QUrl&) {}, &window))->hide();
        window.resize(1280, 800);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
}

void BM_StartUp_WithoutHelp(benchmark::State& state)
{
    startUp(state, false);
}
BENCHMARK(BM_StartUp_WithoutHelp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_StartUp_WithHelp(benchmark::State& state)
{
    startUp(state, true);
}
BENCHMARK(BM_StartUp_WithHelp)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The page alone, built and destroyed without being shown: what it adds to every start.
void BM_OnlinePage_Construction(benchmark::State& state)
{
    QWidget holder;
    for (auto _ : state) {
        auto* page = new OnlinePage([](const QUrl&) {}, &holder);
        benchmark::DoNotOptimize(page);
        delete page;
    }
}
BENCHMARK(BM_OnlinePage_Construction)->Unit(benchmark::kMillisecond);

// The first showing of the "On-line" page: the home page read and laid out.
void BM_OnlinePage_FirstShowing(benchmark::State& state)
{
    QTabWidget pages;
    pages.resize(1280, 800);
    pages.addTab(new QWidget, QStringLiteral("Mensal"));
    pages.show();
    for (auto _ : state) {
        auto* page = new OnlinePage([](const QUrl&) {});
        pages.addTab(page, QStringLiteral("On-line"));
        pages.setCurrentWidget(page);
        QApplication::processEvents();
        benchmark::DoNotOptimize(page->currentBrowser()->document()->characterCount());
        pages.setCurrentIndex(0);
        delete page;
    }
}
BENCHMARK(BM_OnlinePage_FirstShowing)->Unit(benchmark::kMillisecond);

}  // namespace
