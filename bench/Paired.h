// A measure of the module against the raw engine, both sides in the same iteration.
//
// Each iteration runs the module's side and the raw side one after the other, in turn first
// and second, on the same data state: whatever a side leaves behind (a ledger that grew, a
// warm cache) and whatever the machine does meanwhile falls on both alike. `between` runs
// after each side, untimed (taking back what the side wrote), as a side's `before` runs
// untimed ahead of it (putting the screen where the measure starts). The iteration's time is the
// module's; the counters give both sides' mean time and their ratio, and with repetitions
// the minimum, median and maximum of each.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

struct Side {
    std::function<void()> run;
    std::function<void()> before = {};
};

inline void interleaved(benchmark::State& state, const Side& module, const Side& raw,
                        const std::function<void()>& between = {}) {
    using Clock = std::chrono::steady_clock;
    const auto timed = [&between](const Side& side) {
        if (side.before)
            side.before();
        const auto start = Clock::now();
        side.run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (between)
            between();
        return seconds;
    };
    double moduleTotal = 0;
    double rawTotal = 0;
    long long n = 0;
    for (auto _ : state) {
        double m = 0;
        double r = 0;
        if (n % 2 == 0) {
            m = timed(module);
            r = timed(raw);
        } else {
            r = timed(raw);
            m = timed(module);
        }
        moduleTotal += m;
        rawTotal += r;
        ++n;
        state.SetIterationTime(m);
    }
    if (n == 0)
        return;
    state.counters["modulo_ms"] = 1000.0 * moduleTotal / static_cast<double>(n);
    state.counters["motor_ms"] = 1000.0 * rawTotal / static_cast<double>(n);
    state.counters["razao"] = rawTotal > 0 ? moduleTotal / rawTotal : 0.0;
}

// Five repetitions reported as their minimum, median and maximum besides the mean.
inline void repeated(benchmark::internal::Benchmark* b) {
    b->UseManualTime()
        ->Repetitions(5)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) {
            return *std::max_element(v.begin(), v.end());
        });
}

} // namespace bench
