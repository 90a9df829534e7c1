// The effects' scalar kernels: one pixel at a time, channel by channel. They are the reference
// the vector sets are tested against, and the vector forms finish their rows with them.
#include "runtime/screen/display_state.h"
#include "runtime/screen/effects_kernels_parts.h"

#include <algorithm>

namespace {

// Lights, shadows, fills, brightens and blends rows of 5-6-5 and 8-bit-a-channel pixels. The row
// functions walk n columns; all but the brighten pair test a mask byte or sprite pixel first and
// leave out unwritten where it means no change. A separate work row therefore holds stale pixels
// in those columns, and the copy-back has to skip by the same test. Input and output may be the
// same row, since a result depends only on its own column. The table at the end offers the
// functions singly and as block forms built from them.
inline int32_t saturate(int32_t value) {
    return value <= 0 ? 0 : (value > 255 ? 255 : value);
}

// Channels are widened to steps of 8 or 4 so that delta and tint act on a 0 to 255 scale, then
// narrowed again. Blue 31 with delta 20 and no tint gives 248 + 20 = 268, clamped to 255, and 255
// / 8 is 31 again. Clamping before the division keeps each result inside its bit field.
inline uint16_t light_pixel16(uint16_t p, int32_t delta, const FxOffsets& t) {
    const int32_t blue = saturate((p & 31) * 8 + delta + t.blue) / 8;
    const int32_t green = saturate(((p >> 5) & 63) * 4 + delta + t.green) / 4;
    const int32_t red = saturate((p >> 11) * 8 + delta + t.red) / 8;
    return static_cast<uint16_t>(blue | (green << 5) | (red << 11));
}

// The top byte of p is dropped, so the result has it zero.
inline uint32_t light_pixel32(uint32_t p, int32_t delta, const FxOffsets& t) {
    const int32_t blue = saturate(static_cast<int32_t>(p & 0xFF) + delta + t.blue);
    const int32_t green = saturate(static_cast<int32_t>((p >> 8) & 0xFF) + delta + t.green);
    const int32_t red = saturate(static_cast<int32_t>((p >> 16) & 0xFF) + delta + t.red);
    return static_cast<uint32_t>(blue | (green << 8) | (red << 16));
}

// The sum is not clamped here; the callers limit it.
inline int32_t blend_channel(int32_t s, int32_t d, const FxBlend& b) {
    return blend_table[s][b.alpha] + blend_table[d][b.inverse];
}

inline uint16_t translucent_pixel16(uint16_t s, uint16_t d, const FxBlend& b) {
    if (b.half) {
        // Each half loses its lowest bit before the addition, so no sum carries into the next
        // channel: blue reaches at most 15 + 15 = 30. Two full blues thus give 30, not 31.
        const int32_t blue = ((s >> 1) & 0xF) + ((d >> 1) & 0xF);
        const int32_t green = ((s >> 1) & 0x3E0) + ((d >> 1) & 0x3E0);
        const int32_t red = ((s >> 1) & 0x7800) + ((d >> 1) & 0x7800);
        return static_cast<uint16_t>(blue | green | red);
    }
    // The table's first index stays within 124 for blue and red and 126 for green.
    int32_t blue = blend_channel((s & 31) * 4, (d & 31) * 4, b);
    int32_t green = blend_channel(((s >> 5) & 63) * 2, ((d >> 5) & 63) * 2, b);
    int32_t red = blend_channel((s >> 11) * 4, (d >> 11) * 4, b);
    blue = blue > 255 ? 31 : blue >> 2;
    green = green > 255 ? 63 : green >> 1;
    red = red > 255 ? 31 : red >> 2;
    return static_cast<uint16_t>(blue | (green << 5) | (red << 11));
}

inline uint32_t translucent_pixel32(uint32_t s, uint32_t d, const FxBlend& b) {
    // The mask removes the bit each channel's shift drops into the one below; 127 + 127 = 254
    // still fits a byte.
    if (b.half) return ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F);
    uint32_t result = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t value = blend_channel((s >> shift) & 0xFF, (d >> shift) & 0xFF, b);
        result |= static_cast<uint32_t>(std::min(value, 255)) << shift;
    }
    return result;
}

} // namespace

