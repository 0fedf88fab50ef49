// The program's everyday actions over a network, each beside the bare statements of the same
// work in the same run, with the round trips each side made: start, a month step, posting an
// entry, "Mostrar Tudo" at 100,000 entries, "Marcar tudo Liquidado" of a month of about 1,200
// open entries, "Novo Mês" of 50 standard entries. bench/net_bench.sh runs it against a private
// server behind a relay that delays and counts round trips (TESOURIM_BENCH_SERVER names the
// database as "host/port:path", TESOURIM_RELAY_STATS the relay's counts); without a server it runs
// on a copy of the 100,000-entry database as the embedded file (TESOURIM_BENCH_DATA).
//
// The state an action changes is set back between the timed runs, out of the time.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "accounts/Accounts.h"
#include "ledger/LedgerStatement.h"
#include "shell/StartupSequence.h"
#include "standard/StandardEntries.h"
#include "storage/BlockStatement.h"
#include "storage/Columns.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The month of the generated data with the most open entries (1,157 of 1,418).
const SelectedMonth kSettleMonth(12, 2026);
const SelectedMonth kNewMonth(1, 2027);
constexpr int kStandardEntries = 50;

long long roundTrips()
{
    const QString stats = qEnvironmentVariable("TESOURIM_RELAY_STATS");
    if (stats.isEmpty())
        return 0;
    QFile f(stats);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0).toLongLong();
}

QString databaseName()
{
    return qEnvironmentVariable("TESOURIM_BENCH_SERVER");
}

struct NetSession {
    NetSession()
    {
        if (databaseName().isEmpty())
            folder = std::make_unique<BenchDatabase::ScratchProgram>(
                BenchDatabase::generated(BenchDatabase::kEntries));
        dm.openDatabase(databaseName());
        dm.runBootstrap();
        BenchDatabase::fillStandardEntries(dm, kStandardEntries);
        StartupSequence(dm, ledger).openRecordSets(kSettleMonth);
        // What the month's open entries hold, to be set back after each settlement.
        QSqlQuery q(dm.IBDatabase.connection());
        q.exec(
            QStringLiteral("select CODIGO, EFETIVADO, VALOR_INTEGRALIZADO from TITULOS where "
                           "DATA between '2026-12-01' and '2026-12-31' and EFETIVADO <> 'S'"));
        while (q.next())
            openRows.push_back({{QStringLiteral("OLD_CODIGO"), q.value(0)},
                                {QStringLiteral("EFETIVADO"), q.value(1)},
                                {QStringLiteral("VALOR_INTEGRALIZADO"), q.value(2)}});
        dm.IBTransaction1.commitRetaining();
    }
    ~NetSession() { dm.closeDatabase(); }

    void exec(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q(dm.IBDatabase.connection());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    }

    void reopenMonth()
    {
        dm.IBTransaction1.commitRetaining();
        ledger.reload();
    }

    // The month's open entries open again, as generated.
    void reopenEntries()
    {
        BlockStatement(dm.IBDatabase, Titulos::TABLE,
                       QStringLiteral("update TITULOS set EFETIVADO = :EFETIVADO, "
                                      "VALOR_INTEGRALIZADO = :VALOR_INTEGRALIZADO where CODIGO = "
                                      ":OLD_CODIGO"))
            .run(openRows);
        dm.IBTransaction1.commitRetaining();
    }

    // No entry of the new month, every counter back at its start.
    void undoNewMonth()
    {
        exec(
            QStringLiteral("delete from TITULOS where DATA between '2027-01-01' and '2027-01-31'"));
        exec(QStringLiteral(
            "update TITULOS_FIXOS set PARCELA_ATUAL = 0 where PARCELAS is not null"));
        dm.IBTransaction1.commitRetaining();
        dm.ibLancFixo.reopen();
    }

    std::unique_ptr<BenchDatabase::ScratchProgram> folder;
    DataModule dm;
    Ledger ledger{dm};
    StandardEntries standard{dm, ledger};
    std::vector<QVariantMap> openRows;
};

