#pragma once
// The benchmarks' database: 100,000 generated entries in a folder of their own in /tmp, made once
// and kept for later runs; benchmarks that write work on a scratch copy of it.
#include "TestDesktop.h"
#include "base/Prompter.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerStatement.h"
#include "storage/DataModule.h"
#include "base/linux/PrivateFolder.h"
#include "storage/Database.h"
#include "storage/DirectSelect.h"
#include "tools/DataGenerator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace BenchDatabase {

constexpr int kEntries = 100000;
// The generated entries run up to this day; the benchmarks' month is the one before it.
inline QDate today()
{
    return QDate(2024, 6, 15);
}

// The benchmarks' own folder: a fixed name in the shared temporary folder, used only when it is
// this user's own and closed to everybody else, since another user could have made it first.
inline QString benchFolder()
{
    const QString folder = QStringLiteral("/tmp/tesourim-bench-%1").arg(::getuid());
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid() && (st.st_mode & 022) == 0)
        ::chmod(QFile::encodeName(folder).constData(), 0700);  // made open by an earlier run
    if (!PrivateFolder::make(folder)) {
        std::fprintf(stderr, "%s não é uma pasta particular deste usuário\n", qPrintable(folder));
        std::exit(1);
    }
    return folder;
}

inline QString pristine()
{
    const QString path = benchFolder() + QStringLiteral("/DIVIDAS.GDB");
    if (QFile::exists(path)) {
        bool ready = false;
        {
            Database db(QStringLiteral("bench-check"));
            db.open(path);
            QSqlQuery q(db.connection());
            ready = q.exec(QStringLiteral("select count(*) from TITULOS")) && q.next() &&
                    q.value(0).toInt() == kEntries;
        }
        if (ready)
            return path;
        QFile::remove(path);
    }
    std::fprintf(stderr, "gerando %d lançamentos em %s...\n", kEntries, qPrintable(path));
    DataGenerator::prepareDatabase(path);
    Database db(QStringLiteral("bench-fill"));
    db.open(path);
    DataGenerator::generate(db, kEntries, 1500, today());
    db.close();
    return path;
}

