// Keyed sprites beside their floor, a copy of the same bytes: one 32 x 32 sprite, a frame of
// 1000 of them and the 990 beyond the first 10, beside the same rectangles copied row by row, at
// 16 and 32 bits, by the fastest kernels and by the AVX2 ones; and the
// background's one-block copy beside the C library's memcpy of the same bytes, and the large
// copy at chosen distances between source and target.
#include "bench/side_by_side.h"
#include "runtime/screen/blit_kernels.h"
#include "runtime/screen/surface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480, SPRITE = 32;

// A sprite like the game's actors: a transparent ring around a coloured middle with holes.
Surface* actor(int32_t depth) {
    Surface* s = surface_create(SPRITE, SPRITE, depth, true);
    if (!s) return nullptr;
    s->colour_key = true;
    const int32_t bytes = depth / 8;
    for (int32_t y = 0; y < SPRITE; ++y) {
        for (int32_t x = 0; x < SPRITE; ++x) {
            const bool clear = x < 6 || x >= SPRITE - 6 || (x + y) % 7 == 0;
            const uint32_t colour = clear ? 0 : (x * 977u + y * 131u) | 0x0841;
            std::memcpy(s->pixels + y * s->pitch + x * bytes, &colour, bytes);
        }
    }
    return s;
}

struct Place {
    int32_t x, y;
};

std::vector<Place> places(int32_t count) {
    std::mt19937 rng(11);
    std::vector<Place> at;
    for (int32_t i = 0; i < count; ++i) {
        at.push_back({static_cast<int32_t>(rng() % (W - SPRITE + 1)),
                      static_cast<int32_t>(rng() % (H - SPRITE + 1))});
    }
    return at;
}

// The floor: the sprite's rows copied with the C library's memcpy.
void copy_rows(Surface* target, const Surface* source, const Place& p) {
    const size_t bytes = static_cast<size_t>(source->width) * (source->depth / 8);
    uint8_t* to = target->pixels + p.y * target->pitch + p.x * (target->depth / 8);
    const uint8_t* from = source->pixels;
    for (int32_t r = 0; r < source->height; ++r, to += target->pitch, from += source->pitch)
        std::memcpy(to, from, bytes);
}

// The kernel set a keyed benchmark draws with: 0 the fastest this processor runs (as the game
// draws), 1 the AVX2 set even where AVX-512 is there, as on processors without it. False where
// this processor does not run the set asked for.
bool use_kernels(benchmark::State& state, int64_t which) {
    const BlitKernels* chosen = nullptr;
    if (which == 1) {
        for (const BlitKernels* const* set = blit_kernels_available(); *set; ++set)
            if (std::strcmp((*set)->name, "avx2") == 0) chosen = *set;
        if (!chosen) {
            state.SkipWithError("this processor does not run the AVX2 kernels");
            return false;
        }
    }
    blit_kernels_use(chosen);
    state.SetLabel(blit_kernels().name);
    return true;
}

// Arguments: depth, sprites a frame, kernel set (as use_kernels).
void BM_KeyedSprites(benchmark::State& state) {
    const auto depth = static_cast<int32_t>(state.range(0));
    const auto count = static_cast<int32_t>(state.range(1));
    if (!use_kernels(state, state.range(2))) return;
    Surface* target = surface_create(W, H, depth, true);
    Surface* sprite = actor(depth);
    if (!target || !sprite) {
        state.SkipWithError("no surfaces");
        return;
    }
    const std::vector<Place> at = places(count);
    const SurfaceRect whole{0, 0, SPRITE, SPRITE};
    run_side_by_side(
        state, count == 1 ? 64 : 1, count,
        [&] {
            for (const Place& p : at) surface_blt_fast(target, p.x, p.y, sprite, whole, true);
        },
        [&] {
            for (const Place& p : at) copy_rows(target, sprite, p);
        });
    benchmark::DoNotOptimize(target->pixels);
    blit_kernels_use(nullptr);
    surface_release(sprite);
    surface_release(target);
}
BENCHMARK(BM_KeyedSprites)
    ->ArgNames({"depth", "sprites", "avx2"})
    ->ArgsProduct({{16, 32}, {1, 1000}, {0, 1}});

