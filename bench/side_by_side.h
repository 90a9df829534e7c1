// Times our code and its floor in turns within one benchmark, so that both come from the same
// run under the same load, and reports each per operation and their ratio as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

// Each iteration runs `ours` then `floor`, `reps` times each; `operations` is how many units
// (sprites, pixels, frames) one call of either handles. Counters: ours_ns and floor_ns per unit,
// ratio = ours / floor.
template <typename Ours, typename Floor>
void run_side_by_side(benchmark::State& state, int32_t reps, double operations, Ours ours,
                      Floor floor) {
    using Clock = std::chrono::steady_clock;
    Clock::duration ours_time{}, floor_time{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int32_t i = 0; i < reps; ++i) {
            ours();
            benchmark::ClobberMemory();
        }
        const Clock::time_point middle = Clock::now();
        for (int32_t i = 0; i < reps; ++i) {
            floor();
            benchmark::ClobberMemory();
        }
        ours_time += middle - start;
        floor_time += Clock::now() - middle;
    }
    const double units = static_cast<double>(state.iterations()) * reps * operations;
    const double ours_ns = std::chrono::duration<double, std::nano>(ours_time).count() / units;
    const double floor_ns = std::chrono::duration<double, std::nano>(floor_time).count() / units;
    state.counters["ours_ns"] = ours_ns;
    state.counters["floor_ns"] = floor_ns;
    state.counters["ratio"] = floor_ns > 0 ? ours_ns / floor_ns : 0;
}
