// The monthly ledger over 100,000 entries: a month step (ledger reload and balance summary)
// against the bare execution and fetch of the same two statements; the reload of every entry
// with "Mostrar Tudo" against the bare fetch of the same statement; the post of one entry
// (rules, commit, balance); and a bulk settlement of 1,000 open entries.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "storage/Columns.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

DataModule* dm = nullptr;
Ledger* ledger = nullptr;

void setUp()
{
    auto& session = BenchSession::get<BenchDatabase::LedgerSession>();
    dm = &session.dm;
    ledger = &session.ledger;
}

// Both sides read the same two whole months in turns. The read benchmarks run first, while the
// scratch copy is as generated.
void BM_MonthStep(benchmark::State& state)
{
    setUp();
    SideBySide::run(
        state, __func__,
        [](long long step) { ledger->stepMonth(BenchDatabase::stepDirection(step)); },
        [](long long step) {
            BenchDatabase::bareMonthStep(*dm, BenchDatabase::monthAfterStep(step));
        });
    // Back on the session's month for the benchmarks that follow.
    if (ledger->month().first() != BenchDatabase::monthAfterStep(1).first())
        ledger->stepMonth(1);
    state.counters["rows"] = dm->IbLancamentos.recordCount();
}
BENCHMARK(BM_MonthStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ShowEverything(benchmark::State& state)
{
    setUp();
    const QString sql = ledgerStatement(QString()).join('\n');
    ledger->filter().showAll = true;
    SideBySide::run(
        state, __func__, [](long long) { ledger->reload(); },
        [&sql](long long) { BenchDatabase::fetchAll(dm->IBDatabase, sql); });
    state.counters["rows"] = dm->IbLancamentos.recordCount();
    ledger->filter().showAll = false;
    ledger->reload();
}
BENCHMARK(BM_ShowEverything)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_PostOneEntry(benchmark::State& state)
{
    setUp();
    RecordSet& rs = dm->IbLancamentos;
    for (auto _ : state) {
        rs.append();
        rs[Titulos::FORNECEDOR].setValue(9999);
        rs[Titulos::DATA].setValue(ledger->month().first().addDays(3));
        rs[Titulos::VALOR_PAGO].setValue(12.5);
        rs[Titulos::HISTORICO].setValue(QStringLiteral("lançamento de medida"));
        rs.post();
    }
}
BENCHMARK(BM_PostOneEntry)->Unit(benchmark::kMillisecond);

void BM_BulkSettlement1000(benchmark::State& state)
{
    setUp();
    RecordSet& rs = dm->IbLancamentos;
    BenchDatabase::AlwaysYes yes;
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
    ledger->reload();
}
BENCHMARK(BM_BulkSettlement1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
