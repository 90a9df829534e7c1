// What the effects' kernel sets share, one file a set (effects_kernels_scalar.cpp, _sse2.cpp,
// _avx2.cpp): the sets, the scalar row functions every vector form finishes its rows with, the
// SSE2 ones the AVX2 set finishes with or takes as they are, the block forms made from a set's
// row functions, and the vector sets' loop over a block's rows.
#pragma once

#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/vector_support.h"

#include <cstdint>
#include <cstring>

extern const FxKernels fx_scalar_kernels;

// ---------------------------------------------------------------------------------------------
// The scalar row functions (effects_kernels_scalar.cpp), as FxKernels describes them.

void fx_light16_scalar(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                       const FxOffsets& tint);
void fx_light32_scalar(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n,
                       const FxOffsets& tint);
void fx_shadow16_scalar(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n);
void fx_shadow32_scalar(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n);
void fx_fill16_scalar(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour);
void fx_fill32_scalar(uint32_t* out, const uint8_t* mask, int32_t n, uint32_t colour);
void fx_brighten16_scalar(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add);
void fx_brighten32_scalar(const uint32_t* in, uint32_t* out, int32_t n, const FxOffsets& add);
void fx_translucent16_scalar(const uint16_t* sprite, const uint16_t* in, uint16_t* out, int32_t n,
                             const FxBlend& blend);
void fx_translucent32_scalar(const uint32_t* sprite, const uint32_t* in, uint32_t* out, int32_t n,
                             const FxBlend& blend);

template <typename Pixel>
inline void fx_copy_masked_scalar(Pixel* target, const Pixel* work, const uint8_t* mask, int32_t n,
                                  uint8_t unchanged) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != unchanged) target[i] = work[i];
    }
}

