// The ledger grid over 100,000 entries grouped by type: the page's reload (the rows read again,
// regrouped, expanded, fitted and painted) against the bare fetch of the same statement; and, in
// detail, building the groups and their sums, fitting the columns, opening every group, and
// painting the view at 100 scroll positions.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "grid/GroupingModel.h"
#include "storage/Columns.h"
#include "grid/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "storage/DataModule.h"
#include "storage/RecordSetModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

#include <cstdio>

namespace {

using namespace Titulos;
const QStringList kFields = {TIPO,       LCK_TIPO,       EFETIVADO,           LCK_FORNECEDOR, DATA,
                             VALOR_PAGO, VALOR_RECEBIDO, VALOR_INTEGRALIZADO, HISTORICO};
enum { cLckTipo = 1, cFornecedor = 3, cData = 4, cPago = 5, cRecebido = 6, cLiquidado = 7 };

// The pristine database with every entry in the ledger's select.
struct Session {
    Session()
    {
        BenchDatabase::openPristine(dm, QStringLiteral("select * from TITULOS order by DATA"));
    }
    ~Session() { dm.closeDatabase(); }
    DataModule dm;
};

DataModule* dm = nullptr;

void sumEverywhere(GroupingModel& m)
{
    m.setSummaries(GroupingModel::Placement::GroupRow, {cRecebido, cLiquidado, cPago});
    m.setSummaries(GroupingModel::Placement::GroupFooter, {cPago, cRecebido, cLiquidado});
    m.setSummaries(GroupingModel::Placement::Footer, {cPago, cRecebido, cLiquidado});
}

// What happens when the ledger's display is switched on again after the bulk settlement, or the
// record set is read again: one reset, and the groups and sums built in one pass.
void BM_GroupAndSum(benchmark::State& state)
{
    RecordSet& rs = dm->IbLancamentos;
    rs.open();
    RecordSetModel source(rs, kFields);
    GroupingModel grouping;
    grouping.setSourceModel(&source);
    grouping.setGroupColumn(int(state.range(0)));
    sumEverywhere(grouping);
    for (auto _ : state) {
        rs.disableControls();
        rs.enableControls();
        benchmark::DoNotOptimize(grouping.totalSum(cPago));
    }
    state.counters["groups"] = grouping.groupCount();
}

struct GridOnScreen {
    GridOnScreen()
    {
        dm->IbLancamentos.open();
        GridBinding::bind(grid, &dm->IbLancamentos);
        for (const QString& f : kFields)
            grid.addColumn(f);
        grid.setGroupColumn(LCK_TIPO);
        grid.setSummaries(GroupingModel::Placement::GroupRow,
                          {VALOR_RECEBIDO, VALOR_INTEGRALIZADO, VALOR_PAGO});
        grid.setSummaries(GroupingModel::Placement::GroupFooter,
                          {VALOR_PAGO, VALOR_RECEBIDO, VALOR_INTEGRALIZADO});
        grid.setGroupFootersVisible(true);
        grid.resize(1100, 600);
        grid.show();
        QApplication::processEvents();
    }
    DataGrid grid;
};

// A reload as the ledger page does it, on a grid set up like the page's: the record set read
// again, the grid regrouped with its sums, its groups expanded, its columns fitted and the result
// laid out and painted; in turns with the bare fetch of the same statement.
void BM_PageReload(benchmark::State& state)
{
    GridOnScreen s;
    RecordSet& rs = dm->IbLancamentos;
    const QString sql = rs.selectText();
    SideBySide::run(
        state, __func__,
        [&](long long) {
            rs.close();
            rs.open();
            s.grid.expandAll();
            s.grid.bestFit();
            QApplication::processEvents();
        },
        [&](long long) { BenchDatabase::fetchAll(dm->IBDatabase, sql); });
    state.counters["groups"] = s.grid.groupingModel()->groupCount();
}

void BM_BestFit(benchmark::State& state)
{
    GridOnScreen s;
    s.grid.expandAll();
    for (auto _ : state)
        s.grid.bestFit();
}

void BM_ExpandAll(benchmark::State& state)
{
    GridOnScreen s;
    for (auto _ : state) {
        s.grid.expandAll();
        state.PauseTiming();
        s.grid.collapseAll();
        state.ResumeTiming();
    }
}

// Painting the visible rows at 100 positions spread over the whole list; time per position.
void BM_ScrollPaint(benchmark::State& state)
{
    GridOnScreen s;
    s.grid.expandAll();
    s.grid.bestFit();
    QTreeView* view = s.grid.view();
    QScrollBar* bar = view->verticalScrollBar();
    QImage canvas(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int position = 0;
    for (auto _ : state) {
        bar->setValue(bar->maximum() * (position++ % 100) / 99);
        QPainter p(&canvas);
        view->viewport()->render(&p);
    }
    state.counters["rows shown"] = double(view->viewport()->height() / 22);
}

BENCHMARK(BM_PageReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GroupAndSum)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->Arg(cLckTipo)
    ->Arg(cFornecedor)
    ->Arg(cData)
    ->ArgName("coluna");
BENCHMARK(BM_BestFit)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ScrollPaint)->Unit(benchmark::kMillisecond)->Iterations(100);

void report()
{
    const SideBySide::Result r = SideBySide::result("BM_PageReload");
    if (r.bare > 0)
        std::printf(
            "\npage reload with its grid / bare statement, medians: %.1f ms / %.1f ms = %.2f\n",
            r.program, r.bare, r.ratio());
}

const BenchProgram program({true, [] { dm = &BenchSession::get<Session>().dm; },
                            [](const BenchTimes&) {
                                report();
                                return true;
                            }});

}  // namespace
