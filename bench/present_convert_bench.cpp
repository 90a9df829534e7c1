// The present's conversion of the 640 x 480 picture into the screen's pixels at each scale the
// desktop hosts show it at, beside its floor: a memset of the same output, timed in the same run.
#include "platform/picture_scale.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;

// A play frame's worth of varied 5-6-5 pixels.
std::vector<uint16_t> frame_565() {
    std::vector<uint16_t> pixels(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 40503u >> 3);
    return pixels;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of a few runs of `count` memsets of `bytes`, per memset.
double memset_seconds(std::vector<uint32_t>& out, int64_t count) {
    double best = 1e9;
    for (int32_t run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < count; ++i) {
            std::memset(out.data(), static_cast<int>(i & 0x7F), out.size() * 4);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, seconds_since(start) / static_cast<double>(count));
    }
    return best;
}

// Times `convert` (which writes `out`) in the benchmark's loop, then a memset of `out` as many
// times; counters: the floor in microseconds, and ours over it.
template <typename Convert>
void time_against_memset(benchmark::State& state, std::vector<uint32_t>& out, Convert convert) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        convert();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double ours = seconds_since(start) / static_cast<double>(state.iterations());
    const double floor = memset_seconds(out, std::max<int64_t>(10, state.iterations()));
    state.counters["floor_us"] = floor * 1e6;
    state.counters["ratio"] = ours / floor;
}

// Args: the output's width and height.
void BM_PresentConvert(benchmark::State& state) {
    const auto out_w = static_cast<int32_t>(state.range(0));
    const auto out_h = static_cast<int32_t>(state.range(1));
    const std::vector<uint16_t> frame = frame_565();
    const PlatformImage image{reinterpret_cast<const uint8_t*>(frame.data()), W, H, W * 2, 16};
    std::vector<uint32_t> out(static_cast<size_t>(out_w) * out_h);
    PictureScale scale{};
    picture_scale_prepare(&scale, W, H, out_w, out_h);
    picture_scale_rows(&scale, image, nullptr, out.data(), out_w * 4, 0, out_h); // warm
    time_against_memset(state, out, [&] {
        picture_scale_rows(&scale, image, nullptr, out.data(), out_w * 4, 0, out_h);
    });
}
BENCHMARK(BM_PresentConvert)
    ->Args({640, 480})
    ->Args({1024, 768})
    ->Args({1280, 960})
    ->Args({1440, 1080})
    ->Args({1920, 1440})
    ->Args({2560, 1920})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);

// Ways of converting one 5-6-5 row to XRGB side by side, at 1x and 2x, against the same floor:
// why the conversion stays above 2x a memset of its output. 0: through the 65,536-entry table
// (the path of any ramp but the identity); 1: the arithmetic loop as built (SSE2); 2: the same
// loop built for AVX2; 3: at 2x, a table of pixel pairs (one 64-bit store per source pixel).
void row_pairs(const uint16_t* in, int32_t n, const uint64_t* pairs, uint32_t* out) {
    for (int32_t x = 0; x < n; ++x) std::memcpy(out + 2 * x, &pairs[in[x]], 8);
}

inline uint32_t expand(uint32_t p) {
    const uint32_t r = ((p >> 8) & 0xF8) | (p >> 13);
    const uint32_t g = ((p >> 3) & 0xFC) | ((p >> 9) & 0x03);
    const uint32_t b = ((p << 3) & 0xF8) | ((p >> 2) & 0x07);
    return r << 16 | g << 8 | b;
}

template <int32_t F>
void row_table(const uint16_t* in, int32_t n, const uint32_t* table, uint32_t* out) {
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t k = 0; k < F; ++k) out[x * F + k] = table[in[x]];
    }
}

template <int32_t F> void row_arithmetic(const uint16_t* in, int32_t n, uint32_t* out) {
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t k = 0; k < F; ++k) out[x * F + k] = expand(in[x]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
template <int32_t F>
__attribute__((target("avx2"))) void row_arithmetic_avx2(const uint16_t* in, int32_t n,
                                                         uint32_t* out) {
    for (int32_t x = 0; x < n; ++x) {
        for (int32_t k = 0; k < F; ++k) out[x * F + k] = expand(in[x]);
    }
}
#else
template <int32_t F> void row_arithmetic_avx2(const uint16_t* in, int32_t n, uint32_t* out) {
    row_arithmetic<F>(in, n, out);
}
#endif

template <int32_t F>
void convert_row_way(int32_t way, const uint16_t* in, const uint32_t* table, const uint64_t* pairs,
                     uint32_t* out) {
    if (way == 0) row_table<F>(in, W, table, out);
    if (way == 1) row_arithmetic<F>(in, W, out);
    if (way == 2) row_arithmetic_avx2<F>(in, W, out);
    if (way == 3) row_pairs(in, W, pairs, out);
}

// Args: the variant, the whole multiple (1 or 2).
void BM_PresentConvertWays(benchmark::State& state) {
    const auto way = static_cast<int32_t>(state.range(0));
    const auto f = static_cast<int32_t>(state.range(1));
    const std::vector<uint16_t> frame = frame_565();
    std::vector<uint32_t> table(65536);
    std::vector<uint64_t> pairs(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        table[p] = expand(p);
        pairs[p] = uint64_t{table[p]} << 32 | table[p];
    }
    const int32_t out_w = W * f;
    std::vector<uint32_t> out(static_cast<size_t>(out_w) * H * f);
    auto convert = [&] {
        for (int32_t y = 0; y < H; ++y) {
            const uint16_t* in = frame.data() + static_cast<size_t>(y) * W;
            uint32_t* row = out.data() + static_cast<size_t>(y) * f * out_w;
            if (f == 1) convert_row_way<1>(way, in, table.data(), pairs.data(), row);
            if (f == 2) convert_row_way<2>(way, in, table.data(), pairs.data(), row);
            for (int32_t k = 1; k < f; ++k) std::memcpy(row + k * out_w, row, out_w * 4);
        }
    };
    convert();
    time_against_memset(state, out, convert);
}
BENCHMARK(BM_PresentConvertWays)
    ->ArgNames({"way", "scale"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({3, 2})
    ->Unit(benchmark::kMicrosecond);

} // namespace