template <typename Pixel>
inline void fx_copy_keyed_scalar(Pixel* target, const Pixel* work, const Pixel* sprite, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (sprite[i] != 0) target[i] = work[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Block forms: the rows of a block, each through one kernel and, with a work surface, its
// copy-back, the row functions given at compile time so that every set calls them directly.

template <typename Pixel> inline Pixel* fx_block_row(uint8_t* base, int64_t pitch, int32_t r) {
    return reinterpret_cast<Pixel*>(base + pitch * r);
}

template <typename Shape>
inline const Shape* fx_shape_row(const uint8_t* base, int64_t pitch, int32_t r) {
    return base ? reinterpret_cast<const Shape*>(base + pitch * r) : nullptr;
}

// kernel(in, out, shape) on every row: in place, or into the work row and then copied back
// onto the target by copy_back(target, work, shape).
template <typename Pixel, typename Shape, typename Kernel, typename CopyBack>
inline void fx_each_row(const FxBlock& b, Kernel kernel, CopyBack copy_back) {
    for (int32_t r = 0; r < b.rows; ++r) {
        Pixel* target = fx_block_row<Pixel>(b.target, b.target_pitch, r);
        const Shape* shape = fx_shape_row<Shape>(b.shape, b.shape_pitch, r);
        if (!b.work) {
            kernel(target, target, shape);
            continue;
        }
        Pixel* work = fx_block_row<Pixel>(b.work, b.work_pitch, r);
        kernel(target, work, shape);
        copy_back(target, work, shape);
    }
}

template <typename Pixel, auto Light, auto CopyMasked>
void fx_light_block(const FxBlock& b, const FxOffsets& tint) {
    fx_each_row<Pixel, uint8_t>(
        b, [&](const Pixel* in, Pixel* out, const uint8_t* m) { Light(in, out, m, b.width, tint); },
        [&](Pixel* t, const Pixel* w, const uint8_t* m) { CopyMasked(t, w, m, b.width, 128); });
}

template <typename Pixel, auto Shadow, auto CopyMasked> void fx_shadow_block(const FxBlock& b) {
    fx_each_row<Pixel, uint8_t>(
        b, [&](const Pixel* in, Pixel* out, const uint8_t* m) { Shadow(in, out, m, b.width); },
        [&](Pixel* t, const Pixel* w, const uint8_t* m) { CopyMasked(t, w, m, b.width, 0); });
}

template <typename Pixel, auto Fill> void fx_fill_block(const FxBlock& b, uint32_t colour) {
    for (int32_t r = 0; r < b.rows; ++r) {
        Fill(fx_block_row<Pixel>(b.target, b.target_pitch, r),
             fx_shape_row<uint8_t>(b.shape, b.shape_pitch, r), b.width, static_cast<Pixel>(colour));
    }
}

template <typename Pixel, auto Brighten>
void fx_brighten_block(const FxBlock& b, const FxOffsets& add) {
    fx_each_row<Pixel, uint8_t>(
        b, [&](const Pixel* in, Pixel* out, const uint8_t*) { Brighten(in, out, b.width, add); },
        [&](Pixel* t, const Pixel* w, const uint8_t*) {
            std::memcpy(t, w, static_cast<size_t>(b.width) * sizeof(Pixel));
        });
}

template <typename Pixel, auto Translucent, auto CopyKeyed>
void fx_translucent_block(const FxBlock& b, const FxBlend& blend) {
    fx_each_row<Pixel, Pixel>(
        b,
        [&](const Pixel* in, Pixel* out, const Pixel* s) {
            Translucent(s, in, out, b.width, blend);
        },
        [&](Pixel* t, const Pixel* w, const Pixel* s) { CopyKeyed(t, w, s, b.width); });
}

// The block table of one depth from that depth's row functions.
template <typename Pixel, auto Light, auto Shadow, auto Fill, auto Brighten, auto Translucent,
          auto CopyMasked, auto CopyKeyed>
constexpr FxBlockKernels fx_block_kernels() {
    return {fx_light_block<Pixel, Light, CopyMasked>, fx_shadow_block<Pixel, Shadow, CopyMasked>,
            fx_fill_block<Pixel, Fill>, fx_brighten_block<Pixel, Brighten>,
            fx_translucent_block<Pixel, Translucent, CopyKeyed>};
}

#ifdef VECTOR_SSE2_BASELINE

extern const FxKernels fx_sse2_kernels;
extern const FxKernels fx_avx2_kernels;

// ---------------------------------------------------------------------------------------------
// The SSE2 row functions and 32-bit blocks (effects_kernels_sse2.cpp).

void fx_light16_sse2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                     const FxOffsets& tint);
void fx_light32_sse2(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n,
                     const FxOffsets& tint);
void fx_shadow16_sse2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n);
void fx_shadow32_sse2(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n);
void fx_fill16_sse2(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour);
void fx_fill32_sse2(uint32_t* out, const uint8_t* mask, int32_t n, uint32_t colour);
void fx_brighten16_sse2(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add);
void fx_brighten32_sse2(const uint32_t* in, uint32_t* out, int32_t n, const FxOffsets& add);
void fx_translucent16_sse2(const uint16_t* sprite, const uint16_t* in, uint16_t* out, int32_t n,
                           const FxBlend& blend);
void fx_translucent32_sse2(const uint32_t* sprite, const uint32_t* in, uint32_t* out, int32_t n,
                           const FxBlend& blend);
void fx_copy_masked16_sse2(uint16_t* target, const uint16_t* work, const uint8_t* mask, int32_t n,
                           uint8_t unchanged);
void fx_copy_masked32_sse2(uint32_t* target, const uint32_t* work, const uint8_t* mask, int32_t n,
                           uint8_t unchanged);
void fx_copy_keyed16_sse2(uint16_t* target, const uint16_t* work, const uint16_t* sprite,
                          int32_t n);
void fx_copy_keyed32_sse2(uint32_t* target, const uint32_t* work, const uint32_t* sprite,
                          int32_t n);

void fx_light32_block_sse2(const FxBlock& b, const FxOffsets& tint);
void fx_shadow32_block_sse2(const FxBlock& b);
void fx_fill32_block_sse2(const FxBlock& b, uint32_t colour);
void fx_brighten32_block_sse2(const FxBlock& b, const FxOffsets& add);
void fx_translucent32_block_sse2(const FxBlock& b, const FxBlend& blend);

