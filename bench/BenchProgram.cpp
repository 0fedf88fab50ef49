/*
 * Holds the single main shared by the benchmark programs. A file's namespace-scope BenchProgram
 * stores its hooks before main runs. Main reads those hooks to choose the application type, then
 * calls the before hook and runs the benchmarks through a reporter that records each run's
 * adjusted times. It checks the targets against those times and releases the session's shared
 * objects while the application still exists. It exits with 1 when the targets are missed.
 */
#include "BenchProgram.h"

#include "storage/Database.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

BenchProgram::Hooks& registered()
{
    // A function-local static exists by the time another file's BenchProgram constructor runs
    // during static initialization, whatever order the files are initialized in.
    static BenchProgram::Hooks hooks;
    return hooks;
}

std::vector<std::function<void()>>& releases()
{
    static std::vector<std::function<void()>> list;
    return list;
}

// Shows the runs as usual and remembers their times.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Only iteration runs are kept, so aggregate rows such as means or medians do not
        // overwrite a benchmark's entry.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times.runs[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    BenchTimes times;
};

}  // namespace

double BenchTimes::real(const std::string& prefix) const
{
    // rfind at position 0 is a starts-with test. Because the map is ordered by name, "BM_Restore/"
    // matches "BM_Restore/iterations:3" but not "BM_Restore_Unzip/...".
    for (const auto& [name, time] : runs)
        if (name.rfind(prefix, 0) == 0)
            return time.real;
    return 0;
}

double BenchTimes::cpu(const std::string& prefix) const
{
    for (const auto& [name, time] : runs)
        if (name.rfind(prefix, 0) == 0)
            return time.cpu;
    return 0;
}

BenchProgram::BenchProgram(Hooks hooks)
{
    registered() = std::move(hooks);
}

const BenchProgram::Hooks& BenchProgram::hooks()
{
    return registered();
}

void BenchSession::atRelease(std::function<void()> release)
{
    releases().push_back(std::move(release));
}

void BenchSession::releaseAll()
{
    // Taking from the back releases the last-made object first. Popping before the call also runs
    // any release that a release registers.
    while (!releases().empty()) {
        const std::function<void()> release = std::move(releases().back());
        releases().pop_back();
        release();
    }
}

int main(int argc, char** argv)
{
    const BenchProgram::Hooks& hooks = BenchProgram::hooks();
    // A platform the user has already set is kept.
    if (hooks.widgets && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Database::prepareEngineEnvironment();
    std::unique_ptr<QCoreApplication> app;
    if (hooks.widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (hooks.before)
        hooks.before();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = !hooks.targets || hooks.targets(reporter.times);
    // The releases run here, before app is destroyed at return.
    BenchSession::releaseAll();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
