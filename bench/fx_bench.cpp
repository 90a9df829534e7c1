// The effects' kernels over a full 640 x 480 screen at 16 and 32 bits, each beside the plain
// scalar reference of the same kernel; the whole effect calls on a headless display; small
// effects per pixel beside a whole-screen call and beside copies of the same blocks; and
// buffered drawing's cost beside none.
#include "bench/side_by_side.h"
#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/screen.h"
#include "tests/support/file_fixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;
constexpr int32_t SMALL = 32; // the size of a small effect's block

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

// A `width` x `height` BMP of `bits` 8 or 24 written for the effect calls, of random pixels.
std::string write_bmp(int32_t bits, int32_t width = W, int32_t height = H) {
    const std::string path = std::string(VELLANOR_BUILD_DIR) + "/fx_bench_" + std::to_string(bits) +
                             "_" + std::to_string(width) + ".bmp";
    BmpFile bmp{width, height, bits, {}};
    std::mt19937 rng(5);
    bmp.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t& pixel : bmp.pixels) pixel = static_cast<uint32_t>(rng());
    write_bytes(path, bmp_file_bytes(bmp));
    return path;
}

// One effect call with the mask in `mask_slot`, the sprite in `sprite_slot`, at (x, y); the
// brightened rectangle is `width` x `height`.
void call_effect(Effect effect, int32_t mask_slot, int32_t sprite_slot, int32_t x, int32_t y,
                 int32_t width, int32_t height) {
    switch (effect) {
    case LIGHT:
        fx_light_map(mask_slot, x, y);
        break;
    case SHADOW:
        fx_shadow(mask_slot, x, y);
        break;
    case TRANSLUCENT:
        fx_translucent(sprite_slot, x, y, 200);
        break;
    case BRIGHTEN:
        fx_brighten_rect(x, y, width, height, 3, 2, 1);
        break;
    case FILL:
        fx_fill_mask(mask_slot, x, y, 255, 0, 0);
        break;
    }
}

// A headless display with the whole-screen mask and sprite in slots 1 and 2 and 32 x 32 ones in
// slots 3 and 4; false when something is missing.
bool open_effects_display(int32_t depth) {
    platform_select("headless");
    headless_reset();
    sprites_free_all();
    sprites_init(4);
    return screen_open(W, H, depth, "bench") &&
           sprite_load(1, SPRITE_MODE_MASK, write_bmp(8).c_str()) &&
           sprite_load(2, SPRITE_MODE_DEFAULT, write_bmp(24).c_str()) &&
           sprite_load(3, SPRITE_MODE_MASK, write_bmp(8, SMALL, SMALL).c_str()) &&
           sprite_load(4, SPRITE_MODE_DEFAULT, write_bmp(24, SMALL, SMALL).c_str());
}

