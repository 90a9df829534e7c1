// The effects' SSE2 kernels: eight 16-bit or four 32-bit pixels a step, each row's rest by the
// scalar kernels.
#include "runtime/screen/effects_kernels_parts.h"

// Only x86 builds, which have SSE2 throughout, carry the vector sets.
#ifdef VECTOR_SSE2_BASELINE
#include <immintrin.h>

namespace {

// Loads and stores are the unaligned forms because the kernels step through rows from whatever
// pixel a row starts at, so no 16-byte alignment can be assumed.
inline __m128i load128(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void store128(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Reads exactly eight bytes and widens them with zeros, so a mask byte of 200 becomes the lane
// value 200 and not a negative number.
inline __m128i load_mask8(const uint8_t* mask) { // eight mask bytes as 16-bit lanes
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)),
                             _mm_setzero_si128());
}
inline __m128i load_mask4(const uint8_t* mask) { // four mask bytes as 32-bit lanes
    int32_t bytes;
    // The copy reads just four bytes, at any alignment, so the last step of a row does not touch
    // mask bytes beyond its own pixels.
    std::memcpy(&bytes, mask, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
}
// `keep` lanes take `old`, the others `fresh`.
inline __m128i select128(__m128i keep, __m128i old, __m128i fresh) {
    // Works bit by bit, so `keep` must be all ones or all zeros in each lane, as the compare
    // instructions produce it; a partial mask would mix bits of both pixels.
    return _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, fresh));
}
// The lanes are compared as signed numbers, so a sum that went below zero becomes 0 rather than a
// large value: -8 gives 0, 300 gives 255.
inline __m128i saturate16(__m128i v) { // each 16-bit lane into 0..255
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// The three channels of eight 5-6-5 pixels on the 0..255 scale, each moved by `delta` plus
// its offset, saturated and packed again.
inline __m128i offset_pixels16(__m128i p, __m128i delta, const FxOffsets& t) {
    // Each field is moved to the top of an 8-bit value with its low bits zero: a blue field of 16
    // becomes 128. An added 7 gives 135, which packs back to 16, so small additions can vanish,
    // while -1 gives 127 and packs to 15.
    const __m128i blue = _mm_and_si128(_mm_slli_epi16(p, 3), _mm_set1_epi16(0xF8));
    const __m128i green = _mm_and_si128(_mm_srli_epi16(p, 3), _mm_set1_epi16(0xFC));
    const __m128i red = _mm_and_si128(_mm_srli_epi16(p, 8), _mm_set1_epi16(0xF8));
    // The sums are taken in signed 16-bit lanes, leaving room below 0 and above 255 until the
    // clamp. Clamping must come before packing, or an overflowing channel would spill into its
    // neighbour.
    const __m128i b = saturate16(
        _mm_add_epi16(blue, _mm_add_epi16(delta, _mm_set1_epi16(static_cast<int16_t>(t.blue)))));
    const __m128i g = saturate16(
        _mm_add_epi16(green, _mm_add_epi16(delta, _mm_set1_epi16(static_cast<int16_t>(t.green)))));
    const __m128i r = saturate16(
        _mm_add_epi16(red, _mm_add_epi16(delta, _mm_set1_epi16(static_cast<int16_t>(t.red)))));
    // Red and green need their low bits cleared before they move left, or those bits would land in
    // the field below. Blue needs no mask, since the right shift drops its low three bits.
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0xF8)), 8),
                                     _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(0xFC)), 3)),
                        _mm_srli_epi16(b, 3));
}

// Four 32-bit pixels, every channel moved by its lane of `delta_low` (pixels 0, 1) and
// `delta_high` (pixels 2, 3), saturated; the top byte 0.
inline __m128i offset_pixels32(__m128i p, __m128i delta_low, __m128i delta_high) {
    // Widening the bytes to 16 bits gives every channel room for negative and large sums. The pack
    // then saturates to 0..255 by itself, so saturate16 is not needed here.
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), delta_low);
    const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(p, zero), delta_high);
    return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
}

