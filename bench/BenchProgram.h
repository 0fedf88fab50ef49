#pragma once
// The one main of the benchmark programs, and what each program adds to it.
#include <functional>
#include <map>
#include <string>

// The time per iteration of each benchmark of the run, by full benchmark name.
class BenchTimes {
public:
    // Of the first benchmark whose name starts with `prefix`; 0 when none ran.
    double real(const std::string& prefix) const;
    double cpu(const std::string& prefix) const;

    struct Time {
        double real;
        double cpu;
    };
    std::map<std::string, Time> runs;
};

// A benchmark file that needs more than a plain run declares one at namespace scope:
//     const BenchProgram program({/*widgets*/ true, before, targets});
class BenchProgram {
public:
    struct Hooks {
        // A QApplication on the offscreen platform instead of a QCoreApplication.
        bool widgets = false;
        // Runs once the application exists, before the benchmarks.
        std::function<void()> before;
        // Checks the targets over the measured times; false makes the program exit with 1.
        std::function<bool(const BenchTimes&)> targets;
    };
    explicit BenchProgram(Hooks hooks);
    static const Hooks& hooks();
};

// Objects the benchmarks of one program share: made on first use, released after the run in
// the reverse order, while the application still exists.
namespace BenchSession {

void atRelease(std::function<void()> release);
void releaseAll();

template <class T>
T& get()
{
    static T* instance = nullptr;
    if (!instance) {
        instance = new T;
        atRelease([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

}  // namespace BenchSession
