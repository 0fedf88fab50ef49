// Backup and restore of the 100,000-entry database (or of the file TESOURIM_BENCH_GDB names),
// side by side with the zip and unzip tools on the same files: a backup against "zip -9" of the
// database file, a restore (extraction, the engine's check and the rename) against "unzip" of the
// same archive, and a restore over the database in use (with its safety archive) as the user
// meets it.
#include "BenchDatabase.h"
#include "base/Prompter.h"
#include "maintenance/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString workFolder()
{
    return QStringLiteral("/tmp/tesourim-bench-backup-%1/").arg(::getuid());
}

// The archive both restores read.
QString archive()
{
    return workFolder() + QStringLiteral("backup/medida.zip");
}

// The program folder with a copy of the benchmarks' database and an archive of it.
const Backup& prepared()
{
    static Backup* backup = nullptr;
    if (!backup) {
        QDir(workFolder()).removeRecursively();
        const QString source = qEnvironmentVariable("TESOURIM_BENCH_GDB");
        if (source.isEmpty()) {
            BenchDatabase::scratchCopy(workFolder());
        } else {
            QDir().mkpath(workFolder());
            const QString path = workFolder() + QStringLiteral("DIVIDAS.GDB");
            if (!QFile::copy(source, path)) {
                std::fprintf(stderr, "não foi possível copiar %s\n", qPrintable(source));
                std::exit(1);
            }
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        backup = new Backup(workFolder() + QStringLiteral("DIVIDAS.GDB"),
                            workFolder() + QStringLiteral("backup/"));
        backup->createBackupFolder();
        ZipArchive::create(archive(), backup->databaseFile(),
                           Backup::entryName(backup->databaseFile()), {});
    }
    return *backup;
}

void run(const QString& program, const QStringList& args, benchmark::State& state)
{
    QProcess p;
    p.setWorkingDirectory(workFolder());
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        state.SkipWithError(qPrintable(program + QStringLiteral(" failed")));
}

// Confirms every question, as the user replacing the database does.
class Confirming : public Prompter {
public:
    void notice(const QString&) override {}
    bool message(const QString&, int) override { return true; }
    void error(const QString&) override {}
};

}  // namespace

static void BM_Backup(benchmark::State& state)
{
    const Backup& backup = prepared();
    const QString target = workFolder() + QStringLiteral("backup/nosso.zip");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (!backup.generate(target, {}))
            state.SkipWithError("backup refused");
    }
    state.counters["archive_bytes"] = QFileInfo(target).size();
    state.counters["database_bytes"] = QFileInfo(backup.databaseFile()).size();
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_Backup_Zip9(benchmark::State& state)
{
    prepared();
    const QString target = workFolder() + QStringLiteral("backup/zip9.zip");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        run(QStringLiteral("zip"),
            {QStringLiteral("-9"), QStringLiteral("-q"), target, QStringLiteral("DIVIDAS.GDB")},
            state);
    }
    state.counters["archive_bytes"] = QFileInfo(target).size();
}
BENCHMARK(BM_Backup_Zip9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_Restore(benchmark::State& state)
{
    const Backup& backup = prepared();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(backup.databaseFile());  // no question, no safety archive: extraction only
        state.ResumeTiming();
        if (!backup.restore(archive(), archive(), {}))
            state.SkipWithError("restore refused");
    }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_Restore_Unzip(benchmark::State& state)
{
    const Backup& backup = prepared();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(backup.databaseFile());
        state.ResumeTiming();
        run(QStringLiteral("unzip"),
            {QStringLiteral("-o"), QStringLiteral("-q"), QStringLiteral("-j"), archive(),
             QStringLiteral("-d"), workFolder()},
            state);
    }
}
BENCHMARK(BM_Restore_Unzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_Restore_ReplacingTheDatabase(benchmark::State& state)
{
    const Backup& backup = prepared();
    Confirming confirming;
    Prompter::install(&confirming);
    const QString field = workFolder() + QStringLiteral("backup/campo.zip");
    for (auto _ : state) {
        state.PauseTiming();
        QDir backups(workFolder() + QStringLiteral("backup/"));
        for (const QString& name : backups.entryList({QStringLiteral("campo.zip*")}, QDir::Files))
            backups.remove(name);
        state.ResumeTiming();
        if (!backup.restore(archive(), field, {}))
            state.SkipWithError("restore refused");
    }
    Prompter::install(nullptr);
}
BENCHMARK(BM_Restore_ReplacingTheDatabase)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
