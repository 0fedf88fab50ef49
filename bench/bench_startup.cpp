// Cold start of the data side: opening the database and running the schema bootstrap over an
// up-to-date database, against a bare connection open of the same file. The ratio tells how much
// the bootstrap's metadata look-ups add to every start.
#include "BenchProgram.h"

#include "TestDesktop.h"
#include "storage/DataModule.h"
#include "storage/Database.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