NetSession& session()
{
    return BenchSession::get<NetSession>();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The program's side and the bare side in turns, each after `reset` (not timed); the counters
// give both medians, their ratio and the round trips of each side's last run.
void sideBySide(benchmark::State& state, const std::function<void()>& reset,
                const std::function<void()>& program, const std::function<void()>& bare)
{
    std::vector<double> p, b;
    long long pTrips = 0, bTrips = 0;
    auto timed = [](const std::function<void()>& work, long long& trips) {
        const long long before = roundTrips();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        trips = roundTrips() - before;
        return ms;
    };
    for (auto _ : state) {
        if (reset)
            reset();
        p.push_back(timed(program, pTrips));
        if (reset)
            reset();
        b.push_back(timed(bare, bTrips));
        state.SetIterationTime(p.back() / 1000);
    }
    state.counters["program_ms"] = median(p);
    state.counters["bare_ms"] = median(b);
    state.counters["ratio"] = median(b) > 0 ? median(p) / median(b) : 0;
    state.counters["program_trips"] = double(pTrips);
    state.counters["bare_trips"] = double(bTrips);
}

// Start: the connection, the schema step and every record set the pages show, on the month, with
// the standard entries and the accounts hooked on their record sets as the program's core holds
// them (the account page's statement is then the month's entries of the first account, read when
// the account list opens); bare: the connection and the same selects.
void BM_Start(benchmark::State& state)
{
    NetSession& s = session();
    const QString name = s.dm.IBDatabase.databaseName();
    sideBySide(
        state, nullptr,
        [&] {
            DataModule dm(QStringLiteral("benchStart"));
            Ledger ledger(dm);
            StandardEntries standard(dm, ledger);
            Accounts accounts(dm, ledger);
            dm.openDatabase(databaseName());
            dm.runBootstrap();
            StartupSequence(dm, ledger).openRecordSets(kSettleMonth);
            dm.closeDatabase();
        },
        [&] {
            Database db(QStringLiteral("benchStartBare"));
            db.open(name);
            const QString condition =
                ledgerCondition(kSettleMonth.first(), kSettleMonth.last(), {});
            const QString month = ledgerStatement(condition).join(QLatin1Char('\n'));
            for (const QString& sql : {QStringLiteral("select * from FORNECEDOR"),
                                       QStringLiteral("select * from TITULOS_FIXOS"), month,
                                       QStringLiteral("select * from BANCO")})
                BenchDatabase::fetchAll(db.connection(), sql);
            // The first account's entries of the month (the accounts are listed by code).
            BenchDatabase::fetchAll(
                db.connection(),
                Accounts::statementSql(condition)
                    .join(QLatin1Char('\n'))
                    .replace(QStringLiteral(":\"CD_BANCO\""), QStringLiteral("?")),
                {1});
            db.close();
        });
}
BENCHMARK(BM_Start)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A month step forward and back: the ledger's statement and the balance; bare: the same two
// statements read.
void BM_MonthStep(benchmark::State& state)
{
    NetSession& s = session();
    s.reopenMonth();
    long long step = 0;
    sideBySide(
        state, nullptr, [&] { s.ledger.stepMonth(step++ % 2 ? -1 : 1); },
        [&] {
            const SelectedMonth m = s.ledger.month();
            BenchDatabase::fetchAll(
                s.dm.IBDatabase.connection(),
                ledgerStatement(ledgerCondition(m.first(), m.last(), {})).join(QLatin1Char('\n')));
            s.dm.ibsaldo.close();
            s.dm.ibsaldo.setParam(QStringLiteral("data1"), m.first());
            s.dm.ibsaldo.setParam(QStringLiteral("data2"), m.last());
            s.dm.ibsaldo.open();
        });
    s.ledger.selectMonth(kSettleMonth);
    s.reopenMonth();
}
BENCHMARK(BM_MonthStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Posting one entry through the ledger (rules, insert, commit, balance); bare: the insert with
// a key drawn in it, committed.
void BM_PostAnEntry(benchmark::State& state)
{
    NetSession& s = session();
    EntryValues e;
    e.type = QStringLiteral("P");
    e.payAmount = 120.0;
    e.history = QStringLiteral("Conta de luz");
    e.date = QDate(2026, 12, 10);
    e.counterparty = 9999;
    e.account = 1;
    e.settled = QStringLiteral("N");
    sideBySide(
        state, nullptr, [&] { s.ledger.book(e); },
        [&] {
            s.exec(
                QStringLiteral("insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                               "VALOR_PAGO, HISTORICO, EFETIVADO, BANCO) values "
                               "(gen_id(GEN_TITULOS_ID, 1), 9999, 'P', '2026-12-10', 120, "
                               "'Conta de luz', 'N', 1)"));
            s.dm.IBTransaction1.commitRetaining();
        });
    s.exec(QStringLiteral("delete from TITULOS where HISTORICO = 'Conta de luz'"));
    s.reopenMonth();
}
BENCHMARK(BM_PostAnEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// "Mostrar Tudo": every entry loaded; bare: the same statement read to its end.
void BM_ShowAll(benchmark::State& state)
{
    NetSession& s = session();
    s.ledger.filter().showAll = true;
    const QString all = ledgerStatement(ledgerCondition(kSettleMonth.first(), kSettleMonth.last(),
                                                        s.ledger.filter()))
                            .join(QLatin1Char('\n'));
    sideBySide(
        state, nullptr, [&] { s.ledger.reload(); },
        [&] { BenchDatabase::fetchAll(s.dm.IBDatabase.connection(), all); });
    state.counters["rows"] = s.dm.IbLancamentos.recordCount();
    s.ledger.filter().showAll = false;
    s.reopenMonth();
}
BENCHMARK(BM_ShowAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// "Marcar tudo Liquidado" of the month's open entries (the rules, the check against the stored
// rows, the journal, one commit); bare: one set-based update doing the same settlement,
// committed.
void BM_SettleAllOfAMonth(benchmark::State& state)
{
    NetSession& s = session();
    BenchDatabase::AlwaysYes yes;
    sideBySide(
        state,
        [&] {
            s.reopenEntries();
            s.reopenMonth();
        },
        [&] { s.ledger.settleAll(); },
        [&] {
            s.exec(QStringLiteral(
                "update TITULOS set EFETIVADO = 'S', VALOR_INTEGRALIZADO = "
                "coalesce(VALOR_PAGO, VALOR_RECEBIDO, VALOR_INTEGRALIZADO) where DATA between "
                "'2026-12-01' and '2026-12-31' and EFETIVADO <> 'S'"));
            s.dm.IBTransaction1.commitRetaining();
        });
    state.counters["entries"] = double(s.openRows.size());
    s.reopenEntries();
    s.reopenMonth();
}
BENCHMARK(BM_SettleAllOfAMonth)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// "Novo Mês" of 50 standard entries, a third with an instalment plan (the rules, the link to
// the standard entry, the counter, the journal); bare: the same entries and counter steps as one
// set-based insert and one update, committed.
void BM_NewMonthOf50(benchmark::State& state)
{
    NetSession& s = session();
    BenchDatabase::AlwaysYes yes;
    sideBySide(
        state, [&] { s.undoNewMonth(); }, [&] { s.standard.replicateInto(kNewMonth); },
        [&] {
            s.exec(QStringLiteral(
                "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, "
                "VALOR_RECEBIDO, HISTORICO, EFETIVADO, BANCO, ORIGEM_FIXO, ORIGEM_MES) select "
                "gen_id(GEN_TITULOS_ID, 1), FORNECEDOR, TIPO, dateadd(month, 36, DATA), "
                "iif(TIPO = 'R', null, VALOR_PAGO), iif(TIPO = 'R', VALOR_PAGO, null), "
                "HISTORICO || ' Ref 1/2027' || iif(PARCELAS is null, '', ' Parc.: ' || "
                "(PARCELA_ATUAL + 1) || ' de ' || PARCELAS), 'N', coalesce(BANCO, 1), CODIGO, "
                "202701 from TITULOS_FIXOS"));
            s.exec(
                QStringLiteral("update TITULOS_FIXOS set PARCELA_ATUAL = PARCELA_ATUAL + 1 "
                               "where PARCELAS is not null and PARCELA_ATUAL < PARCELAS"));
            s.dm.IBTransaction1.commitRetaining();
        });
    s.undoNewMonth();
    s.reopenMonth();
}
BENCHMARK(BM_NewMonthOf50)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
