// The undo journal over 100,000 entries: "Novo Mês" of 1,000 standard entries and "Marcar tudo
// Liquidado" of 10,000 entries with their journal, the undo of each, and beside them the bare
// statements of the same work: the action's own writes, and its undo as plain deletes or updates
// in one transaction. The journal's own statements (row images read before and after, lines
// written) are timed alone over the same rows, as the cost the journal adds to each action.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "standard/StandardEntries.h"
#include "storage/Columns.h"
#include "storage/UndoRecording.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int kStandard = 1000;
constexpr int kSettled = 10000;

void exec(DataModule& dm, const QString& sql)
{
    QSqlQuery q(dm.IBDatabase.connection());
    if (!q.exec(sql))
        std::fprintf(stderr, "%s\n", qPrintable(sql));
}

// The ledger with 1,000 standard entries, a third of them with an instalment plan.
struct Session {
    Session()
    {
        DataModule& dm = base.dm;
        BenchDatabase::fillStandardEntries(dm, kStandard);
        dm.ibLancFixo.close();
        dm.ibLancFixo.open();
    }
    // A scratch copy of the generated database of 100,000 entries (h100k.gdb of the folder named
    // by TESOURIM_BENCH_DATA, or made by the generator).
    BenchDatabase::LedgerSession base{BenchDatabase::generated(100000)};
    StandardEntries standard{base.dm, base.ledger};
    BenchDatabase::AlwaysYes yes;
    int monthsAhead = 0;
};

Session& session()
{
    return BenchSession::get<Session>();
}

// A month not produced yet.
SelectedMonth nextMonth()
{
    Session& s = session();
    const QDate d = QDate(2030, 1, 1).addMonths(s.monthsAhead++);
    return SelectedMonth(d.month(), d.year());
}

// 10,000 entries open again and loaded, as "Mostrar Tudo" over them would show them.
void openTenThousand()
{
    DataModule& dm = session().base.dm;
    exec(dm, QStringLiteral("update TITULOS set EFETIVADO = 'N', VALOR_INTEGRALIZADO = null "
                            "where CODIGO <= %1")
                 .arg(kSettled));
    dm.IBTransaction1.commitRetaining();
    RecordSet& rs = dm.IbLancamentos;
    rs.close();
    rs.sql() = QStringList{
        QStringLiteral("select * from TITULOS where CODIGO <= %1 order by data").arg(kSettled)};
    rs.open();
}

void BM_NewMonth1000_Program(benchmark::State& state)
{
    Session& s = session();
    int produced = 0;
    for (auto _ : state)
        produced = s.standard.replicateInto(nextMonth());
    state.counters["produced"] = produced;
}
BENCHMARK(BM_NewMonth1000_Program)->Unit(benchmark::kMillisecond)->Iterations(2);