// The lane order follows the bytes of a pixel in memory. `base` is folded in once before the loop:
// the light kernels pass -128, so that adding the raw mask byte m yields m - 128 plus the tint.
inline __m128i offsets32(const FxOffsets& t, int32_t base) { // [blue, green, red, 0] twice
    return _mm_setr_epi16(static_cast<int16_t>(t.blue + base), static_cast<int16_t>(t.green + base),
                          static_cast<int16_t>(t.red + base), 0,
                          static_cast<int16_t>(t.blue + base), static_cast<int16_t>(t.green + base),
                          static_cast<int16_t>(t.red + base), 0);
}

// blend_table[x >> 8][j] for lanes x = i * 256, by the blend's multiplier and shift.
inline __m128i weigh16(__m128i x, uint16_t multiplier, int32_t shift) {
    // The high half of the product is (i * multiplier) >> 8, which the second shift scales down
    // further. With i = 200, multiplier 512 and shift 1, 51200 * 512 >> 16 is 400, and then 200.
    // The multiply is unsigned, so the cast to int16_t only changes the type and multipliers above
    // 32767 keep their value.
    return _mm_srl_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<int16_t>(multiplier))),
                         _mm_cvtsi32_si128(shift));
}

// One blended 16-bit field: `s` and `d` are the rows (as i * 256), `shift` brings the sum back
// into the field, `top` is the field's maximum.
inline __m128i blend_field16(__m128i s, __m128i d, const FxBlend& b, int32_t shift, int16_t top) {
    const __m128i sum = _mm_add_epi16(weigh16(s, b.alpha_multiplier, b.alpha_shift),
                                      weigh16(d, b.inverse_multiplier, b.inverse_shift));
    // Sums above 255 take the field's maximum instead of the shifted value.
    const __m128i over = _mm_cmpgt_epi16(sum, _mm_set1_epi16(255));
    return select128(over, _mm_set1_epi16(top), _mm_srl_epi16(sum, _mm_cvtsi32_si128(shift)));
}

inline __m128i translucent_pixels16(__m128i s, __m128i d, const FxBlend& b) {
    if (b.half) {
        // Shifting the whole pixel right moves the lowest bit of each field into the top of the
        // next one; 0x7BEF clears bits 15, 10 and 4, where those strays land. Each half is then at
        // most 15, 31 and 15, so the addition cannot carry between fields. White over white gives
        // 30, 62, 30, not full white.
        const __m128i half = _mm_set1_epi16(0x7BEF);
        return _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(s, 1), half),
                             _mm_and_si128(_mm_srli_epi16(d, 1), half));
    }
    // The fields are placed so that i is four times a 5-bit value or twice a 6-bit one: blue 20
    // becomes 20 << 10 = 80 * 256, so i is 80. The extra low bits keep part of the fraction until
    // both weighted parts are added, and the shifts by 2 and 1 then remove the scale.
    const __m128i five = _mm_set1_epi16(0x7C00), six = _mm_set1_epi16(0x7E00);
    const __m128i blue = blend_field16(_mm_and_si128(_mm_slli_epi16(s, 10), five),
                                       _mm_and_si128(_mm_slli_epi16(d, 10), five), b, 2, 31);
    const __m128i green = blend_field16(_mm_and_si128(_mm_slli_epi16(s, 4), six),
                                        _mm_and_si128(_mm_slli_epi16(d, 4), six), b, 1, 63);
    const __m128i red = blend_field16(_mm_and_si128(_mm_srli_epi16(s, 1), five),
                                      _mm_and_si128(_mm_srli_epi16(d, 1), five), b, 2, 31);
    // The fields are merged without masks, so each must already lie within its own maximum when it
    // leaves blend_field16.
    return _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi16(green, 5)), _mm_slli_epi16(red, 11));
}

// Eight channels in 16-bit lanes blended and saturated at 255.
inline __m128i blend_channels32(__m128i s, __m128i d, const FxBlend& b) {
    // A channel c shifted left by 8 is the c * 256 that weigh16 expects, so here the table index
    // is the channel itself and no scale has to be removed afterwards.
    const __m128i sum =
        _mm_add_epi16(weigh16(_mm_slli_epi16(s, 8), b.alpha_multiplier, b.alpha_shift),
                      weigh16(_mm_slli_epi16(d, 8), b.inverse_multiplier, b.inverse_shift));
    return _mm_min_epi16(sum, _mm_set1_epi16(255));
}

