// The per-pixel kernels of the sprite effects, one row at a time: a plain scalar set, which is
// the reference, and vector sets chosen by what the processor offers, all giving equal results.
#pragma once

#include <cstdint>

// Per-channel offsets on a 0..255 scale (light tint, brightening). Offsets beyond the limit
// saturate every result anyway, so they are held to it and the sums stay small.
constexpr int32_t FX_OFFSET_LIMIT = 512;

struct FxOffsets {
    int32_t red, green, blue;
};

FxOffsets fx_offsets(int32_t red, int32_t green, int32_t blue);

// The weights of one translucent blend. The vector kernels compute blend_table's entries
// [i][alpha] and [i][inverse] as (i * 256 * multiplier) >> (16 + shift), exact for every i.
struct FxBlend {
    int32_t alpha;   // 1..255
    int32_t inverse; // 256 - alpha
    bool half;       // the even mix
    uint16_t alpha_multiplier, inverse_multiplier;
    int32_t alpha_shift, inverse_shift;
    bool exact; // both multipliers reproduce their table columns (the vector forms need it)
};

// Clamps the opacity as fx_translucent does: -1 asks for the even mix, then 1..255.
FxBlend fx_blend(int32_t alpha);

// A block of rows for the block kernels: the target's rows; the work surface's rows at the same
// place, or null for results straight into the target; the shape's rows (mask bytes or sprite
// pixels, none for a brightened rectangle).
struct FxBlock {
    uint8_t* target;
    int64_t target_pitch;
    uint8_t* work;
    int64_t work_pitch;
    const uint8_t* shape;
    int64_t shape_pitch;
    int32_t width, rows;
};

// The effects over a block at one pixel depth. With a work surface, each row's results go to
// the work row and then onto the target at the pixels the kernel changed.
struct FxBlockKernels {
    void (*light)(const FxBlock& block, const FxOffsets& tint);
    void (*shadow)(const FxBlock& block);
    void (*fill)(const FxBlock& block, uint32_t colour); // always straight into the target
    void (*brighten)(const FxBlock& block, const FxOffsets& add);
    void (*translucent)(const FxBlock& block, const FxBlend& blend);
};

// Each kernel handles `n` pixels of one row. Results go to `out` only at the pixels the kernel
// changes; `in` and `out` may be the same row.
struct FxKernels {
    const char* name;
    // mask bytes other than 128: every channel + (m - 128) + tint, saturated
    void (*light16)(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                    const FxOffsets& tint);
    void (*light32)(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n,
                    const FxOffsets& tint);
    // mask bytes other than 0: every channel halved
    void (*shadow16)(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n);
    void (*shadow32)(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n);
    // mask bytes other than 0: the colour
    void (*fill16)(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour);
    void (*fill32)(uint32_t* out, const uint8_t* mask, int32_t n, uint32_t colour);
    // every pixel: every channel + the addition, saturated
    void (*brighten16)(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add);
    void (*brighten32)(const uint32_t* in, uint32_t* out, int32_t n, const FxOffsets& add);
    // sprite pixels other than 0: the sprite blended over the picture
    void (*translucent16)(const uint16_t* sprite, const uint16_t* in, uint16_t* out, int32_t n,
                          const FxBlend& blend);
    void (*translucent32)(const uint32_t* sprite, const uint32_t* in, uint32_t* out, int32_t n,
                          const FxBlend& blend);
    // The copy-back of staged results: `work` onto `target` where the mask byte is not
    // `unchanged`, or where the sprite pixel is not 0.
    void (*copy_masked16)(uint16_t* target, const uint16_t* work, const uint8_t* mask, int32_t n,
                          uint8_t unchanged);
    void (*copy_masked32)(uint32_t* target, const uint32_t* work, const uint8_t* mask, int32_t n,
                          uint8_t unchanged);
    void (*copy_keyed16)(uint16_t* target, const uint16_t* work, const uint16_t* sprite, int32_t n);
    void (*copy_keyed32)(uint32_t* target, const uint32_t* work, const uint32_t* sprite, int32_t n);
    // The block forms of the kernels above: [0] 16 bits, [1] 32 bits.
    FxBlockKernels blocks[2];
};

// The block kernels of `set` for a display of `depth` bits; null for depths the effects leave.
const FxBlockKernels* fx_block_kernels(const FxKernels& set, int32_t depth);

// The fastest set this processor runs (chosen once).
const FxKernels& fx_kernels();
// The plain scalar reference.
const FxKernels& fx_kernels_scalar();
// Every set this processor runs, scalar first, ended by null: for tests and benchmarks.
const FxKernels* const* fx_kernels_available();