// What 990 more keyed sprites cost, the frame of 1000 less the frame of its first 10 (the
// game's own count), beside the same difference of their row copies: the fixed cost of a frame
// cancels out. Four frames timed in turns each iteration; ours_ns and floor_ns are per sprite
// of the 990. Arguments: depth, kernel set (as use_kernels).
void BM_KeyedSpritesBeyondTen(benchmark::State& state) {
    const auto depth = static_cast<int32_t>(state.range(0));
    if (!use_kernels(state, state.range(1))) return;
    Surface* target = surface_create(W, H, depth, true);
    Surface* sprite = actor(depth);
    if (!target || !sprite) {
        state.SkipWithError("no surfaces");
        return;
    }
    constexpr int32_t MANY = 1000, FEW = 10;
    const std::vector<Place> at = places(MANY);
    const SurfaceRect whole{0, 0, SPRITE, SPRITE};
    const auto keyed = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            surface_blt_fast(target, at[i].x, at[i].y, sprite, whole, true);
        benchmark::ClobberMemory();
    };
    const auto copied = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i) copy_rows(target, sprite, at[i]);
        benchmark::ClobberMemory();
    };
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, floor{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        keyed(MANY);
        const Clock::time_point t1 = Clock::now();
        keyed(FEW);
        const Clock::time_point t2 = Clock::now();
        copied(MANY);
        const Clock::time_point t3 = Clock::now();
        copied(FEW);
        const Clock::time_point t4 = Clock::now();
        ours += (t1 - t0) - (t2 - t1);
        floor += (t3 - t2) - (t4 - t3);
    }
    const double sprites = static_cast<double>(state.iterations()) * (MANY - FEW);
    const double ours_ns = std::chrono::duration<double, std::nano>(ours).count() / sprites;
    const double floor_ns = std::chrono::duration<double, std::nano>(floor).count() / sprites;
    state.counters["ours_ns"] = ours_ns;
    state.counters["floor_ns"] = floor_ns;
    state.counters["ratio"] = floor_ns > 0 ? ours_ns / floor_ns : 0;
    benchmark::DoNotOptimize(target->pixels);
    blit_kernels_use(nullptr);
    surface_release(sprite);
    surface_release(target);
}
BENCHMARK(BM_KeyedSpritesBeyondTen)->ArgNames({"depth", "avx2"})->ArgsProduct({{16, 32}, {0, 1}});

// The background drawn whole (one block: the rows follow each other in both surfaces).
void BM_BackgroundCopy(benchmark::State& state) {
    const auto depth = static_cast<int32_t>(state.range(0));
    Surface* target = surface_create(W, H, depth, true);
    Surface* background = surface_create(W, H, depth, true);
    if (!target || !background) {
        state.SkipWithError("no surfaces");
        return;
    }
    const size_t bytes = static_cast<size_t>(background->pitch) * H;
    for (size_t i = 0; i < bytes; ++i) background->pixels[i] = static_cast<uint8_t>(i * 131);
    const SurfaceRect whole{0, 0, W, H};
    run_side_by_side(
        state, 4, 1, [&] { surface_blt_fast(target, 0, 0, background, whole, false); },
        [&] { std::memcpy(target->pixels, background->pixels, bytes); });
    benchmark::DoNotOptimize(target->pixels);
    surface_release(background);
    surface_release(target);
}
BENCHMARK(BM_BackgroundCopy)->ArgName("depth")->Arg(16)->Arg(32);

// The blitter's large copy of 614 KB (a 16-bit screen) beside memcpy with the target a given
// number of bytes past the source within a page: where the two surfaces' allocations fall
// decides it, and at distances of 1 to 63 bytes some processors' string move is many times
// slower than a vector copy.
void BM_LargeCopyAtPageDistance(benchmark::State& state) {
    const auto distance = static_cast<size_t>(state.range(0));
    const size_t bytes = size_t{W} * H * 2, page = 4096;
    std::vector<uint8_t> memory(2 * bytes + 3 * page, 7);
    uint8_t* source = memory.data() + (page - reinterpret_cast<uintptr_t>(memory.data()) % page);
    uint8_t* target = source + bytes + page + distance;
    const BlitKernels& kernels = blit_kernels();
    run_side_by_side(
        state, 4, 1, [&] { kernels.copy(target, source, bytes); },
        [&] { std::memcpy(target, source, bytes); });
    benchmark::DoNotOptimize(target);
}
BENCHMARK(BM_LargeCopyAtPageDistance)->ArgName("distance")->Arg(0)->Arg(16)->Arg(100);

} // namespace