inline __m128i translucent_pixels32(__m128i s, __m128i d, const FxBlend& b) {
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    if (b.half) {
        // The mask removes the bit each byte receives from the byte above it and clears the top
        // byte. Two halves reach at most 127 + 127 = 254, so no carry crosses into the next
        // channel.
        const __m128i half = _mm_set1_epi32(0x7F7F7F);
        return _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(s, 1), half),
                             _mm_and_si128(_mm_srli_epi32(d, 1), half));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = blend_channels32(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), b);
    const __m128i high =
        blend_channels32(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), b);
    // The top bytes go through the blend like the other channels, and this mask then discards
    // them, so blended pixels have a top byte of 0.
    return _mm_and_si128(_mm_packus_epi16(low, high), colour);
}

// One SSE2 step of a 32-bit effect: the new pixels, and the lanes that keep their old value.
struct Step32 {
    // `keep` is a mask of whole 32-bit lanes, all ones where the old pixel stays.
    __m128i fresh, keep;
};

// 32-bit pixels four a step in SSE2.
struct Sse2Lanes32 {
    using Pixel = uint32_t;
    // Pixels taken by one call of step, which must match the four lanes of load128 and store128.
    static constexpr int32_t STEP = 4;
    template <bool every_pixel, typename Step>
    static void step(Pixel* target, Pixel* work, const uint8_t* shape, int32_t i,
                     const Step& step) {
        // The input is read from the target before anything is stored, because the effect works in
        // place.
        const __m128i in = load128(target + i);
        const Step32 s = step(in, shape, i);
        // Effects that change every pixel skip the selection, so `keep` is ignored and the work
        // row is written without being read.
        if constexpr (every_pixel) {
            store128(target + i, s.fresh);
            if (work) store128(work + i, s.fresh);
            return;
        }
        store128(target + i, select128(s.keep, in, s.fresh));
        // The work row is optional. Its kept lanes retain the work row's own earlier pixels, not
        // the target's, so the two rows may still differ there.
        if (work) store128(work + i, select128(s.keep, load128(work + i), s.fresh));
    }
};

// Returns the number of columns already done in the rows; the callers compare it with the block's
// width and hand the columns from there on to the row kernels.
template <bool every_pixel = false, typename Step>
inline int32_t steps32(const FxBlock& b, const Step& step) {
    return fx_step_block<Sse2Lanes32, every_pixel>(b, step);
}

} // namespace

// A lane whose mask byte is 128 keeps what `out` held, not what `in` holds, which matters when the
// two are different rows. The test is needed even though its delta is 0, because the tint would
// still move the pixel. A mask byte of 200 with a tint of 10 adds 82.
void fx_light16_sse2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                     const FxOffsets& tint) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i m = load_mask8(mask + i);
        const __m128i delta = _mm_sub_epi16(m, _mm_set1_epi16(128));
        const __m128i fresh = offset_pixels16(load128(in + i), delta, tint);
        const __m128i keep = _mm_cmpeq_epi16(m, _mm_set1_epi16(128));
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    // The loop leaves 0 to 7 pixels, and every pointer is advanced by the same `i` so that mask
    // and pixels stay paired. A row shorter than eight goes wholly through the scalar kernel.
    fx_light16_scalar(in + i, out + i, mask + i, n - i, tint);
}