// The journal's statements for a "Novo Mês": each counter step read before and after, each new
// entry read after, the lines written; one commit.
void BM_NewMonth1000_JournalAlone(benchmark::State& state)
{
    Session& s = session();
    DataModule& dm = s.base.dm;
    s.standard.replicateInto(nextMonth());
    QVariantList entries;
    QSqlQuery q(dm.IBDatabase.connection());
    q.exec(
        QStringLiteral("select first %1 CODIGO from TITULOS order by CODIGO desc").arg(kStandard));
    while (q.next())
        entries << q.value(0);
    q.finish();
    for (auto _ : state) {
        UndoRecording r(dm.IBDatabase, QStringLiteral("medida"), true);
        for (int i = 1; i <= kStandard; ++i) {
            if (i % 3 == 0) {
                r.before(TitulosFixos::TABLE, TitulosFixos::CODIGO, i);
                r.after(TitulosFixos::TABLE, TitulosFixos::CODIGO, i);
            }
            r.after(Titulos::TABLE, Titulos::CODIGO, entries.at(i - 1));
        }
        dm.IBTransaction1.commitRetaining();
    }
}
BENCHMARK(BM_NewMonth1000_JournalAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UndoNewMonth1000_Program(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        s.standard.replicateInto(nextMonth());
        state.ResumeTiming();
        if (s.base.dm.undoJournal.undoNewest() != UndoJournal::Outcome::Undone)
            state.SkipWithError("not undone");
    }
}
BENCHMARK(BM_UndoNewMonth1000_Program)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same undo as bare statements: each new entry deleted by its key, each counter step set
// back, one commit.
void BM_UndoNewMonth1000_Bare(benchmark::State& state)
{
    Session& s = session();
    DataModule& dm = s.base.dm;
    for (auto _ : state) {
        state.PauseTiming();
        const SelectedMonth m = nextMonth();
        s.standard.replicateInto(m);
        QVariantList entries;
        {
            QSqlQuery q(dm.IBDatabase.connection());
            q.exec(QStringLiteral("select CODIGO from TITULOS where ORIGEM_MES = %1")
                       .arg(m.year() * 100 + m.month()));
            while (q.next())
                entries << q.value(0);
        }
        dm.IBTransaction1.commitRetaining();
        state.ResumeTiming();
        QSqlQuery del(dm.IBDatabase.connection());
        del.prepare(QStringLiteral("delete from TITULOS where CODIGO = ?"));
        for (const QVariant& e : entries) {
            del.addBindValue(e);
            del.exec();
        }
        QSqlQuery back(dm.IBDatabase.connection());
        back.prepare(
            QStringLiteral("update TITULOS_FIXOS set PARCELA_ATUAL = PARCELA_ATUAL - 1 where "
                           "CODIGO = ?"));
        for (int i = 3; i <= kStandard; i += 3) {
            back.addBindValue(i);
            back.exec();
        }
        dm.IBTransaction1.commitRetaining();
        state.counters["entries"] = double(entries.size());
    }
}
BENCHMARK(BM_UndoNewMonth1000_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettleAll10000_Program(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        openTenThousand();
        state.ResumeTiming();
        s.base.ledger.settleAll();
    }
    state.SetItemsProcessed(state.iterations() * kSettled);
}
BENCHMARK(BM_SettleAll10000_Program)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same settlement as bare statements: each entry updated and committed on its own.
void BM_SettleAll10000_Bare(benchmark::State& state)
{
    DataModule& dm = session().base.dm;
    for (auto _ : state) {
        state.PauseTiming();
        openTenThousand();
        state.ResumeTiming();
        QSqlQuery up(dm.IBDatabase.connection());
        for (int code = 1; code <= kSettled; ++code) {
            up.prepare(
                QStringLiteral("update TITULOS set EFETIVADO = 'S', VALOR_INTEGRALIZADO = "
                               "coalesce(VALOR_PAGO, VALOR_RECEBIDO) where CODIGO = ?"));
            up.addBindValue(code);
            up.exec();
            dm.IBTransaction1.commitRetaining();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSettled);
}
BENCHMARK(BM_SettleAll10000_Bare)->Unit(benchmark::kMillisecond)->Iterations(1);

// The journal's statements for that settlement: the rows read before at once, each read after
// and its line written; one commit.
void BM_SettleAll10000_JournalAlone(benchmark::State& state)
{
    DataModule& dm = session().base.dm;
    QVariantList keys;
    for (int code = 1; code <= kSettled; ++code)
        keys << code;
    for (auto _ : state) {
        UndoRecording r(dm.IBDatabase, QStringLiteral("medida"), true);
        r.before(Titulos::TABLE, Titulos::CODIGO, keys);
        for (const QVariant& k : keys)
            r.after(Titulos::TABLE, Titulos::CODIGO, k);
        dm.IBTransaction1.commitRetaining();
    }
}
BENCHMARK(BM_SettleAll10000_JournalAlone)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UndoSettleAll10000_Program(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        openTenThousand();
        s.base.ledger.settleAll();
        state.ResumeTiming();
        if (s.base.dm.undoJournal.undoNewest() != UndoJournal::Outcome::Undone)
            state.SkipWithError("not undone");
    }
}
BENCHMARK(BM_UndoSettleAll10000_Program)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same undo as bare statements: the flag and the settled amount of each entry set back from
// values read beforehand, one commit.
void BM_UndoSettleAll10000_Bare(benchmark::State& state)
{
    Session& s = session();
    DataModule& dm = s.base.dm;
    for (auto _ : state) {
        state.PauseTiming();
        openTenThousand();
        s.base.ledger.settleAll();
        state.ResumeTiming();
        QSqlQuery up(dm.IBDatabase.connection());
        up.prepare(QStringLiteral(
            "update TITULOS set EFETIVADO = ?, VALOR_INTEGRALIZADO = ? where CODIGO = ?"));
        for (int code = 1; code <= kSettled; ++code) {
            up.addBindValue(QStringLiteral("N"));
            up.addBindValue(QVariant(QMetaType::fromType<double>()));
            up.addBindValue(code);
            up.exec();
        }
        dm.IBTransaction1.commitRetaining();
    }
}
BENCHMARK(BM_UndoSettleAll10000_Bare)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