void fx_light16_scalar(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                       const FxOffsets& tint) {
    for (int32_t i = 0; i < n; ++i) {
        // 128 is the neutral level: such a pixel stays as it is even when the tint is not zero.
        // Other mask values give a delta from -128 to 127.
        if (mask[i] != 128) out[i] = light_pixel16(in[i], mask[i] - 128, tint);
    }
}

void fx_light32_scalar(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n,
                       const FxOffsets& tint) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 128) out[i] = light_pixel32(in[i], mask[i] - 128, tint);
    }
}

void fx_shadow16_scalar(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // 0x7BEF clears bits 4, 10 and 15, where the shift leaves a neighbour's low bit or
        // nothing: 0xFFFF becomes 0x7BEF, that is 15, 31, 15. Any nonzero mask byte darkens
        // equally.
        if (mask[i] != 0) out[i] = static_cast<uint16_t>((in[i] >> 1) & 0x7BEF);
    }
}

void fx_shadow32_scalar(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 0) out[i] = (in[i] >> 1) & 0x7F7F7F;
    }
}

void fx_fill16_scalar(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 0) out[i] = colour;
    }
}

void fx_fill32_scalar(uint32_t* out, const uint8_t* mask, int32_t n, uint32_t colour) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 0) out[i] = colour;
    }
}

void fx_brighten16_scalar(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add) {
    // With no mask, every column of out is written, which lets the block form copy whole rows
    // back.
    for (int32_t i = 0; i < n; ++i) out[i] = light_pixel16(in[i], 0, add);
}

void fx_brighten32_scalar(const uint32_t* in, uint32_t* out, int32_t n, const FxOffsets& add) {
    for (int32_t i = 0; i < n; ++i) out[i] = light_pixel32(in[i], 0, add);
}

void fx_translucent16_scalar(const uint16_t* sprite, const uint16_t* in, uint16_t* out, int32_t n,
                             const FxBlend& blend) {
    for (int32_t i = 0; i < n; ++i) {
        if (sprite[i] != 0) out[i] = translucent_pixel16(sprite[i], in[i], blend);
    }
}

void fx_translucent32_scalar(const uint32_t* sprite, const uint32_t* in, uint32_t* out, int32_t n,
                             const FxBlend& blend) {
    for (int32_t i = 0; i < n; ++i) {
        // The whole word is tested, so 0xFF000000 is not skipped but blended as black.
        if (sprite[i] != 0) out[i] = translucent_pixel32(sprite[i], in[i], blend);
    }
}

// The entries are positional and must follow the field order of FxKernels, with the 16-bit block
// table before the 32-bit one.
const FxKernels fx_scalar_kernels{
    "scalar",
    fx_light16_scalar,
    fx_light32_scalar,
    fx_shadow16_scalar,
    fx_shadow32_scalar,
    fx_fill16_scalar,
    fx_fill32_scalar,
    fx_brighten16_scalar,
    fx_brighten32_scalar,
    fx_translucent16_scalar,
    fx_translucent32_scalar,
    fx_copy_masked_scalar<uint16_t>,
    fx_copy_masked_scalar<uint32_t>,
    fx_copy_keyed_scalar<uint16_t>,
    fx_copy_keyed_scalar<uint32_t>,
    {fx_block_kernels<uint16_t, fx_light16_scalar, fx_shadow16_scalar, fx_fill16_scalar,
                      fx_brighten16_scalar, fx_translucent16_scalar,
                      fx_copy_masked_scalar<uint16_t>, fx_copy_keyed_scalar<uint16_t>>(),
     fx_block_kernels<uint32_t, fx_light32_scalar, fx_shadow32_scalar, fx_fill32_scalar,
                      fx_brighten32_scalar, fx_translucent32_scalar,
                      fx_copy_masked_scalar<uint32_t>, fx_copy_keyed_scalar<uint32_t>>()},
};