void fx_light32_sse2(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n,
                     const FxOffsets& tint) {
    // The -128 is already in the offsets, so the loop adds raw mask bytes: m = 100 with a red tint
    // of 20 gives 100 - 108 = -8, and a red of 50 becomes 42.
    const __m128i offsets = offsets32(tint, -128);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i m = load_mask4(mask + i);                   // m0 m1 m2 m3 in 32-bit lanes
        const __m128i pairs = _mm_packs_epi32(m, m);              // m0 m1 m2 m3 ... in 16-bit lanes
        const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs); // m0 m0 m1 m1 m2 m2 m3 m3
        // The second unpacking repeats each mask byte over all four channels of its pixel: `low`
        // serves pixels 0 and 1, `high` pixels 2 and 3. The top channel receives m as well, which
        // offset_pixels32 masks away.
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi32(doubled, doubled), offsets);
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi32(doubled, doubled), offsets);
        const __m128i fresh = offset_pixels32(load128(in + i), low, high);
        const __m128i keep = _mm_cmpeq_epi32(m, _mm_set1_epi32(128));
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fx_light32_scalar(in + i, out + i, mask + i, n - i, tint);
}

void fx_shadow16_sse2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // One shift halves all three fields at once, and the mask drops the bits that crossed from
        // one field into the next.
        const __m128i fresh =
            _mm_and_si128(_mm_srli_epi16(load128(in + i), 1), _mm_set1_epi16(0x7BEF));
        const __m128i keep = _mm_cmpeq_epi16(load_mask8(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fx_shadow16_scalar(in + i, out + i, mask + i, n - i);
}

void fx_shadow32_sse2(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // The mask also clears the top byte, so a shadowed pixel has 0 there, whatever the input
        // held.
        const __m128i fresh =
            _mm_and_si128(_mm_srli_epi32(load128(in + i), 1), _mm_set1_epi32(0x7F7F7F));
        const __m128i keep = _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fx_shadow32_scalar(in + i, out + i, mask + i, n - i);
}

// Stores write all eight lanes, putting the old pixels back where the mask is 0, so `out` is read
// as well as written even under an empty part of the mask.
void fx_fill16_sse2(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour) {
    const __m128i fresh = _mm_set1_epi16(static_cast<int16_t>(colour));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i keep = _mm_cmpeq_epi16(load_mask8(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fx_fill16_scalar(out + i, mask + i, n - i, colour);
}

void fx_fill32_sse2(uint32_t* out, const uint8_t* mask, int32_t n, uint32_t colour) {
    // The colour must already be in the row's pixel format, as it is stored unchanged, top byte
    // included.
    const __m128i fresh = _mm_set1_epi32(static_cast<int32_t>(colour));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i keep = _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fx_fill32_scalar(out + i, mask + i, n - i, colour);
}

// There is no mask, so every output pixel is overwritten and the earlier contents of `out` do not
// matter. The per-pixel delta is zero, leaving only the constant offsets.
void fx_brighten16_sse2(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add) {
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) store128(out + i, offset_pixels16(load128(in + i), zero, add));
    fx_brighten16_scalar(in + i, out + i, n - i, add);
}

void fx_brighten32_sse2(const uint32_t* in, uint32_t* out, int32_t n, const FxOffsets& add) {
    // A base of 0 suffices because no mask byte is added, and the same offsets serve both pixel
    // pairs.
    const __m128i offsets = offsets32(add, 0);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        store128(out + i, offset_pixels32(load128(in + i), offsets, offsets));
    fx_brighten32_scalar(in + i, out + i, n - i, add);
}

void fx_translucent16_sse2(const uint16_t* sprite, const uint16_t* in, uint16_t* out, int32_t n,
                           const FxBlend& blend) {
    // The vector arithmetic covers only the even mix and weights with exact multipliers. For other
    // weights the end is 0, the loop does not run, and the scalar kernel takes the row from pixel
    // 0.
    const int32_t vector_end = blend.half || blend.exact ? n : 0;
    int32_t i = 0;
    for (; i + 8 <= vector_end; i += 8) {
        const __m128i s = load128(sprite + i);
        const __m128i fresh = translucent_pixels16(s, load128(in + i), blend);
        // The test is on the sprite's pixel, not on the blended result, so a dark sprite pixel
        // that is not 0 is still blended.
        const __m128i keep = _mm_cmpeq_epi16(s, _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fx_translucent16_scalar(sprite + i, in + i, out + i, n - i, blend);
}

void fx_translucent32_sse2(const uint32_t* sprite, const uint32_t* in, uint32_t* out, int32_t n,
                           const FxBlend& blend) {
    // As in the 16-bit kernel, weights that are neither half nor exact send the whole row to the
    // scalar kernel.
    const int32_t vector_end = blend.half || blend.exact ? n : 0;
    int32_t i = 0;
    for (; i + 4 <= vector_end; i += 4) {
        const __m128i s = load128(sprite + i);
        const __m128i fresh = translucent_pixels32(s, load128(in + i), blend);
        const __m128i keep = _mm_cmpeq_epi32(s, _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fx_translucent32_scalar(sprite + i, in + i, out + i, n - i, blend);
}

void fx_copy_masked16_sse2(uint16_t* target, const uint16_t* work, const uint8_t* mask, int32_t n,
                           uint8_t unchanged) {
    // `unchanged` is widened without sign, like the mask bytes it is compared with, so values from
    // 128 up also match.
    const __m128i same = _mm_set1_epi16(unchanged);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i keep = _mm_cmpeq_epi16(load_mask8(mask + i), same);
        // Pixels that the mask marks as unchanged are taken from the target, so whatever the work
        // row holds there does not reach it.
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    fx_copy_masked_scalar(target + i, work + i, mask + i, n - i, unchanged);
}

void fx_copy_masked32_sse2(uint32_t* target, const uint32_t* work, const uint8_t* mask, int32_t n,
                           uint8_t unchanged) {
    const __m128i same = _mm_set1_epi32(unchanged);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i keep = _mm_cmpeq_epi32(load_mask4(mask + i), same);
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    // One scalar template serves both pixel sizes, chosen by the pointer types.
    fx_copy_masked_scalar(target + i, work + i, mask + i, n - i, unchanged);
}

void fx_copy_keyed16_sse2(uint16_t* target, const uint16_t* work, const uint16_t* sprite,
                          int32_t n) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The sprite itself acts as the mask: the key is its pixel value 0, the same test the
        // translucent kernels use, so this copies just the pixels they blend.
        const __m128i keep = _mm_cmpeq_epi16(load128(sprite + i), _mm_setzero_si128());
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    fx_copy_keyed_scalar(target + i, work + i, sprite + i, n - i);
}

void fx_copy_keyed32_sse2(uint32_t* target, const uint32_t* work, const uint32_t* sprite,
                          int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i keep = _mm_cmpeq_epi32(load128(sprite + i), _mm_setzero_si128());
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    fx_copy_keyed_scalar(target + i, work + i, sprite + i, n - i);
}

// The 32-bit blocks: the steps, then the rows' rests through the row kernels.
void fx_light32_block_sse2(const FxBlock& b, const FxOffsets& tint) {
    const __m128i offsets = offsets32(tint, -128);
    // The same arithmetic as the row kernel, but with the pixels handed in by the stepper, which
    // also does the storing. It must stay in agreement with fx_light32_sse2, which lights the
    // remaining columns of the same rows.
    const int32_t done = steps32(b, [offsets](__m128i in, const uint8_t* mask, int32_t i) {
        const __m128i m = load_mask4(mask + i);                   // m0 m1 m2 m3 in 32-bit lanes
        const __m128i pairs = _mm_packs_epi32(m, m);              // m0 m1 m2 m3 ... in 16-bit lanes
        const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs); // m0 m0 m1 m1 m2 m2 m3 m3
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi32(doubled, doubled), offsets);
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi32(doubled, doubled), offsets);
        return Step32{offset_pixels32(in, low, high), _mm_cmpeq_epi32(m, _mm_set1_epi32(128))};
    });
    // Skipped when the steps covered the full width. The 4 and 1 are the bytes per column of the
    // pixels and of the mask, so both advance by the same number of columns.
    if (done < b.width)
        fx_light_block<uint32_t, fx_light32_sse2, fx_copy_masked32_sse2>(
            fx_columns_from(b, done, 4, 1), tint);
}
void fx_shadow32_block_sse2(const FxBlock& b) {
    // Must give the same halving and the same zero test as fx_shadow32_sse2, or a seam would show
    // where the last columns begin.
    const int32_t done = steps32(b, [](__m128i in, const uint8_t* mask, int32_t i) {
        return Step32{_mm_and_si128(_mm_srli_epi32(in, 1), _mm_set1_epi32(0x7F7F7F)),
                      _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128())};
    });
    if (done < b.width)
        fx_shadow_block<uint32_t, fx_shadow32_sse2, fx_copy_masked32_sse2>(
            fx_columns_from(b, done, 4, 1));
}
void fx_fill32_block_sse2(const FxBlock& b, uint32_t colour) {
    // The fill goes straight into the target: a work row given with the block is not written.
    FxBlock direct = b;
    // Only the local copy of the block loses its work row; the caller's block is untouched. The
    // remaining columns are taken from this copy too, so they also leave the work row alone.
    direct.work = nullptr;
    const __m128i fresh = _mm_set1_epi32(static_cast<int32_t>(colour));
    const int32_t done = steps32(direct, [fresh](__m128i, const uint8_t* mask, int32_t i) {
        return Step32{fresh, _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128())};
    });
    if (done < direct.width)
        fx_fill_block<uint32_t, fx_fill32_sse2>(fx_columns_from(direct, done, 4, 1), colour);
}
void fx_brighten32_block_sse2(const FxBlock& b, const FxOffsets& add) {
    const __m128i offsets = offsets32(add, 0);
    // With every_pixel set the stepper never looks at `keep`; the zero only fills the structure.
    const int32_t done = steps32<true>(b, [offsets](__m128i in, const uint8_t*, int32_t) {
        return Step32{offset_pixels32(in, offsets, offsets), _mm_setzero_si128()};
    });
    if (done < b.width)
        fx_brighten_block<uint32_t, fx_brighten32_sse2>(fx_columns_from(b, done, 4, 1), add);
}
void fx_translucent32_block_sse2(const FxBlock& b, const FxBlend& blend) {
    const FxBlend w = blend; // a local copy stays in registers across the stores
    // Weights without exact multipliers take the table, pixel by pixel, in the row kernels.
    const int32_t done =
        !w.half && !w.exact ? 0 : steps32(b, [w](__m128i in, const uint8_t* sprite, int32_t i) {
            // The shape here is a sprite of 32-bit pixels carried behind a byte pointer. The cast
            // comes before the addition so that `i` counts pixels and not bytes.
            const __m128i s = load128(reinterpret_cast<const uint32_t*>(sprite) + i);
            return Step32{translucent_pixels32(s, in, w), _mm_cmpeq_epi32(s, _mm_setzero_si128())};
        });
    // The shape advances by 4 bytes a column here, not 1, because it holds sprite pixels instead
    // of mask bytes.
    if (done < b.width)
        fx_translucent_block<uint32_t, fx_translucent32_sse2, fx_copy_keyed32_sse2>(
            fx_columns_from(b, done, 4, 4), w);
}

// The entries are matched to the members by position, so their order must follow the declaration
// of FxKernels. The last member holds the block kernels, 16-bit first and then 32-bit: the 16-bit
// ones are built from the row kernels above.
const FxKernels fx_sse2_kernels{
    "sse2",
    fx_light16_sse2,
    fx_light32_sse2,
    fx_shadow16_sse2,
    fx_shadow32_sse2,
    fx_fill16_sse2,
    fx_fill32_sse2,
    fx_brighten16_sse2,
    fx_brighten32_sse2,
    fx_translucent16_sse2,
    fx_translucent32_sse2,
    fx_copy_masked16_sse2,
    fx_copy_masked32_sse2,
    fx_copy_keyed16_sse2,
    fx_copy_keyed32_sse2,
    {fx_block_kernels<uint16_t, fx_light16_sse2, fx_shadow16_sse2, fx_fill16_sse2,
                      fx_brighten16_sse2, fx_translucent16_sse2, fx_copy_masked16_sse2,
                      fx_copy_keyed16_sse2>(),
     fx_sse2_blocks32()},
};

#endif // VECTOR_SSE2_BASELINE
