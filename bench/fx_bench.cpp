// The effects' kernels over a full 640 x 480 screen at 16 and 32 bits, each beside the plain
// scalar reference of the same kernel, and the whole effect calls on a headless display.
#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/screen.h"
#include "tests/support/file_fixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;

enum Effect : int32_t { LIGHT, SHADOW, TRANSLUCENT, BRIGHTEN, FILL };

// A screen, a mask and a sprite of random contents, the mask with its share of 0 and 128.
struct Scene {
    std::vector<uint8_t> mask;
    std::vector<uint16_t> screen16, sprite16;
    std::vector<uint32_t> screen32, sprite32;
};

const Scene& scene() {
    static const Scene s = [] {
        Scene r;
        std::mt19937 rng(3);
        for (int32_t i = 0; i < W * H; ++i) {
            const uint32_t pick = rng() % 8;
            r.mask.push_back(static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? 128 : rng()));
            r.screen16.push_back(static_cast<uint16_t>(rng()));
            r.sprite16.push_back(rng() % 8 == 0 ? 0 : static_cast<uint16_t>(rng()));
            r.screen32.push_back(rng() & 0xFFFFFF);
            r.sprite32.push_back(rng() % 8 == 0 ? 0 : rng() & 0xFFFFFF);
        }
        return r;
    }();
    return s;
}

// Time per pixel, scaled so that the counter's value reads in nanoseconds.
void set_pixel_rate(benchmark::State& state) {
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(W) * H * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One kernel over every row of the screen, in place as buffered drawing runs it.
template <typename Pixel>
void run_kernel(const FxKernels& k, Effect effect, Pixel* screen, const Pixel* sprite,
                const uint8_t* mask, const FxOffsets& tint, const FxBlend& blend) {
    for (int32_t y = 0; y < H; ++y) {
        Pixel* row = screen + y * W;
        const uint8_t* m = mask + y * W;
        const Pixel* s = sprite + y * W;
        if constexpr (sizeof(Pixel) == 2) {
            switch (effect) {
            case LIGHT:
                k.light16(row, row, m, W, tint);
                break;
            case SHADOW:
                k.shadow16(row, row, m, W);
                break;
            case TRANSLUCENT:
                k.translucent16(s, row, row, W, blend);
                break;
            case BRIGHTEN:
                k.brighten16(row, row, W, tint);
                break;
            case FILL:
                k.fill16(row, m, W, 0xF800);
                break;
            }
        } else {
            switch (effect) {
            case LIGHT:
                k.light32(row, row, m, W, tint);
                break;
            case SHADOW:
                k.shadow32(row, row, m, W);
                break;
            case TRANSLUCENT:
                k.translucent32(s, row, row, W, blend);
                break;
            case BRIGHTEN:
                k.brighten32(row, row, W, tint);
                break;
            case FILL:
                k.fill32(row, m, W, 0xFF0000);
                break;
            }
        }
    }
}

// Arguments: effect, depth, and the kernel set: 0 the scalar reference, 1 SSE2, 2 AVX2.
void BM_FxKernel(benchmark::State& state) {
    const auto effect = static_cast<Effect>(state.range(0));
    const auto depth = static_cast<int32_t>(state.range(1));
    const FxKernels* const* sets = fx_kernels_available();
    int64_t count = 0;
    while (sets[count]) ++count;
    if (state.range(2) >= count) {
        state.SkipWithError("this processor does not run that kernel set");
        return;
    }
    const FxKernels& k = *sets[state.range(2)];
    state.SetLabel(k.name);
    const FxOffsets tint = fx_offsets(3, -5, 7); // small: the picture changes little per pass
    const FxBlend blend = fx_blend(200);
    Scene work = scene();
    for (auto _ : state) {
        if (depth == 16) {
            run_kernel(k, effect, work.screen16.data(), work.sprite16.data(), work.mask.data(),
                       tint, blend);
            benchmark::DoNotOptimize(work.screen16.data());
        } else {
            run_kernel(k, effect, work.screen32.data(), work.sprite32.data(), work.mask.data(),
                       tint, blend);
            benchmark::DoNotOptimize(work.screen32.data());
        }
        benchmark::ClobberMemory();
    }
    set_pixel_rate(state);
}

void kernel_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"effect", "depth", "set"});
    for (int64_t effect : {LIGHT, SHADOW, TRANSLUCENT, BRIGHTEN, FILL})
        for (int64_t depth : {16, 32})
            for (int64_t set : {0, 1, 2}) b->Args({effect, depth, set});
}
BENCHMARK(BM_FxKernel)->Apply(kernel_arguments);

// A 640 x 480 BMP of `bits` 8 or 24 written for the effect calls, of random pixels.
std::string write_screen_bmp(int32_t bits) {
    const std::string path =
        std::string(VELLANOR_BUILD_DIR) + "/fx_bench_" + std::to_string(bits) + ".bmp";
    BmpFile bmp{W, H, bits, {}};
    std::mt19937 rng(5);
    bmp.pixels.resize(static_cast<size_t>(W) * H);
    for (uint32_t& pixel : bmp.pixels) pixel = static_cast<uint32_t>(rng());
    write_bytes(path, bmp_file_bytes(bmp));
    return path;
}

// The whole call on a headless display, not buffered: clip, lock, kernel, staged copy-back.
void BM_FxCall(benchmark::State& state) {
    const auto effect = static_cast<Effect>(state.range(0));
    const auto depth = static_cast<int32_t>(state.range(1));
    platform_select("headless");
    headless_reset();
    sprites_free_all();
    sprites_init(4);
    if (!screen_open(W, H, depth, "bench") ||
        !sprite_load(1, SPRITE_MODE_MASK, write_screen_bmp(8).c_str()) ||
        !sprite_load(2, SPRITE_MODE_DEFAULT, write_screen_bmp(24).c_str())) {
        state.SkipWithError("no display or sprites");
        return;
    }
    fx_set_light_tint(3, -5, 7);
    for (auto _ : state) {
        switch (effect) {
        case LIGHT:
            fx_light_map(1, 0, 0);
            break;
        case SHADOW:
            fx_shadow(1, 0, 0);
            break;
        case TRANSLUCENT:
            fx_translucent(2, 0, 0, 200);
            break;
        case BRIGHTEN:
            fx_brighten_rect(0, 0, W, H, 3, 2, 1);
            break;
        case FILL:
            fx_fill_mask(1, 0, 0, 255, 0, 0);
            break;
        }
        benchmark::ClobberMemory();
    }
    fx_set_light_tint(0, 0, 0);
    set_pixel_rate(state);
    screen_close();
}

void call_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"effect", "depth"});
    for (int64_t effect : {LIGHT, SHADOW, TRANSLUCENT, BRIGHTEN, FILL})
        for (int64_t depth : {16, 32}) b->Args({effect, depth});
}
BENCHMARK(BM_FxCall)->Apply(call_arguments);

} // namespace
