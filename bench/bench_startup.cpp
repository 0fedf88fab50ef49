// Cold start of the data side: opening the database and running the schema bootstrap over an
// up-to-date database, against a bare connection open of the same file. The ratio tells how much
// the bootstrap's metadata look-ups add to every start. Then the start of the built program to
// its first painted page, over the delivered database and over 100,000 entries.
#include "BenchDatabase.h"
#include "BenchProgram.h"

#include "TestDesktop.h"
#include "storage/DataModule.h"
#include "storage/Database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

// A program folder whose local database is the delivered one, bootstrapped once.
struct DeliveredProgram {
    DeliveredProgram()
    {
        TestDesktop::installed().setExecutablePath(dir.path() + QStringLiteral("/tesourim"));
        DataModule dm;
        dm.openDatabase(QString());  // creates the delivered database
        dm.runBootstrap();
    }
    QTemporaryDir dir;
};

void prepare()
{
    BenchSession::get<DeliveredProgram>();
}

}  // namespace

static void BM_BareConnectionOpen(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        Database db(QStringLiteral("bench-bare"));
        db.open(DataModule::localDatabasePath());
        db.close();
    }
}
BENCHMARK(BM_BareConnectionOpen)->Unit(benchmark::kMillisecond);

static void BM_OpenAndBootstrap(benchmark::State& state)
{
    prepare();
    for (auto _ : state) {
        DataModule dm;
        dm.openDatabase(QString());
        dm.runBootstrap();
        dm.IBDatabase.close();
    }
}
BENCHMARK(BM_OpenAndBootstrap)->Unit(benchmark::kMillisecond);

namespace {

// The built program started in a folder of its own over a copy of `database`, as a user starts
// it, until its first painted page: the main window showing the ledger's month, told by the
// program's frame trace. The window is drawn offscreen; the status summary at start is switched
// off, so nothing waits for an answer.
class ProgramStart {
public:
    explicit ProgramStart(const QString& database)
    {
        const QString folder = dir.path() + QStringLiteral("/prog");
        QDir().mkpath(folder);
        QDir().mkpath(dir.path() + QStringLiteral("/tmp"));
        executable = folder + QStringLiteral("/tesourim");
        QFile::copy(QStringLiteral(TESOURIM_EXECUTABLE), executable);
        QFile::copy(database, folder + QStringLiteral("/DIVIDAS.GDB"));
        QFile::setPermissions(folder + QStringLiteral("/DIVIDAS.GDB"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile ini(folder + QStringLiteral("/tesourim.INI"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[logo]\nstatus=N\n");
        environment = QProcessEnvironment::systemEnvironment();
        const QString runtime = dir.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("TMPDIR"), dir.path() + QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/cfg"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TESOURIM_FRAME_TRACE"), trace());
    }

    // Seconds from the start of the process to its first frame; negative when none came.
    double toFirstFrame()
    {
        QFile::remove(trace());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProgram(executable);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 start = nowNs();
        program.start();
        qint64 frame = -1;
        for (int i = 0; i < 6000 && frame < 0 && program.state() != QProcess::NotRunning; ++i) {
            QThread::msleep(5);
            frame = firstFrame();
        }
        program.terminate();
        if (!program.waitForFinished(20000))
            program.kill();
        program.waitForFinished();
        return frame < 0 ? -1 : double(frame - start) / 1e9;
    }

private:
    QString trace() const { return dir.path() + QStringLiteral("/trace"); }

    static qint64 nowNs()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

    qint64 firstFrame() const
    {
        QFile f(trace());
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.startsWith("frame "))
                return line.mid(6).toLongLong();
        }
        return -1;
    }

    QTemporaryDir dir;
    QString executable;
    QProcessEnvironment environment;
};

void programStart(benchmark::State& state, const QString& database)
{
    ProgramStart start(database);
    for (auto _ : state) {
        const double seconds = start.toFirstFrame();
        if (seconds < 0) {
            state.SkipWithError("the program painted no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_ProgramToFirstPaint_Delivered(benchmark::State& state)
{
    prepare();
    programStart(state, DataModule::localDatabasePath());
}
BENCHMARK(BM_ProgramToFirstPaint_Delivered)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

void BM_ProgramToFirstPaint_100000(benchmark::State& state)
{
    programStart(state, BenchDatabase::pristine());
}
BENCHMARK(BM_ProgramToFirstPaint_100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace
