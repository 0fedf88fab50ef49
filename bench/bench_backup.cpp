// Backup and restore of the 100,000-entry database (or of the file TESOURIM_BENCH_GDB names),
// side by side with the zip and unzip tools on the same files: a backup against "zip -9" of the
// database file, a restore (extraction, the engine's check and the rename) against "unzip" of the
// same archive, and a restore over the database in use as the user meets it: until the program is
// usable again, and until the safety archive written afterwards is complete. Each backup also
// reports the processor time of all its threads (the zip tool's as a child), which tells the work
// apart from what a loaded machine lends it.
#include "BenchDatabase.h"
#include "BenchProgram.h"
#include "base/Prompter.h"
#include "maintenance/Backup.h"
#include "maintenance/SafetyArchiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString workFolder()
{
    return QStringLiteral("/tmp/tesourim-bench-backup-%1/").arg(::getuid());
}

// The archive the restores read.
QString archive()
{
    return workFolder() + QStringLiteral("backup/medida.zip");
}

// Processor seconds of this process's threads, or of its finished children.
double cpuSeconds(int who)
{
    rusage r{};
    ::getrusage(who, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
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
    bool message(const QString&, MessageKind) override { return true; }
    bool ask(const QString&) override { return true; }
    void error(const QString&) override {}
};

// Removes the safety archives of earlier turns.
void removeSafetyArchives()
{
    QDir backups(workFolder() + QStringLiteral("backup/"));
    for (const QString& name : backups.entryList({QStringLiteral("campo.zip*")}, QDir::Files))
        backups.remove(name);
}

}  // namespace

namespace {

// The backups' figures by side, turn by turn: the two sides take turns on the same file, so that
// a machine whose load changes meanwhile weighs on both alike.
struct Side {
    std::vector<double> ms;
    std::vector<double> cpu;
    qint64 bytes = 0;
};
std::map<std::string, Side>& sides()
{
    static std::map<std::string, Side> figures;
    return figures;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void backupOnce(const Backup& backup, benchmark::State& state)
{
    const QString target = workFolder() + QStringLiteral("backup/nosso.zip");
    QFile::remove(target);
    const double cpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    if (!backup.generate(target, {}))
        state.SkipWithError("backup refused");
    Side& side = sides()["program"];
    side.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    side.cpu.push_back(cpuSeconds(RUSAGE_SELF) - cpu);
    side.bytes = QFileInfo(target).size();
}

void zip9Once(benchmark::State& state)
{
    const QString target = workFolder() + QStringLiteral("backup/zip9.zip");
    QFile::remove(target);
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer clock;
    clock.start();
    run(QStringLiteral("zip"),
        {QStringLiteral("-9"), QStringLiteral("-q"), target, QStringLiteral("DIVIDAS.GDB")}, state);
    Side& side = sides()["zip -9"];
    side.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    side.cpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu);
    side.bytes = QFileInfo(target).size();
}

}  // namespace

// A backup by the program and one by "zip -9" per turn, in alternating order.
static void BM_Backup_BesideZip9(benchmark::State& state)
{
    const Backup& backup = prepared();
    int turn = 0;
    for (auto _ : state) {
        if (turn++ % 2 == 0) {
            backupOnce(backup, state);
            zip9Once(state);
        } else {
            zip9Once(state);
            backupOnce(backup, state);
        }
    }
    state.counters["database_bytes"] = double(QFileInfo(backup.databaseFile()).size());
}
BENCHMARK(BM_Backup_BesideZip9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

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

namespace {

// A restore over the database in use, with the safety archive of the one it replaces written
// afterwards; timed until the program is usable again, or until that archive is complete.
void restoreOverTheDatabase(benchmark::State& state, bool untilTheSafetyArchive)
{
    const Backup& backup = prepared();
    Confirming confirming;
    Prompter::install(&confirming);
    SafetyArchiver archiver;
    const QString field = workFolder() + QStringLiteral("backup/campo.zip");
    for (auto _ : state) {
        state.PauseTiming();
        removeSafetyArchives();
        state.ResumeTiming();
        QList<KeptDatabase::Entry> kept;
        if (!backup.restore(archive(), field, {}, &kept))
            state.SkipWithError("restore refused");
        if (!untilTheSafetyArchive)
            state.PauseTiming();
        for (const KeptDatabase::Entry& entry : kept)
            archiver.archive(entry, Backup::entryName(entry.database));
        archiver.waitUntilIdle(600000);
        if (!untilTheSafetyArchive)
            state.ResumeTiming();
    }
    Prompter::install(nullptr);
}

}  // namespace

static void BM_Restore_ReplacingTheDatabase(benchmark::State& state)
{
    restoreOverTheDatabase(state, false);
}
BENCHMARK(BM_Restore_ReplacingTheDatabase)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

static void BM_Restore_ReplacingTheDatabase_UntilTheSafetyArchive(benchmark::State& state)
{
    restoreOverTheDatabase(state, true);
}
BENCHMARK(BM_Restore_ReplacingTheDatabase_UntilTheSafetyArchive)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

namespace {

bool targets(const BenchTimes& times)
{
    const Side& program = sides()["program"];
    const Side& zip = sides()["zip -9"];
    const double backup = median(program.ms);
    const double zip9 = median(zip.ms);
    const double restore = times.real("BM_Restore/");
    const double unzip = times.real("BM_Restore_Unzip/");
    const double replacing = times.real("BM_Restore_ReplacingTheDatabase/");
    const double withSafety = times.real("BM_Restore_ReplacingTheDatabase_UntilTheSafetyArchive/");
    bool met = true;
    std::printf("\n");
    if (backup > 0 && zip9 > 0) {
        std::printf(
            "backup / zip -9 (medians of %zu turns each): %.0f ms / %.0f ms = %.2f "
            "(target <= 0.60)\n",
            program.ms.size(), backup, zip9, backup / zip9);
        std::printf("  processor time, all threads: %.2f s / %.2f s; archive %lld / %lld bytes\n",
                    median(program.cpu), median(zip.cpu), program.bytes, zip.bytes);
        for (size_t i = 0; i < program.ms.size() && i < zip.ms.size(); ++i)
            std::printf("  turn %zu: %.0f ms / %.0f ms = %.2f\n", i + 1, program.ms[i], zip.ms[i],
                        program.ms[i] / zip.ms[i]);
        met = met && backup / zip9 <= 0.6;
    }
    if (restore > 0 && unzip > 0)
        std::printf("restore / unzip: %.0f ms / %.0f ms = %.2f\n", restore, unzip, restore / unzip);
    if (replacing > 0 && unzip > 0)
        std::printf(
            "restore over the database in use / unzip: %.0f ms / %.0f ms = %.2f; until "
            "its safety archive is written: %.0f ms\n",
            replacing, unzip, replacing / unzip, withSafety);
    std::printf("targets %s\n", met ? "met" : "MISSED");
    return met;
}

const BenchProgram program({false, nullptr, targets});

}  // namespace
