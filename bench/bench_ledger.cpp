// The monthly ledger over 100,000 entries: a month step (ledger reload and balance summary)
// against the bare execution and fetch of the same two statements; the post of one entry
// (rules, commit, balance); a bulk settlement of 1,000 open entries; and the reload of every
// entry with "Mostrar Tudo" against the bare fetch of the same statement.
#include "BenchDatabase.h"
#include "BenchProgram.h"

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
