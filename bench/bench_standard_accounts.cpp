// Standard entries and accounts over 100,000 entries:
// - replicating 1,000 standard entries into a month, against a bare query loop doing the same
//   inserts, counter updates and commits;
// - changing the current account (statement rebuild and reopen), against the bare execution and
//   fetch of the same statement, for a month and for every date ("Mostrar Tudo").
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "accounts/Accounts.h"
#include "standard/StandardEntries.h"
#include "storage/Columns.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// This count is both the number of standard entries filled in and the items credited per iteration
// on both replicate sides.
constexpr int kStandard = 1000;

// These stay null until Session's constructor sets them, so every benchmark calls setUp before
// using them.
DataModule* dm = nullptr;
Ledger* ledger = nullptr;
StandardEntries* standard = nullptr;
Accounts* accounts = nullptr;

// The ledger session with exactly 1,000 standard entries, a third of them with an instalment
// plan, and the account pages' record sets open.
struct Session {
    Session();
    // Members are initialised in declaration order, so base must come first: standardEntries and
    // bankAccounts take its dm and ledger.
    BenchDatabase::LedgerSession& base = BenchSession::get<BenchDatabase::LedgerSession>();
    StandardEntries standardEntries{base.dm, base.ledger};
    Accounts bankAccounts{base.dm, base.ledger};
    BenchDatabase::AlwaysYes yes;
};

Session::Session()
{
    dm = &base.dm;
    ledger = &base.ledger;
    standard = &standardEntries;
    accounts = &bankAccounts;
    BenchDatabase::fillStandardEntries(*dm, kStandard);
    // The record set is closed and reopened after filling so that it reads the rows just inserted.
    dm->ibLancFixo.close();
    dm->ibLancFixo.open();
    // The account pages' record sets are opened here so the account-change benchmarks find them
    // open.
    dm->ibBanco.open();
    dm->ibBancoLCK.open();
    dm->ibBancoLancamento.open();
}

void setUp()
{
    BenchSession::get<Session>();
}

