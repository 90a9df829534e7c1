// The effects' kernels over a full 640 x 480 screen at 16 and 32 bits, each beside the plain
// scalar reference of the same kernel; the whole effect calls on a headless display; small
// effects per pixel beside a whole-screen call and beside their floors at the same blocks; and
// buffered drawing's cost beside none.
#include "bench/side_by_side.h"
#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/vector_support.h"
#include "tests/support/file_fixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The plain-arithmetic floor: each effect's arithmetic on one 32-pixel row in a plain loop that
// the compiler vectorises (for AVX2 where the processor has it), written apart from the effect
// kernels. Every lane is computed and stored; `keep` lanes store their old pixel again. The
// result goes into the target and, with a work row, into the work row at the same pixels.
struct FloorArgs {
    Effect effect;
    int32_t delta_red, delta_green, delta_blue; // the light tint or the brightening
    uint32_t colour;                            // the fill's packed colour
    FxBlend blend;
};

inline int32_t floor_clamp(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The blend's table entry for channel value c (0..255) and one weight.
inline uint32_t floor_weigh(uint32_t c, uint32_t multiplier, uint32_t shift) {
    return ((c << 8) * multiplier) >> (16 + shift);
}

// One pixel's result from its old value `p`, the mask byte `m` and the sprite pixel `s`, and
// whether the pixel keeps its old value instead.
template <typename Pixel, Effect effect>
[[gnu::always_inline]] inline uint32_t floor_pixel(const FloorArgs& a, uint32_t p, int32_t m,
                                                   uint32_t s, bool* keep) {
    constexpr bool wide = sizeof(Pixel) == 4;
    // The three channels on the 0..255 scale.
    const int32_t blue = wide ? static_cast<int32_t>(p & 0xFF) : static_cast<int32_t>(p & 31) * 8;
    const int32_t green =
        wide ? static_cast<int32_t>((p >> 8) & 0xFF) : static_cast<int32_t>((p >> 5) & 63) * 4;
    const int32_t red =
        wide ? static_cast<int32_t>((p >> 16) & 0xFF) : static_cast<int32_t>(p >> 11) * 8;
    if constexpr (effect == LIGHT || effect == BRIGHTEN) {
        const int32_t delta = effect == LIGHT ? m - 128 : 0;
        *keep = effect == LIGHT && m == 128;
        const int32_t b = floor_clamp(blue + delta + a.delta_blue);
        const int32_t g = floor_clamp(green + delta + a.delta_green);
        const int32_t r = floor_clamp(red + delta + a.delta_red);
        return wide ? static_cast<uint32_t>(b | (g << 8) | (r << 16))
                    : static_cast<uint32_t>((b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11));
    } else if constexpr (effect == SHADOW) {
        *keep = m == 0;
        return wide ? (p >> 1) & 0x7F7F7F : (p >> 1) & 0x7BEF;
    } else if constexpr (effect == FILL) {
        *keep = m == 0;
        return a.colour;
    } else {
        const uint32_t am = a.blend.alpha_multiplier, as = a.blend.alpha_shift;
        const uint32_t im = a.blend.inverse_multiplier, is = a.blend.inverse_shift;
        *keep = s == 0;
        if (wide) {
            uint32_t result = 0;
            for (uint32_t shift = 0; shift <= 16; shift += 8) {
                const uint32_t v = floor_weigh((s >> shift) & 0xFF, am, as) +
                                   floor_weigh((p >> shift) & 0xFF, im, is);
                result |= (v > 255 ? 255 : v) << shift;
            }
            return result;
        }
        const uint32_t b = floor_weigh((s & 31) * 4, am, as) + floor_weigh((p & 31) * 4, im, is);
        const uint32_t g =
            floor_weigh(((s >> 5) & 63) * 2, am, as) + floor_weigh(((p >> 5) & 63) * 2, im, is);
        const uint32_t r = floor_weigh((s >> 11) * 4, am, as) + floor_weigh((p >> 11) * 4, im, is);
        return (b > 255 ? 31 : b >> 2) | ((g > 255 ? 63 : g >> 1) << 5) |
               ((r > 255 ? 31 : r >> 2) << 11);
    }
}

// One block's rows, into the target and the work surface or (without `work`) the target alone;
// taken whole into each caller, so that the AVX2 one is compiled for AVX2 throughout.
template <typename Pixel, Effect effect>
[[gnu::always_inline]] inline void
floor_block(const FloorArgs& args, uint8_t* target, int64_t target_pitch, uint8_t* work,
            int64_t work_pitch, const uint8_t* mask, int64_t mask_pitch, const uint8_t* sprite,
            int64_t sprite_pitch) {
    const FloorArgs a = args;
    for (int32_t r = 0; r < SMALL; ++r) {
        Pixel* __restrict t = reinterpret_cast<Pixel*>(target + r * target_pitch);
        const uint8_t* __restrict m = mask + r * mask_pitch;
        const Pixel* __restrict s = reinterpret_cast<const Pixel*>(sprite + r * sprite_pitch);
        if (work) {
            Pixel* __restrict w = reinterpret_cast<Pixel*>(work + r * work_pitch);
            for (int32_t i = 0; i < SMALL; ++i) {
                const Pixel old = t[i], old_work = w[i]; // read whole: no branch in the loop
                bool keep = false;
                const uint32_t fresh = floor_pixel<Pixel, effect>(a, old, m[i], s[i], &keep);
                t[i] = static_cast<Pixel>(keep ? old : fresh);
                w[i] = static_cast<Pixel>(keep ? old_work : fresh);
            }
        } else {
            for (int32_t i = 0; i < SMALL; ++i) {
                const Pixel old = t[i];
                bool keep = false;
                const uint32_t fresh = floor_pixel<Pixel, effect>(a, old, m[i], s[i], &keep);
                t[i] = static_cast<Pixel>(keep ? old : fresh);
            }
        }
    }
}

using FloorBlock = void (*)(const FloorArgs&, uint8_t*, int64_t, uint8_t*, int64_t, const uint8_t*,
                            int64_t, const uint8_t*, int64_t);

template <typename Pixel, Effect effect>
VECTOR_TARGET_AVX2 void floor_block_avx2(const FloorArgs& a, uint8_t* target, int64_t tp,
                                         uint8_t* work, int64_t wp, const uint8_t* mask, int64_t mp,
                                         const uint8_t* sprite, int64_t sp) {
    floor_block<Pixel, effect>(a, target, tp, work, wp, mask, mp, sprite, sp);
}

template <typename Pixel> FloorBlock floor_block_for(Effect effect, bool avx2) {
    switch (effect) {
    case LIGHT:
        return avx2 ? floor_block_avx2<Pixel, LIGHT> : floor_block<Pixel, LIGHT>;
    case SHADOW:
        return avx2 ? floor_block_avx2<Pixel, SHADOW> : floor_block<Pixel, SHADOW>;
    case TRANSLUCENT:
        return avx2 ? floor_block_avx2<Pixel, TRANSLUCENT> : floor_block<Pixel, TRANSLUCENT>;
    case BRIGHTEN:
        return avx2 ? floor_block_avx2<Pixel, BRIGHTEN> : floor_block<Pixel, BRIGHTEN>;
    case FILL:
        break;
    }
    return avx2 ? floor_block_avx2<Pixel, FILL> : floor_block<Pixel, FILL>;
}

bool floor_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The same 300 small effects beside their two floors at the same places, in the surfaces the
// effect writes (unbuffered: the drawing target and the work surface, the fill only the
// target): the blocks' rows copied with memcpy from a 32 x 32 source (`copy_ns`), and the
// effect's arithmetic in a plain vector loop (`arithmetic_ns`). `floor_ns` is the cheaper, and
// `ratio` ours over it. Ours and the two floors run in turns within each iteration.
void BM_FxSmallBesideFloors(benchmark::State& state) {
    const auto effect = static_cast<Effect>(state.range(0));
    const auto depth = static_cast<int32_t>(state.range(1));
    if (!open_effects_display(depth)) {
        state.SkipWithError("no display or sprites");
        return;
    }
    const std::vector<std::pair<int32_t, int32_t>> at = small_places();
    call_effect(effect, 3, 4, 0, 0, SMALL, SMALL); // the first effect makes the work surface
    Surface* surfaces[] = {display_state().back_buffer, display_state().work_surface};
    const Surface* mask = sprite_slot(3) ? sprite_slot(3)->surface : nullptr;
    const Surface* sprite = sprite_slot(4) ? sprite_slot(4)->surface : nullptr;
    if (!surfaces[1] || !mask || !sprite) {
        state.SkipWithError("no work surface or shapes");
        screen_close();
        return;
    }
    const int32_t written = effect == FILL ? 1 : 2;
    const int32_t bytes = depth / 8;
    const size_t row_bytes = static_cast<size_t>(SMALL) * bytes;
    std::vector<uint8_t> block(row_bytes * SMALL, 0x5A);
    FloorArgs args{effect,       3, -5, 7, surface_pack_colour(depth, 255, 0, 0) & 0xFFFFFF,
                   fx_blend(200)};
    if (effect == BRIGHTEN) args.delta_red = 3, args.delta_green = 2, args.delta_blue = 1;
    const FloorBlock arithmetic = depth == 16 ? floor_block_for<uint16_t>(effect, floor_has_avx2())
                                              : floor_block_for<uint32_t>(effect, floor_has_avx2());
    auto at_pixel = [&](const Surface* s, int32_t x, int32_t y) {
        return s->pixels + static_cast<ptrdiff_t>(y) * s->pitch + static_cast<ptrdiff_t>(x) * bytes;
    };
    fx_set_light_tint(3, -5, 7);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, copy{}, plain{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (const auto& [x, y] : at) call_effect(effect, 3, 4, x, y, SMALL, SMALL);
        benchmark::ClobberMemory();
        const Clock::time_point copied = Clock::now();
        for (const auto& [x, y] : at) {
            for (int32_t i = 0; i < written; ++i) {
                const Surface* s = surfaces[i];
                uint8_t* to = at_pixel(s, x, y);
                for (int32_t r = 0; r < SMALL; ++r, to += s->pitch)
                    std::memcpy(to, block.data() + r * row_bytes, row_bytes);
            }
        }
        benchmark::ClobberMemory();
        const Clock::time_point computed = Clock::now();
        for (const auto& [x, y] : at) {
            const Surface* work = effect == FILL ? nullptr : surfaces[1];
            arithmetic(args, at_pixel(surfaces[0], x, y), surfaces[0]->pitch,
                       work ? at_pixel(work, x, y) : nullptr, work ? work->pitch : 0, mask->pixels,
                       mask->pitch, sprite->pixels, sprite->pitch);
        }
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        ours += copied - start;
        copy += computed - copied;
        plain += end - computed;
    }
    const double units = static_cast<double>(state.iterations()) * COUNT * SMALL * SMALL;
    const auto per_pixel = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / units;
    };
    const double floor_ns = std::min(per_pixel(copy), per_pixel(plain));
    state.counters["ours_ns"] = per_pixel(ours);
    state.counters["copy_ns"] = per_pixel(copy);
    state.counters["arithmetic_ns"] = per_pixel(plain);
    state.counters["floor_ns"] = floor_ns;
    state.counters["ratio"] = floor_ns > 0 ? per_pixel(ours) / floor_ns : 0;
    fx_set_light_tint(0, 0, 0);
    screen_close();
}
BENCHMARK(BM_FxSmallBesideFloors)->Apply(call_arguments);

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
