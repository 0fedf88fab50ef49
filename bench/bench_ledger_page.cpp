// The ledger page as the user has it, over 100,000 entries: a month step (ledger reload, balance
// summary, grid regrouped with its sums, groups expanded, columns fitted) and the reload of every
// entry with "Mostrar Tudo", each against the bare execution and fetch of the same statements.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "shell/Core.h"
#include "shell/ui/MainWindow.h"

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

void BM_PageMonthStep_Bare(benchmark::State& state)
{
    setUp();
    const SelectedMonth m = window->core().ledger.month();
    const QString ledgerSql = ledgerStatement(ledgerCondition(m.first(), m.last(), {})).join('\n');
    const QSqlDatabase db = window->core().data.IBDatabase.connection();
    QVariantList binds;
    const QString saldo = BenchDatabase::positionalBalance(window->core().data.ibsaldo.selectText(),
                                                           m.first(), m.last(), &binds);
    qint64 rows = 0;
    for (auto _ : state)
        rows = BenchDatabase::fetchAll(db, ledgerSql) + BenchDatabase::fetchAll(db, saldo, binds);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PageMonthStep_Bare)->Unit(benchmark::kMillisecond);

void BM_PageMonthStep_Program(benchmark::State& state)
{
    setUp();
    bool forward = true;
    for (auto _ : state) {
        forward ? window->core().ledger.stepMonth(1) : window->core().ledger.stepMonth(-1);
        forward = !forward;
        QApplication::processEvents();
    }
    state.counters["rows"] = window->core().data.IbLancamentos.recordCount();
}
BENCHMARK(BM_PageMonthStep_Program)->Unit(benchmark::kMillisecond);

void BM_PageShowEverything_Bare(benchmark::State& state)
{
    setUp();
    const QString sql = ledgerStatement(QString()).join('\n');
    qint64 rows = 0;
    for (auto _ : state)
        rows = BenchDatabase::fetchAll(window->core().data.IBDatabase.connection(), sql);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PageShowEverything_Bare)->Unit(benchmark::kMillisecond);

void BM_PageShowEverything_Program(benchmark::State& state)
{
    setUp();
    window->core().ledger.filter().showAll = true;
    for (auto _ : state) {
        window->core().ledger.reload();
        QApplication::processEvents();
    }
    state.counters["rows"] = window->core().data.IbLancamentos.recordCount();
    window->core().ledger.filter().showAll = false;
    window->core().ledger.reload();
}
BENCHMARK(BM_PageShowEverything_Program)->Unit(benchmark::kMillisecond);

}  // namespace