void BM_Replicate1000_Bare(benchmark::State& state)
{
    setUp();
    // Both replicate sides write into the ledger's current month, read once here.
    const SelectedMonth m = ledger->month();
    for (auto _ : state) {
        QSqlQuery read(dm->IBDatabase.connection());
        read.setForwardOnly(true);
        read.exec(QStringLiteral("select * from TITULOS_FIXOS"));
        struct S {
            int code, day, instalments, current, account;
            QString type, history;
            double amount;
        };
        std::vector<S> list;
        // The type is trimmed because it is compared with "R" when the amounts are bound below.
        while (read.next())
            list.push_back({read.value(TitulosFixos::CODIGO).toInt(),
                            read.value(TitulosFixos::DATA).toDate().day(),
                            read.value(TitulosFixos::PARCELAS).toInt(),
                            read.value(TitulosFixos::PARCELA_ATUAL).toInt(),
                            read.value(TitulosFixos::BANCO).toInt(),
                            read.value(TitulosFixos::TIPO).toString().trimmed(),
                            read.value(TitulosFixos::HISTORICO).toString(),
                            read.value(TitulosFixos::VALOR_PAGO).toDouble()});
        // Finishing the read releases it before the inserts run on the same connection.
        read.finish();
        Transaction& tr = dm->IBTransaction1;
        tr.ensureStarted();
        for (const S& s : list) {
            QSqlQuery gen(dm->IBDatabase.connection());
            gen.exec(QStringLiteral("SELECT GEN_ID(GEN_TITULOS_ID, 1) FROM RDB$DATABASE"));
            gen.next();
            const int code = gen.value(0).toInt();
            QString instalment;
            // Only entries with an unfinished plan advance. With 12 instalments and current 4,
            // PARCELA_ATUAL becomes 5 and the history gets " Parc.: 5 de 12". The list is reread
            // every iteration, so the next one advances 5 to 6.
            if (s.instalments > 0 && s.current < s.instalments) {
                QSqlQuery up(dm->IBDatabase.connection());
                up.prepare(
                    QStringLiteral("update TITULOS_FIXOS set PARCELA_ATUAL = ? where CODIGO = ?"));
                up.addBindValue(s.current + 1);
                up.addBindValue(s.code);
                up.exec();
                // A commit follows the counter update and another follows each insert, matching
                // the commits the program side performs per entry.
                tr.commitRetaining();
                instalment =
                    QStringLiteral(" Parc.: %1 de %2").arg(s.current + 1).arg(s.instalments);
            }
            QSqlQuery ins(dm->IBDatabase.connection());
            ins.prepare(QStringLiteral(
                "insert into TITULOS (BANCO, CODIGO, DATA, EFETIVADO, FORNECEDOR, HISTORICO, "
                "PAGO_PARCIAL, TIPO, VALOR_INTEGRALIZADO, VALOR_PAGO, VALOR_RECEBIDO) values "
                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            ins.addBindValue(s.account);
            ins.addBindValue(code);
            // The day is clamped to the month's last: day 31 in a 30-day month gives the 30th.
            ins.addBindValue(QDate(m.year(), m.month(), std::min(s.day, m.last().day())));
            ins.addBindValue(QStringLiteral("N"));
            ins.addBindValue(9999);
            ins.addBindValue(s.history + QStringLiteral(" Ref ") + m.monthText() + "/" +
                             m.yearText() + instalment);
            // PAGO_PARCIAL and VALOR_INTEGRALIZADO are bound as typed nulls.
            ins.addBindValue(QVariant(QMetaType::fromType<double>()));
            ins.addBindValue(s.type);
            ins.addBindValue(QVariant(QMetaType::fromType<double>()));
            // For type "R" the amount goes to VALOR_RECEBIDO and VALOR_PAGO is null; for any other
            // type it is the reverse.
            ins.addBindValue(s.type == "R" ? QVariant(QMetaType::fromType<double>())
                                           : QVariant(s.amount));
            ins.addBindValue(s.type == "R" ? QVariant(s.amount)
                                           : QVariant(QMetaType::fromType<double>()));
            ins.exec();
            tr.commitRetaining();
        }
    }
    // Items are credited at kStandard per iteration whatever the table held, the same as on the
    // program side.
    state.SetItemsProcessed(state.iterations() * kStandard);
}
BENCHMARK(BM_Replicate1000_Bare)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Replicate1000_Program(benchmark::State& state)
{
    setUp();
    int produced = 0;
    // produced keeps the last iteration's count, reported beside the fixed kStandard.
    for (auto _ : state)
        produced = standard->replicateInto(ledger->month());
    state.counters["produced"] = produced;
    state.SetItemsProcessed(state.iterations() * kStandard);
}
BENCHMARK(BM_Replicate1000_Program)->Unit(benchmark::kMillisecond)->Iterations(2);

qint64 fetchStatement(int account)
{
    // The named account parameter becomes a positional placeholder so fetchAll can bind the
    // account code by position.
    QString sql = Accounts::statementSql(ledger->condition()).join('\n');
    sql.replace(QStringLiteral(":\"CD_BANCO\""), QStringLiteral("?"));
    return BenchDatabase::fetchAll(dm->IBDatabase, sql, {account});
}

void showEverything(bool on)
{
    // Argument 1 turns on every date ("Mostrar Tudo") and 0 keeps the month. The ledger reloads so
    // the statement built from its condition reflects the choice.
    ledger->filter().showAll = on;
    ledger->reload();
}

void BM_AccountChange_Bare(benchmark::State& state)
{
    setUp();
    showEverything(state.range(0) == 1);
    // One iteration visits every account once.
    QList<int> codes;
    RecordSet& lck = dm->ibBancoLCK;
    for (int i = 0; i < lck.recordCount(); ++i)
        codes << lck.valueAt(i, lck[Banco::CD_BANCO]).toInt();
    qint64 rows = 0;
    for (auto _ : state) {
        // rows is reset each pass so the counter reports one visit of every account.
        rows = 0;
        for (int account : codes)
            rows += fetchStatement(account);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AccountChange_Bare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AccountChange_Program(benchmark::State& state)
{
    setUp();
    showEverything(state.range(0) == 1);
    // One iteration visits every account once, as the bare side does.
    RecordSet& account = dm->ibBanco;
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        // The loop moves through every record: with three accounts it counts at recNo 0, then
        // moves to 1 and 2 and stops. Each move is the account change the header times.
        account.first();
        rows += dm->ibBancoLancamento.recordCount();
        while (account.recNo() + 1 < account.recordCount()) {
            account.next();
            rows += dm->ibBancoLancamento.recordCount();
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AccountChange_Program)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
