// The monthly ledger over 100,000 entries: a month step (ledger reload and balance summary)
// against the bare execution and fetch of the same two statements; the post of one entry
// (rules, commit, balance); a bulk settlement of 1,000 open entries; and the reload of every
// entry with "Mostrar Tudo" against the bare fetch of the same statement.
#include "BenchDatabase.h"

#include "ledger/Ledger.h"
#include "base/ProgramFolder.h"
#include "base/Prompter.h"
#include "storage/DataModule.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* folder = nullptr;
DataModule* dm = nullptr;
Ledger* ledger = nullptr;

void setUp()
{
    if (dm)
        return;
    folder = new QTemporaryDir;
    BenchDatabase::scratchCopy(folder->path());
    ProgramFolder::overrideExecutablePath(folder->path() + QStringLiteral("/tesourim"));
    dm = new DataModule;
    dm->openDatabase(QString());
    ledger = new Ledger(*dm);
    dm->ibFornecedor.open();
    dm->ibLancFixo.open();
    const QDate month = BenchDatabase::today().addMonths(-1);
    ledger->selectMonth(SelectedMonth(month.month(), month.year()));
    ledger->reload();
    ledger->recomputeBalance();
}

void BM_MonthStep_Bare(benchmark::State& state)
{
    setUp();
    const SelectedMonth m = ledger->month();
    const QString ledgerSql = ledgerStatement(ledgerCondition(m.first(), m.last(), {})).join('\n');
    // The balance statement with its ten date parameters bound positionally.
    QVariantList binds;
    const QString saldo =
        BenchDatabase::positionalBalance(dm->ibsaldo.selectText(), m.first(), m.last(), &binds);
    qint64 rows = 0;
    for (auto _ : state)
        rows = BenchDatabase::fetchAll(dm->IBDatabase.connection(), ledgerSql) +
               BenchDatabase::fetchAll(dm->IBDatabase.connection(), saldo, binds);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MonthStep_Bare)->Unit(benchmark::kMillisecond);

void BM_MonthStep_Ledger(benchmark::State& state)
{
    setUp();
    bool forward = true;
    for (auto _ : state) {
        forward ? ledger->stepMonth(1) : ledger->stepMonth(-1);
        forward = !forward;
    }
    state.counters["rows"] = dm->IbLancamentos.recordCount();
}
BENCHMARK(BM_MonthStep_Ledger)->Unit(benchmark::kMillisecond);

void BM_PostOneEntry(benchmark::State& state)
{
    setUp();
    RecordSet& rs = dm->IbLancamentos;
    for (auto _ : state) {
        rs.append();
        rs["FORNECEDOR"].setValue(9999);
        rs["DATA"].setValue(ledger->month().first().addDays(3));
        rs["VALOR_PAGO"].setValue(12.5);
        rs["HISTORICO"].setValue(QStringLiteral("lançamento de medida"));
        rs.post();
    }
}
BENCHMARK(BM_PostOneEntry)->Unit(benchmark::kMillisecond);

void BM_BulkSettlement1000(benchmark::State& state)
{
    setUp();
    RecordSet& rs = dm->IbLancamentos;
    struct Yes : Prompter {
        void notice(const QString&) override {}
        bool message(const QString&, int) override { return true; }
        void error(const QString&) override {}
    } yes;
    Prompter::install(&yes);
    for (auto _ : state) {
        state.PauseTiming();
        {
            QSqlQuery q(dm->IBDatabase.connection());
            q.exec(
                QStringLiteral("update TITULOS set EFETIVADO='N', VALOR_INTEGRALIZADO=null "
                               "where CODIGO <= 1000"));
            dm->IBTransaction1.commitRetaining();
        }
        rs.close();
        rs.sql() =
            QStringList{QStringLiteral("select * from TITULOS where CODIGO <= 1000 "
                                       "order by data")};
        rs.open();
        state.ResumeTiming();
        ledger->settleAll();
    }
    // Time per settled entry: the reported time divided by 1,000.
    state.SetItemsProcessed(state.iterations() * 1000);
    Prompter::install(nullptr);
    ledger->reload();
}
BENCHMARK(BM_BulkSettlement1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShowEverything_Bare(benchmark::State& state)
{
    setUp();
    const QString sql = ledgerStatement(QString()).join('\n');
    qint64 rows = 0;
    for (auto _ : state)
        rows = BenchDatabase::fetchAll(dm->IBDatabase.connection(), sql);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ShowEverything_Bare)->Unit(benchmark::kMillisecond);

void BM_ShowEverything_Ledger(benchmark::State& state)
{
    setUp();
    ledger->filter().showAll = true;
    for (auto _ : state)
        ledger->reload();
    state.counters["rows"] = dm->IbLancamentos.recordCount();
    ledger->filter().showAll = false;
    ledger->reload();
}
BENCHMARK(BM_ShowEverything_Ledger)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Database::prepareEngineEnvironment();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete ledger;
    delete dm;
    delete folder;
    return 0;
}
