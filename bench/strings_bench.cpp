// Benchmarks of the game's typical string statement and of str_assign, with their heap use.
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"

#include <benchmark/benchmark.h>

namespace {

void fresh_workspace() {
    heap_destroy();
    heap_create(4000);
    str_workspace_init();
}

// Counters: heap blocks and bytes taken per statement over the whole run.
void report_heap(benchmark::State& state, uint64_t allocations_before, size_t bytes_before) {
    double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_stmt"] =
        static_cast<double>(heap_allocation_count() - allocations_before) / iterations;
    state.counters["heap_bytes_growth"] =
        static_cast<double>(heap_bytes_in_use()) - static_cast<double>(bytes_before);
}

// mark, "data\bee" + number + ".bmp", used by a length query, cursor back to the mark.
void BM_FileNameStatement(benchmark::State& state) {
    fresh_workspace();
    uint64_t allocations = heap_allocation_count();
    size_t bytes = heap_bytes_in_use();
    int32_t n = 0;
    for (auto _ : state) {
        char* mark = str_cursor();
        str_append("data\\bee");
        str_of_int(20 + (n++ & 63));
        str_append(".bmp");
        benchmark::DoNotOptimize(str_len(mark));
        str_set_cursor(mark);
    }
    report_heap(state, allocations, bytes);
}
BENCHMARK(BM_FileNameStatement);

// The same expression stored into a string variable, replacing its previous value each time.
void BM_AssignStatement(benchmark::State& state) {
    fresh_workspace();
    char* variable = nullptr;
    uint64_t allocations = heap_allocation_count();
    size_t bytes = heap_bytes_in_use();
    int32_t n = 0;
    for (auto _ : state) {
        char* mark = str_cursor();
        str_append("data\\bee");
        str_of_int(20 + (n++ & 63));
        str_append(".bmp");
        str_assign(&variable, mark);
        benchmark::DoNotOptimize(variable);
    }
    size_t kept = static_cast<size_t>(str_len(variable)) + 1;
    report_heap(state, allocations, bytes + kept);
}
BENCHMARK(BM_AssignStatement);

// str_assign alone: an expression of one short piece into a variable.
void BM_Assign(benchmark::State& state) {
    fresh_workspace();
    char* variable = nullptr;
    uint64_t allocations = heap_allocation_count();
    size_t bytes = heap_bytes_in_use();
    for (auto _ : state) {
        char* mark = str_cursor();
        str_append("00125");
        str_assign(&variable, mark);
        benchmark::DoNotOptimize(variable);
    }
    report_heap(state, allocations, bytes + 6);
}
BENCHMARK(BM_Assign);

} // namespace