// The generated database of `entries` entries: h100k.gdb or h1m.gdb in the folder named by
// TESOURIM_BENCH_DATA, or made by the data generator in the benchmarks' own folder at the first
// run (about half a minute for a million entries).
inline QString generated(int entries)
{
    const QString file =
        entries == 100000 ? QStringLiteral("/h100k.gdb") : QStringLiteral("/h1m.gdb");
    const QString named = qEnvironmentVariable("TESOURIM_BENCH_DATA");
    if (!named.isEmpty())
        return named + file;
    const QString path = benchFolder() + file;
    if (QFile::exists(path))
        return path;
    std::fprintf(stderr, "gerando %d lançamentos em %s...\n", entries, qPrintable(path));
    const QString partial = path + QStringLiteral(".novo");
    QFile::remove(partial);
    DataGenerator::prepareDatabase(partial);
    {
        Database db(QStringLiteral("bench-history-fill"));
        db.open(partial);
        DataGenerator::generate(db, entries);
        db.close();
    }
    if (!QFile::rename(partial, path)) {
        std::fprintf(stderr, "não foi possível criar %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

// The database the reports' benchmarks read: the pristine one, or the generated one of
// TESOURIM_BENCH_ENTRIES entries when that is 1000000 (or 100000).
inline QString reportsSource()
{
    const int entries = qEnvironmentVariableIntValue("TESOURIM_BENCH_ENTRIES");
    return entries == 1000000 || entries == 100000 ? generated(entries) : QString();
}

// A copy of the pristine database (or of `source`) for a benchmark that writes; `folder` becomes
// the program folder of the copy.
inline QString scratchCopy(const QString& folder, const QString& source = QString())
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/DIVIDAS.GDB");
    QFile::remove(path);
    QFile::copy(source.isEmpty() ? pristine() : source, path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Reads every column of every row left in a query (QSqlQuery or DirectSelect); the row count.
template <typename Query>
qint64 readEveryValue(Query& q, int columns)
{
    qint64 n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

// The bare side of a comparison: executes the statement and reads every column of every row.
inline qint64 fetchAll(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    q.exec();
    return readEveryValue(q, q.record().count());
}

// The same rows read the way the program reads a record set's statement: straight through the
// client library where the program would (no parameters, a local database, no pending change in
// the shared transaction), through the Qt driver otherwise.
inline qint64 fetchAll(Database& db, const QString& sql, const QVariantList& binds = {})
{
    if (!binds.isEmpty() || !DirectSelect::usable(db))
        return fetchAll(db.connection(), sql, binds);
    DirectSelect q(db, sql);
    if (!q.supported())
        return fetchAll(db.connection(), sql, binds);
    return readEveryValue(q, q.columnCount());
}

// The balance statement with its date parameters made positional, and their values in order.
inline QString positionalBalance(QString statement, const QDate& first, const QDate& last,
                                 QVariantList* binds)
{
    statement.replace(QStringLiteral(":data1"), QStringLiteral("?"));
    statement.replace(QStringLiteral(":data2"), QStringLiteral("?"));
    for (int i = 0; i < statement.count(QLatin1Char('?')) / 2; ++i)
        *binds << first << last;
    return statement;
}

// The month steps of a comparison go back and forth between two whole months, the same way on
// both sides: back from the session's month on even steps, forward to it on odd ones.
inline int stepDirection(long long step)
{
    return step % 2 == 0 ? -1 : 1;
}
inline SelectedMonth monthAfterStep(long long step)
{
    const QDate month = today().addMonths(step % 2 == 0 ? -2 : -1);
    return SelectedMonth(month.month(), month.year());
}

// The bare side of a month step: the ledger's statement for the month and the balance summary.
inline qint64 bareMonthStep(DataModule& dm, const SelectedMonth& m)
{
    const QString ledgerSql = ledgerStatement(ledgerCondition(m.first(), m.last(), {})).join('\n');
    QVariantList binds;
    const QString balanceSql =
        positionalBalance(dm.ibsaldo.selectText(), m.first(), m.last(), &binds);
    return fetchAll(dm.IBDatabase, ledgerSql) + fetchAll(dm.IBDatabase, balanceSql, binds);
}

// The pristine database opened read-only in spirit: the ledger's select set to every entry and
// the lookup record sets open, so that opening the ledger reads its rows only.
inline void openPristine(DataModule& dm, const QString& ledgerSql)
{
    dm.openDatabase(pristine());
    dm.IbLancamentos.setSql(ledgerSql);
    for (RecordSet* lookup : {&dm.ibFornecedor, &dm.ibTipos, &dm.ibBancoLCK})
        lookup->open();
}

// A program folder holding a scratch copy of the database: the program's local database is the
// copy.
struct ScratchProgram {
    explicit ScratchProgram(const QString& source = QString())
    {
        scratchCopy(dir.path(), source);
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
    }
    QTemporaryDir dir;
};

// The ledger over a scratch copy (of `source` when given), loaded on the month before the
// generated entries end, with its balance computed.
struct LedgerSession {
    explicit LedgerSession(const QString& source = QString()) : folder(source)
    {
        dm.openDatabase(QString());
        // A database made before the schema's last change (the undo journal) is brought up to
        // date, as the program's start would.
        dm.runBootstrap();
        dm.ibFornecedor.open();
        dm.ibLancFixo.open();
        const QDate month = today().addMonths(-1);
        ledger.selectMonth(SelectedMonth(month.month(), month.year()));
        ledger.reload();
        ledger.recomputeBalance();
    }
    ScratchProgram folder;
    DataModule dm;
    Ledger ledger{dm};
};

// Exactly `count` standard entries of "MOV BANCOS" in place of those there, a quarter of them
// to receive and a third with an instalment plan just begun, on the accounts 1 to 5; committed.
inline void fillStandardEntries(DataModule& dm, int count)
{
    QSqlQuery q(dm.IBDatabase.connection());
    q.exec(QStringLiteral("delete from TITULOS_FIXOS"));
    for (int i = 1; i <= count; ++i)
        q.exec(QStringLiteral("insert into TITULOS_FIXOS (CODIGO, FORNECEDOR, TIPO, DATA, "
                              "VALOR_PAGO, HISTORICO, PARCELAS, PARCELA_ATUAL, BANCO) values "
                              "(%1, 9999, '%2', '2024-01-%3', %4, 'Conta padrão %1', %5, 0, %6)")
                   .arg(i)
                   .arg(i % 4 == 0 ? QStringLiteral("R") : QStringLiteral("P"))
                   .arg(1 + i % 28)
                   .arg(10 + i % 500)
                   .arg(i % 3 == 0 ? QStringLiteral("100000") : QStringLiteral("null"))
                   .arg(1 + i % 5));
    dm.IBTransaction1.ensureStarted();
    dm.IBTransaction1.commitRetaining();
}

// Answers yes to every question and swallows every notice, for the runs that ask first.
struct AlwaysYes : Prompter {
    AlwaysYes() { Prompter::install(this); }
    ~AlwaysYes() override { Prompter::install(nullptr); }
    void notice(const QString&) override {}
    bool message(const QString&, MessageKind) override { return true; }
    void error(const QString&) override {}
    bool ask(const QString&) override { return true; }
};

}  // namespace BenchDatabase
