// The ledger page as the user has it, over 100,000 entries: a month step (ledger reload, balance
// summary, grid regrouped with its sums, groups expanded, columns fitted) and the reload of every
// entry with "Mostrar Tudo", each against the bare execution and fetch of the same statements.
#include "BenchDatabase.h"
#include "BenchProgram.h"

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
        window.ledger().selecionarMes(SelectedMonth(month.month(), month.year()));
        window.ledger().btnAplicarClick();
        QApplication::processEvents();
    }
    BenchDatabase::ScratchProgram folder;
    TfrmPrincipalTesourim window;
};

TfrmPrincipalTesourim* window = nullptr;

void setUp()
{
    window = &BenchSession::get<Session>().window;
}

void BM_PageMonthStep_Bare(benchmark::State& state)
{
    setUp();
    const SelectedMonth m = window->ledger().mes();
    const QString ledgerSql = ledgerStatement(ledgerCondition(m.first(), m.last(), {})).join('\n');
    const QSqlDatabase db = window->dados().IBDatabase.connection();
    QVariantList binds;
    const QString saldo = BenchDatabase::positionalBalance(window->dados().ibsaldo.selectText(),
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
        forward ? window->ledger().btnMaisMesClick() : window->ledger().btnMenosMesClick();
        forward = !forward;
        QApplication::processEvents();
    }
    state.counters["rows"] = window->dados().IbLancamentos.recordCount();
}
BENCHMARK(BM_PageMonthStep_Program)->Unit(benchmark::kMillisecond);

void BM_PageShowEverything_Bare(benchmark::State& state)
{
    setUp();
    const QString sql = ledgerStatement(QString()).join('\n');
    qint64 rows = 0;
    for (auto _ : state)
        rows = BenchDatabase::fetchAll(window->dados().IBDatabase.connection(), sql);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PageShowEverything_Bare)->Unit(benchmark::kMillisecond);

void BM_PageShowEverything_Program(benchmark::State& state)
{
    setUp();
    window->ledger().filtro().mostrarTudo = true;
    for (auto _ : state) {
        window->ledger().btnAplicarClick();
        QApplication::processEvents();
    }
    state.counters["rows"] = window->dados().IbLancamentos.recordCount();
    window->ledger().filtro().mostrarTudo = false;
    window->ledger().btnAplicarClick();
}
BENCHMARK(BM_PageShowEverything_Program)->Unit(benchmark::kMillisecond);

}  // namespace
