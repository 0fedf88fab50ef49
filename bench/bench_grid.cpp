// The ledger grid over 100,000 entries grouped by type: building the groups and their sums
// against the record set's own opening of the same rows (target: at most 2 times), fitting the
// columns, opening every group, and painting the view at 100 scroll positions.
#include "BenchDatabase.h"

#include "base/GroupingModel.h"
#include "base/ui/DataGrid.h"
#include "storage/ui/GridBinding.h"
#include "storage/DataModule.h"
#include "storage/RecordSetModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

#include <map>
#include <string>

namespace {

const QStringList kFields = {"TIPO",     "LCK_TIPO",   "EFETIVADO",      "LCK_FORNECEDOR",
                             "DATA",     "VALOR_PAGO", "VALOR_RECEBIDO", "VALOR_INTEGRALIZADO",
                             "HISTORICO"};
enum { cLckTipo = 1, cFornecedor = 3, cData = 4, cPago = 5, cRecebido = 6, cLiquidado = 7 };

DataModule* dm = nullptr;

void sumEverywhere(GroupingModel& m)
{
    m.setSummaries(GroupingModel::Placement::GroupRow, {cRecebido, cLiquidado, cPago});
    m.setSummaries(GroupingModel::Placement::GroupFooter, {cPago, cRecebido, cLiquidado});
    m.setSummaries(GroupingModel::Placement::Footer, {cPago, cRecebido, cLiquidado});
}

void BM_RecordSetOpen(benchmark::State& state)
{
    RecordSet& rs = dm->IbLancamentos;
    rs.close();
    for (auto _ : state) {
        rs.open();
        state.PauseTiming();
        benchmark::DoNotOptimize(rs.recordCount());
        rs.close();
        state.ResumeTiming();
    }
    rs.open();
    state.counters["rows"] = double(rs.recordCount());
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
        grid.setGroupColumn(QStringLiteral("LCK_TIPO"));
        grid.setSummaries(GroupingModel::Placement::GroupRow,
                          {"VALOR_RECEBIDO", "VALOR_INTEGRALIZADO", "VALOR_PAGO"});
        grid.setSummaries(GroupingModel::Placement::GroupFooter,
                          {"VALOR_PAGO", "VALOR_RECEBIDO", "VALOR_INTEGRALIZADO"});
        grid.setGroupFootersVisible(true);
        grid.resize(1100, 600);
        grid.show();
        QApplication::processEvents();
    }
    DataGrid grid;
};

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

BENCHMARK(BM_RecordSetOpen)->Unit(benchmark::kMillisecond)->MinTime(2);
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

// Remembers the time per iteration of each benchmark while showing them as usual.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    const QString path = BenchDatabase::pristine();
    DataModule module;
    dm = &module;
    module.openDatabase(path);
    module.IbLancamentos.setSql(QStringLiteral("select * from TITULOS order by DATA"));
    for (RecordSet* lookup : {&module.ibFornecedor, &module.ibTipos, &module.ibBancoLCK})
        lookup->open();

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto timeOf = [&](const std::string& prefix) {
        for (const auto& [name, time] : reporter.times)
            if (name.rfind(prefix, 0) == 0)
                return time;
        return 0.0;
    };
    bool met = true;
    const double open = timeOf("BM_RecordSetOpen");
    const double group = timeOf("BM_GroupAndSum/coluna:1/");
    if (open > 0 && group > 0) {
        const double ratio = group / open;
        std::printf("\ngroups and sums by type / record set open: %.3f (target <= 2)\n", ratio);
        met = ratio <= 2;
    }
    std::printf("targets %s\n", met ? "met" : "MISSED");
    module.closeDatabase();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
