// The ledger page as the user has it, over 100,000 entries: a month step (ledger reload, balance
// summary, grid regrouped with its sums, groups expanded, columns fitted) and the reload of every
// entry with "Mostrar Tudo", each against the bare execution and fetch of the same statements.
#include "BenchDatabase.h"

#include "ledger/Ledger.h"
#include "base/ProgramFolder.h"
#include "base/Prompter.h"
#include "shell/Core.h"
#include "shell/ui/MainWindow.h"
#include "storage/DataModule.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* folder = nullptr;
Core* core = nullptr;
TfrmPrincipalTesourim* window = nullptr;

void setUp()
{
    if (window)
        return;
    folder = new QTemporaryDir;
    BenchDatabase::scratchCopy(folder->path());
    ProgramFolder::overrideExecutablePath(folder->path() + QStringLiteral("/tesourim"));
    core = new Core;
    window = new TfrmPrincipalTesourim(*core);
    window->FormCreate();
    window->resize(1400, 900);
    window->show();
    const QDate month = BenchDatabase::today().addMonths(-1);
    window->core().ledger.selectMonth(SelectedMonth(month.month(), month.year()));
    window->core().ledger.reload();
    QApplication::processEvents();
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

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Database::prepareEngineEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete window;
    delete core;
    delete folder;
    return 0;
}
