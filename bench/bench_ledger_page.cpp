// The ledger page as the user has it, over 100,000 entries: a month step (ledger reload, balance
// summary, grid regrouped with its sums, groups expanded, columns fitted) and the reload of every
// entry with "Mostrar Tudo", each against the bare execution and fetch of the same statements.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "shell/Core.h"
#include "shell/ui/TfrmPrincipalTesourim.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

const BenchProgram program({true, nullptr, nullptr});

// The main window over a scratch copy, shown, on the month before the generated entries end.
struct Session {
    Session()
    {
        window.FormCreate();
        window.resize(1400, 900);
        window.show();
        const QDate month = BenchDatabase::today().addMonths(-1);
        core.ledger.selectMonth(SelectedMonth(month.month(), month.year()));
        core.ledger.reload();
        QApplication::processEvents();
    }
    BenchDatabase::ScratchProgram folder;
    Core core;
    TfrmPrincipalTesourim window{core};
};

TfrmPrincipalTesourim* window = nullptr;

void setUp()
{
    window = &BenchSession::get<Session>().window;
}

// Both sides read the same two whole months in turns.
void BM_PageMonthStep(benchmark::State& state)
{
    setUp();
    Ledger& ledger = window->core().ledger;
    SideBySide::run(
        state, __func__,
        [&ledger](long long step) {
            ledger.stepMonth(BenchDatabase::stepDirection(step));
            QApplication::processEvents();
        },
        [](long long step) {
            BenchDatabase::bareMonthStep(window->core().data, BenchDatabase::monthAfterStep(step));
        });
    if (ledger.month().first() != BenchDatabase::monthAfterStep(1).first())
        ledger.stepMonth(1);
    state.counters["rows"] = window->core().data.IbLancamentos.recordCount();
}
BENCHMARK(BM_PageMonthStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_PageShowEverything(benchmark::State& state)
{
    setUp();
    Ledger& ledger = window->core().ledger;
    const QString sql = ledgerStatement(QString()).join('\n');
    ledger.filter().showAll = true;
    SideBySide::run(
        state, __func__,
        [&ledger](long long) {
            ledger.reload();
            QApplication::processEvents();
        },
        [&sql](long long) { BenchDatabase::fetchAll(window->core().data.IBDatabase, sql); });
    state.counters["rows"] = window->core().data.IbLancamentos.recordCount();
    ledger.filter().showAll = false;
    ledger.reload();
}
BENCHMARK(BM_PageShowEverything)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
