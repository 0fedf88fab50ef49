// Posts over a database server, where the modify statement checks that the stored row is still
// as it was read: the post of one entry through the ledger against the bare modify statement
// without the check (with the commit and the balance read both sides make), the checked modify
// statement against the bare one, and "Marcar tudo Liquidado" over 1,000 entries of a month against
// 1,000 bare modify statements (each committed) and the bare read of the month. Needs the test
// server (TESOURIM_TEST_SERVER, TESOURIM_TEST_SERVER_DIR).
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "ledger/SelectedMonth.h"
#include "storage/Columns.h"
#include "storage/DeliveredDatabase.h"
#include "storage/Transaction.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntries = 1000;

// The entries' modify statement, positional, without the check.
const char* const kBareModify =
    "update TITULOS set BANCO = ?, CODIGO = ?, DATA = ?, EFETIVADO = ?, FORNECEDOR = ?, "
    "HISTORICO = ?, PAGO_PARCIAL = ?, TIPO = ?, VALOR_INTEGRALIZADO = ?, VALOR_PAGO = ?, "
    "VALOR_RECEBIDO = ? where CODIGO = ?";

struct ServerSession {
    ServerSession()
    {
        const QString host = qEnvironmentVariable("TESOURIM_TEST_SERVER");
        if (host.isEmpty())
            return;
        const QString folder = qEnvironmentVariable("TESOURIM_TEST_SERVER_DIR",
                                                    QStringLiteral("/tmp/tesourim-server-tests"));
        file = folder + QStringLiteral("/tesourim-bench-%1.fdb")
                            .arg(QUuid::createUuid().toString(QUuid::Id128));
        createDeliveredDatabase(host + QLatin1Char(':') + file);
        dm.openDatabase(host + QLatin1Char(':') + file);
        dm.runBootstrap();
        Transaction& tr = dm.IBTransaction1;
        tr.ensureStarted();
        QSqlQuery q(dm.IBDatabase.connection());
        q.exec(QStringLiteral("insert into FORNECEDOR (CODIGO, NOME) values (1, 'Fornecedor')"));
        q.prepare(QStringLiteral(
            "insert into TITULOS (CODIGO, FORNECEDOR, TIPO, DATA, VALOR_PAGO, HISTORICO, "
            "EFETIVADO, BANCO) values (?, 1, 'P', ?, 10.5, 'Conta', 'N', 1)"));
        for (int i = 1; i <= kEntries; ++i) {
            q.addBindValue(i);
            q.addBindValue(QDate(2024, 3, 1 + i % 28));
            q.exec();
        }
        q.exec(QStringLiteral("set generator GEN_TITULOS_ID to %1").arg(kEntries));
        tr.commitRetaining();
        ledger = std::make_unique<Ledger>(dm);
        dm.ibFornecedor.open();
        ledger->selectMonth(SelectedMonth(3, 2024));
        ledger->reload();
    }
    ~ServerSession()
    {
        ledger.reset();
        dm.closeDatabase();
        if (!file.isEmpty())
            QFile::remove(file);
    }
    bool ready() const { return ledger != nullptr; }

    // The bare modify statement over entry `code` with EFETIVADO `flag`, committed. A statement
    // prepared in one transaction runs in that one only, and every commit starts another: it is
    // prepared for each run, as the program prepares its own.
    void bareModify(QSqlQuery& q, int code, const QString& flag, const QString& history)
    {
        q.prepare(QString::fromLatin1(kBareModify));
        for (const QVariant& v :
             {QVariant(1), QVariant(code), QVariant(QDate(2024, 3, 1 + code % 28)), QVariant(flag),
              QVariant(1), QVariant(history), QVariant(QMetaType::fromType<double>()),
              QVariant(QStringLiteral("P")), QVariant(QMetaType::fromType<double>()),
              QVariant(10.5), QVariant(QMetaType::fromType<double>()), QVariant(code)})
            q.addBindValue(v);
        if (!q.exec())
            ++failures;
        dm.IBTransaction1.commitRetaining();
    }

    QString file;
    int failures = 0;  // bare statements the server refused
    DataModule dm{QStringLiteral("benchServer")};
    std::unique_ptr<Ledger> ledger;
};

ServerSession* session()
{
    ServerSession& s = BenchSession::get<ServerSession>();
    return s.ready() ? &s : nullptr;
}

// The entries' modify statement with the check, as the record set runs it, made positional,
// with its parameters in order: the new values, then the key and the values read (OLD_ names).
struct CheckedModify {
    QString sql;
    QStringList names;
};

CheckedModify checkedModify(const RecordSet& rs)
{
    static const QRegularExpression param(QStringLiteral(":(\\w+)"));
    CheckedModify m;
    m.sql = rs.checkedModifySql();
    for (auto it = param.globalMatch(m.sql); it.hasNext();)
        m.names << it.next().captured(1);
    m.sql.replace(param, QStringLiteral("?"));
    return m;
}

// A value of entry `code` as the session wrote it, with `history`, by parameter name.
QVariant entryValue(const QString& name, int code, const QString& history)
{
    const QString column = name.startsWith(QLatin1String("OLD_")) ? name.mid(4) : name;
    if (column == Titulos::CODIGO)
        return code;
    if (column == Titulos::BANCO || column == Titulos::FORNECEDOR)
        return 1;
    if (column == Titulos::DATA)
        return QDate(2024, 3, 1 + code % 28);
    if (column == Titulos::EFETIVADO)
        return QStringLiteral("N");
    if (column == Titulos::HISTORICO)
        return history;
    if (column == Titulos::TIPO)
        return QStringLiteral("P");
    if (column == Titulos::VALOR_PAGO)
        return 10.5;
    return QVariant(QMetaType::fromType<double>());
}