// The whole call on a headless display, not buffered: clip, lock, kernel, staged copy-back.
void BM_FxCall(benchmark::State& state) {
    const auto effect = static_cast<Effect>(state.range(0));
    const auto depth = static_cast<int32_t>(state.range(1));
    if (!open_effects_display(depth)) {
        state.SkipWithError("no display or sprites");
        return;
    }
    fx_set_light_tint(3, -5, 7);
    for (auto _ : state) {
        call_effect(effect, 1, 2, 0, 0, W, H);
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

constexpr int32_t COUNT = 300; // small effects a frame

// The top left corners of COUNT small blocks at places over the screen, the same every run.
std::vector<std::pair<int32_t, int32_t>> small_places() {
    std::mt19937 rng(13);
    std::vector<std::pair<int32_t, int32_t>> at;
    for (int32_t i = 0; i < COUNT; ++i)
        at.emplace_back(static_cast<int32_t>(rng() % (W - SMALL)),
                        static_cast<int32_t>(rng() % (H - SMALL)));
    return at;
}

// 300 small effects at places over the screen, per pixel, beside one whole-screen call per pixel.
void BM_FxSmallBesideWhole(benchmark::State& state) {
    const auto effect = static_cast<Effect>(state.range(0));
    const auto depth = static_cast<int32_t>(state.range(1));
    if (!open_effects_display(depth)) {
        state.SkipWithError("no display or sprites");
        return;
    }
    const std::vector<std::pair<int32_t, int32_t>> at = small_places();
    fx_set_light_tint(3, -5, 7);
    // Per pixel: the small calls cover COUNT blocks, the whole call W x H pixels; the helper's
    // unit is a pixel of the small calls, so the whole call runs as often as it covers as many.
    constexpr double SMALL_PIXELS = double{COUNT} * SMALL * SMALL;
    const int32_t whole_calls = static_cast<int32_t>(SMALL_PIXELS / (W * H) + 0.5);
    const double whole_share = SMALL_PIXELS / (double{whole_calls} * W * H);
    run_side_by_side(
        state, 1, SMALL_PIXELS,
        [&] {
            for (const auto& [x, y] : at) call_effect(effect, 3, 4, x, y, SMALL, SMALL);
        },
        [&] {
            for (int32_t i = 0; i < whole_calls; ++i) call_effect(effect, 1, 2, 0, 0, W, H);
        });
    // The floor ran over whole_calls screens, not exactly SMALL_PIXELS: put it per pixel.
    state.counters["floor_ns"] = state.counters["floor_ns"] * whole_share;
    state.counters["ratio"] = state.counters["ours_ns"] / state.counters["floor_ns"];
    fx_set_light_tint(0, 0, 0);
    screen_close();
}
BENCHMARK(BM_FxSmallBesideWhole)->Apply(call_arguments);

// The same 300 small effects beside the same blocks' rows copied with memcpy from a 32 x 32
// source into the surfaces the effect writes (unbuffered: the drawing target and the work
// surface, the fill only the target): the lines those places touch, which a whole-screen call
// (above) streams fewer of per pixel.
void BM_FxSmallBesideBlockCopies(benchmark::State& state) {
    const auto effect = static_cast<Effect>(state.range(0));
    const auto depth = static_cast<int32_t>(state.range(1));
    if (!open_effects_display(depth)) {
        state.SkipWithError("no display or sprites");
        return;
    }
    const std::vector<std::pair<int32_t, int32_t>> at = small_places();
    call_effect(effect, 3, 4, 0, 0, SMALL, SMALL); // the first effect makes the work surface
    Surface* surfaces[] = {display_state().back_buffer, display_state().work_surface};
    if (!surfaces[1]) {
        state.SkipWithError("no work surface");
        screen_close();
        return;
    }
    const int32_t written = effect == FILL ? 1 : 2;
    const size_t row_bytes = static_cast<size_t>(SMALL) * (depth / 8);
    std::vector<uint8_t> block(row_bytes * SMALL, 0x5A);
    fx_set_light_tint(3, -5, 7);
    run_side_by_side(
        state, 1, double{COUNT} * SMALL * SMALL,
        [&] {
            for (const auto& [x, y] : at) call_effect(effect, 3, 4, x, y, SMALL, SMALL);
        },
        [&] {
            for (const auto& [x, y] : at) {
                for (int32_t i = 0; i < written; ++i) {
                    const Surface* s = surfaces[i];
                    uint8_t* to = s->pixels + static_cast<ptrdiff_t>(y) * s->pitch +
                                  static_cast<ptrdiff_t>(x) * (depth / 8);
                    for (int32_t r = 0; r < SMALL; ++r, to += s->pitch)
                        std::memcpy(to, block.data() + r * row_bytes, row_bytes);
                }
            }
        });
    fx_set_light_tint(0, 0, 0);
    screen_close();
}
BENCHMARK(BM_FxSmallBesideBlockCopies)->Apply(call_arguments);

// A frame of 10 small effects in buffered drawing (begin, the effects, end) beside the same 10
// effects unbuffered; fixed_us is what buffered drawing adds to the frame, memcpy_us what one
// memcpy of the work surface's bytes costs (into a buffer of its own, after the timed turns).
void BM_FxBufferedBesideUnbuffered(benchmark::State& state) {
    const auto depth = static_cast<int32_t>(state.range(0));
    if (!open_effects_display(depth)) {
        state.SkipWithError("no display or sprites");
        return;
    }
    const Effect effects[] = {LIGHT, SHADOW, TRANSLUCENT, BRIGHTEN, FILL};
    auto ten_effects = [&] {
        for (int32_t i = 0; i < 10; ++i)
            call_effect(effects[i % 5], 3, 4, 40 + 50 * i, 30 + 40 * i, SMALL, SMALL);
    };
    run_side_by_side(
        state, 4, 1,
        [&] {
            fx_begin_buffered();
            ten_effects();
            fx_end_buffered();
            display_state().buffered = 0; // as a new frame would after sprites_init
        },
        ten_effects);
    state.counters["fixed_us"] = (state.counters["ours_ns"] - state.counters["floor_ns"]) / 1000.0;
    // What the whole-surface copy that ends buffered drawing costs at the least: one memcpy.
    const Surface& work = *display_state().work_surface;
    const size_t bytes = static_cast<size_t>(work.pitch) * static_cast<size_t>(work.height);
    std::vector<uint8_t> copy(bytes);
    constexpr int32_t COPIES = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < COPIES; ++i) {
        std::memcpy(copy.data(), work.pixels, bytes);
        benchmark::ClobberMemory();
    }
    state.counters["memcpy_us"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        COPIES;
    screen_close();
}
BENCHMARK(BM_FxBufferedBesideUnbuffered)->ArgName("depth")->Arg(16)->Arg(32);

} // namespace
