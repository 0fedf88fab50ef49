// Posts over a database server, where the modify statement checks that the stored row is still
// as it was read: the post of one entry through the ledger against the bare modify statement
// without the check, and "Marcar tudo Liquidado" over 1,000 entries of a month against 1,000
// bare modify statements (each committed) and the bare read of the month. Needs the test server
// (TESOURIM_TEST_SERVER, TESOURIM_TEST_SERVER_DIR).
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "SideBySide.h"

#include "ledger/SelectedMonth.h"
#include "storage/Columns.h"
#include "storage/DeliveredDatabase.h"
#include "storage/Transaction.h"

#include <QFile>
#include <QSqlQuery>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntries = 1000;

// The spec'd modify statement of the entries, positional, without the check.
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

    // The bare modify statement over entry `code` with EFETIVADO `flag`, committed.
    void bareModify(QSqlQuery& q, int code, const QString& flag, const QString& history)
    {
        for (const QVariant& v :
             {QVariant(1), QVariant(code), QVariant(QDate(2024, 3, 1 + code % 28)), QVariant(flag),
              QVariant(1), QVariant(history), QVariant(QMetaType::fromType<double>()),
              QVariant(QStringLiteral("P")), QVariant(QMetaType::fromType<double>()),
              QVariant(10.5), QVariant(QMetaType::fromType<double>()), QVariant(code)})
            q.addBindValue(v);
        q.exec();
        dm.IBTransaction1.commitRetaining();
    }

    QString file;
    DataModule dm{QStringLiteral("benchServer")};
    std::unique_ptr<Ledger> ledger;
};

ServerSession* session()
{
    ServerSession& s = BenchSession::get<ServerSession>();
    return s.ready() ? &s : nullptr;
}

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
    bare.prepare(QString::fromLatin1(kBareModify));
    SideBySide::run(
        state, __func__,
        [&rs](long long step) {
            rs.edit();
            rs[Titulos::HISTORICO].setValue(step % 2 ? QStringLiteral("Conta a")
                                                     : QStringLiteral("Conta b"));
            rs.post();  // the rules commit retaining
        },
        [s, &bare](long long step) {
            s->bareModify(bare, 2, QStringLiteral("N"),
                          step % 2 ? QStringLiteral("Conta a") : QStringLiteral("Conta b"));
        });
}
BENCHMARK(BM_PostOneEntryOverTheServer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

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