// The history of entry `code` changed from `from` to `to` through the checked statement
// (prepared for the run, as the program does), committed; the rows it changed, -1 when refused.
int runChecked(ServerSession& s, const CheckedModify& m, int code, const QString& from,
               const QString& to)
{
    QSqlQuery q(s.dm.IBDatabase.connection());
    q.prepare(m.sql);
    for (const QString& name : m.names)
        q.addBindValue(entryValue(name, code, name.startsWith(QLatin1String("OLD_")) ? from : to));
    const int changed = q.exec() ? q.numRowsAffected() : -1;
    s.dm.IBTransaction1.commitRetaining();
    return changed;
}

const QString kHistories[] = {QStringLiteral("Conta a"), QStringLiteral("Conta b")};

// A post of one entry as the user makes it: the program's side edits the history of entry 1 in
// the ledger and posts (the checked modify statement, the commit and the month's balance, as
// the ledger's rules do); the bare side runs the modify statement without the check over entry
// 2, commits, and reads the same balance statement.
void BM_PostOneEntryOverTheServer(benchmark::State& state)
{
    ServerSession* s = session();
    if (!s) {
        state.SkipWithError("no test server (TESOURIM_TEST_SERVER)");
        return;
    }
    RecordSet& rs = s->dm.IbLancamentos;
    rs.locate(Titulos::CODIGO, 1);
    QSqlQuery bare(s->dm.IBDatabase.connection());
    const SelectedMonth m(3, 2024);
    QVariantList balanceBinds;
    const QString balance = BenchDatabase::positionalBalance(s->dm.ibsaldo.selectText(), m.first(),
                                                             m.last(), &balanceBinds);
    long long posted = 0;
    s->failures = 0;
    SideBySide::run(
        state, __func__,
        [&rs, &posted](long long step) {
            rs.edit();
            rs[Titulos::HISTORICO].setValue(kHistories[step % 2]);
            posted += rs.post() ? 1 : 0;  // the rules commit retaining and recompute the balance
        },
        [s, &bare, &balance, &balanceBinds](long long step) {
            s->bareModify(bare, 2, QStringLiteral("N"), kHistories[step % 2]);
            BenchDatabase::fetchAll(s->dm.IBDatabase, balance, balanceBinds);
        });
    if (posted != state.iterations() || s->failures)
        state.SkipWithError("a post or a bare statement was not written");
}
BENCHMARK(BM_PostOneEntryOverTheServer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

// The check itself, statement against statement: the modify statement with the condition that
// every column still holds the value read (the program's side, as the record set builds it)
// against the same statement without it (the bare side), each prepared, run over one entry and
// committed. Every checked run must change its row: one that found the row changed would make
// the program read and write again.
void BM_CheckedModifyOverTheServer(benchmark::State& state)
{
    ServerSession* s = session();
    if (!s) {
        state.SkipWithError("no test server (TESOURIM_TEST_SERVER)");
        return;
    }
    const CheckedModify m = checkedModify(s->dm.IbLancamentos);
    QSqlQuery bare(s->dm.IBDatabase.connection());
    // Entry 3 as stored now (a repetition starts where the one before left it).
    QString stored =
        s->dm.IBDatabase
            .selectValue(QStringLiteral("select HISTORICO from TITULOS where CODIGO = 3"))
            .toString();
    long long missed = 0;
    s->failures = 0;
    SideBySide::run(
        state, __func__,
        [s, &m, &stored, &missed](long long step) {
            const QString& to = kHistories[step % 2];
            if (runChecked(*s, m, 3, stored, to) == 1)
                stored = to;
            else
                ++missed;
        },
        [s, &bare](long long step) {
            s->bareModify(bare, 4, QStringLiteral("N"), kHistories[step % 2]);
        });
    if (missed || s->failures)
        state.SkipWithError("a checked statement did not find its row, or the server refused one");
}
BENCHMARK(BM_CheckedModifyOverTheServer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200);

// The program's side reads the month again (its rows were set back by the bare side) and
// settles them; the bare side sets them back with 1,000 modify statements, each committed, and
// reads the month.
void BM_SettleAll1000OverTheServer(benchmark::State& state)
{
    ServerSession* s = session();
    if (!s) {
        state.SkipWithError("no test server (TESOURIM_TEST_SERVER)");
        return;
    }
    BenchDatabase::AlwaysYes yes;
    QSqlQuery bare(s->dm.IBDatabase.connection());
    bare.prepare(QString::fromLatin1(kBareModify));
    const SelectedMonth m(3, 2024);
    const QString month = ledgerStatement(ledgerCondition(m.first(), m.last(), {})).join('\n');
    SideBySide::run(
        state, __func__,
        [s](long long) {
            s->ledger->reload();
            s->ledger->settleAll();
        },
        [s, &bare, &month](long long) {
            for (int code = 1; code <= kEntries; ++code)
                s->bareModify(bare, code, QStringLiteral("N"), QStringLiteral("Conta"));
            BenchDatabase::fetchAll(s->dm.IBDatabase, month);
        });
    state.counters["entries"] = s->dm.IbLancamentos.recordCount();
}
BENCHMARK(BM_SettleAll1000OverTheServer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