constexpr FxBlockKernels fx_sse2_blocks32() {
    return {fx_light32_block_sse2, fx_shadow32_block_sse2, fx_fill32_block_sse2,
            fx_brighten32_block_sse2, fx_translucent32_block_sse2};
}

// ---------------------------------------------------------------------------------------------
// The vector sets' blocks: whole steps over the rows, the rests by the row functions.

constexpr int32_t FX_SPRITE_COLUMNS = 32; // the usual sprite's width, whose rows get unrolled steps

// The columns of `b` from `first` on, its pixels `pixel_bytes` wide and the shape's
// `shape_bytes` wide.
inline FxBlock fx_columns_from(const FxBlock& b, int32_t first, int32_t pixel_bytes,
                               int32_t shape_bytes) {
    FxBlock rest = b;
    rest.target += int64_t{first} * pixel_bytes;
    if (rest.work) rest.work += int64_t{first} * pixel_bytes;
    if (rest.shape) rest.shape += int64_t{first} * shape_bytes;
    rest.width -= first;
    return rest;
}

// The whole steps of every row of a block, one template over the lane type: Lanes::Pixel, the
// pixels a step (Lanes::STEP), and Lanes::step, which makes one step in the lanes' instruction
// set (a function compiled without AVX2 can neither hold nor pass its vectors, so the loop over
// rows and columns is shared and the step is each lane type's). `step(in, shape_row, column)`
// gives each step's pixels from the target's. Each result goes straight into the target and,
// when staged, into the work row at the same lanes, so no second pass reads the work row back (a
// wide load of the two stores just made would wait for them to reach the cache). With
// `every_pixel` the effect changes every pixel, and neither row's old pixels are read.
// The rows' steps over `done` columns, or over `fixed_width` when it is not 0: a width known
// here unrolls each row's steps, which for a 32-column block is most of its time.
template <typename Lanes, int32_t fixed_width, bool every_pixel, typename Step>
inline void fx_step_rows(const FxBlock& b, int32_t done, const Step& step) {
    using Pixel = typename Lanes::Pixel;
    const int32_t width = fixed_width ? fixed_width : done;
    // The block's fields in locals: the vector stores may alias `b`, which would reload them.
    auto* target = reinterpret_cast<Pixel*>(b.target);
    auto* work = reinterpret_cast<Pixel*>(b.work);
    const uint8_t* shape = b.shape;
    const int64_t target_pitch = b.target_pitch / int64_t{sizeof(Pixel)};
    const int64_t work_pitch = b.work_pitch / int64_t{sizeof(Pixel)};
    const int64_t shape_pitch = b.shape_pitch;
    const int64_t last_byte = int64_t{width} * int64_t{sizeof(Pixel)} - 1;
    for (int32_t r = b.rows; r > 0; --r) {
        if (r > PREFETCH_ROWS) {
            prefetch_row(target + PREFETCH_ROWS * target_pitch, last_byte);
            if (work) prefetch_row(work + PREFETCH_ROWS * work_pitch, last_byte);
        }
        for (int32_t i = 0; i < width; i += Lanes::STEP) {
            Lanes::template step<every_pixel>(target, work, shape, i, step);
        }
        target += target_pitch;
        if (work) work += work_pitch;
        if (shape) shape += shape_pitch;
    }
}

// The columns done by whole steps (the caller finishes the rest of every row): the rows of the
// usual sprite's width with their steps unrolled, others by the general loop.
template <typename Lanes, bool every_pixel, typename Step>
inline int32_t fx_step_block(const FxBlock& b, const Step& step) {
    const int32_t done = b.width & ~(Lanes::STEP - 1);
    if (done == 0) return 0;
    if (done == FX_SPRITE_COLUMNS)
        fx_step_rows<Lanes, FX_SPRITE_COLUMNS, every_pixel>(b, done, step);
    else
        fx_step_rows<Lanes, 0, every_pixel>(b, done, step);
    return done;
}

#endif // VECTOR_SSE2_BASELINE
