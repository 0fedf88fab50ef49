#pragma once
// The program's side and the bare side of the same work, timed in turns (program, bare, program,
// bare...) so that neither profits from the cache state the other leaves behind. The benchmark's
// own time is the program's side (registered with UseManualTime); the counters give the medians
// of both sides and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

class SideBySide {
public:
    struct Result {
        double program = 0;  // median, milliseconds
        double bare = 0;
        double ratio() const { return bare > 0 ? program / bare : 0; }
    };

    // Runs `program` then `bare` once per iteration; `step` is the iteration's number, for work
    // that alternates (both sides get the same number). The medians are kept under `name`.
    template <class Program, class Bare>
    static void run(benchmark::State& state, const std::string& name, Program program, Bare bare)
    {
        std::vector<double> programTimes, bareTimes;
        long long step = 0;
        for (auto _ : state) {
            const double p = timed([&] { program(step); });
            const double b = timed([&] { bare(step); });
            ++step;
            programTimes.push_back(p);
            bareTimes.push_back(b);
            state.SetIterationTime(p / 1000);
        }
        Result r{median(programTimes), median(bareTimes)};
        state.counters["program_ms"] = r.program;
        state.counters["bare_ms"] = r.bare;
        state.counters["ratio"] = r.ratio();
        results()[name] = r;
    }

    // The medians of the last run of the benchmark so named; zeros when it did not run.
    static Result result(const std::string& name)
    {
        const auto it = results().find(name);
        return it == results().end() ? Result{} : it->second;
    }

private:
    template <class Work>
    static double timed(Work work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    static std::map<std::string, Result>& results()
    {
        static std::map<std::string, Result> map;
        return map;
    }
};
