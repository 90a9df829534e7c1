// The sprite effects' row kernels: the scalar reference, SSE2 and AVX2 forms, and the choice.
#include "runtime/screen/effects_kernels.h"

#include "runtime/screen/display_state.h"
#include "runtime/screen/vector_support.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef VECTOR_SSE2_BASELINE
#include <immintrin.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Scalar reference: one pixel at a time, channel by channel. The vector forms finish their
// rows with these.

inline int32_t saturate(int32_t value) {
    return value <= 0 ? 0 : (value > 255 ? 255 : value);
}

inline uint16_t light_pixel16(uint16_t p, int32_t delta, const FxOffsets& t) {
    const int32_t blue = saturate((p & 31) * 8 + delta + t.blue) / 8;
    const int32_t green = saturate(((p >> 5) & 63) * 4 + delta + t.green) / 4;
    const int32_t red = saturate((p >> 11) * 8 + delta + t.red) / 8;
    return static_cast<uint16_t>(blue | (green << 5) | (red << 11));
}

inline uint32_t light_pixel32(uint32_t p, int32_t delta, const FxOffsets& t) {
    const int32_t blue = saturate(static_cast<int32_t>(p & 0xFF) + delta + t.blue);
    const int32_t green = saturate(static_cast<int32_t>((p >> 8) & 0xFF) + delta + t.green);
    const int32_t red = saturate(static_cast<int32_t>((p >> 16) & 0xFF) + delta + t.red);
    return static_cast<uint32_t>(blue | (green << 8) | (red << 16));
}

inline int32_t blend_channel(int32_t s, int32_t d, const FxBlend& b) {
    return blend_table[s][b.alpha] + blend_table[d][b.inverse];
}

inline uint16_t translucent_pixel16(uint16_t s, uint16_t d, const FxBlend& b) {
    if (b.half) {
        const int32_t blue = ((s >> 1) & 0xF) + ((d >> 1) & 0xF);
        const int32_t green = ((s >> 1) & 0x3E0) + ((d >> 1) & 0x3E0);
        const int32_t red = ((s >> 1) & 0x7800) + ((d >> 1) & 0x7800);
        return static_cast<uint16_t>(blue | green | red);
    }
    int32_t blue = blend_channel((s & 31) * 4, (d & 31) * 4, b);
    int32_t green = blend_channel(((s >> 5) & 63) * 2, ((d >> 5) & 63) * 2, b);
    int32_t red = blend_channel((s >> 11) * 4, (d >> 11) * 4, b);
    blue = blue > 255 ? 31 : blue >> 2;
    green = green > 255 ? 63 : green >> 1;
    red = red > 255 ? 31 : red >> 2;
    return static_cast<uint16_t>(blue | (green << 5) | (red << 11));
}

inline uint32_t translucent_pixel32(uint32_t s, uint32_t d, const FxBlend& b) {
    if (b.half) return ((s >> 1) & 0x7F7F7F) + ((d >> 1) & 0x7F7F7F);
    uint32_t result = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t value = blend_channel((s >> shift) & 0xFF, (d >> shift) & 0xFF, b);
        result |= static_cast<uint32_t>(std::min(value, 255)) << shift;
    }
    return result;
}

void light16_scalar(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                    const FxOffsets& tint) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 128) out[i] = light_pixel16(in[i], mask[i] - 128, tint);
    }
}

void light32_scalar(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n,
                    const FxOffsets& tint) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 128) out[i] = light_pixel32(in[i], mask[i] - 128, tint);
    }
}

void shadow16_scalar(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 0) out[i] = static_cast<uint16_t>((in[i] >> 1) & 0x7BEF);
    }
}

void shadow32_scalar(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 0) out[i] = (in[i] >> 1) & 0x7F7F7F;
    }
}

void fill16_scalar(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 0) out[i] = colour;
    }
}

void fill32_scalar(uint32_t* out, const uint8_t* mask, int32_t n, uint32_t colour) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != 0) out[i] = colour;
    }
}

void brighten16_scalar(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add) {
    for (int32_t i = 0; i < n; ++i) out[i] = light_pixel16(in[i], 0, add);
}

void brighten32_scalar(const uint32_t* in, uint32_t* out, int32_t n, const FxOffsets& add) {
    for (int32_t i = 0; i < n; ++i) out[i] = light_pixel32(in[i], 0, add);
}

void translucent16_scalar(const uint16_t* sprite, const uint16_t* in, uint16_t* out, int32_t n,
                          const FxBlend& blend) {
    for (int32_t i = 0; i < n; ++i) {
        if (sprite[i] != 0) out[i] = translucent_pixel16(sprite[i], in[i], blend);
    }
}

void translucent32_scalar(const uint32_t* sprite, const uint32_t* in, uint32_t* out, int32_t n,
                          const FxBlend& blend) {
    for (int32_t i = 0; i < n; ++i) {
        if (sprite[i] != 0) out[i] = translucent_pixel32(sprite[i], in[i], blend);
    }
}

template <typename Pixel>
void copy_masked_scalar(Pixel* target, const Pixel* work, const uint8_t* mask, int32_t n,
                        uint8_t unchanged) {
    for (int32_t i = 0; i < n; ++i) {
        if (mask[i] != unchanged) target[i] = work[i];
    }
}

template <typename Pixel>
void copy_keyed_scalar(Pixel* target, const Pixel* work, const Pixel* sprite, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (sprite[i] != 0) target[i] = work[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Block forms: the rows of a block, each through one kernel and, with a work surface, its
// copy-back, the row functions given at compile time so that every set calls them directly.

template <typename Pixel> Pixel* block_row(uint8_t* base, int64_t pitch, int32_t r) {
    return reinterpret_cast<Pixel*>(base + pitch * r);
}

template <typename Shape> const Shape* shape_row(const uint8_t* base, int64_t pitch, int32_t r) {
    return base ? reinterpret_cast<const Shape*>(base + pitch * r) : nullptr;
}

// kernel(in, out, shape) on every row: in place, or into the work row and then copied back
// onto the target by copy_back(target, work, shape).
template <typename Pixel, typename Shape, typename Kernel, typename CopyBack>
inline void each_row(const FxBlock& b, Kernel kernel, CopyBack copy_back) {
    for (int32_t r = 0; r < b.rows; ++r) {
        Pixel* target = block_row<Pixel>(b.target, b.target_pitch, r);
        const Shape* shape = shape_row<Shape>(b.shape, b.shape_pitch, r);
        if (!b.work) {
            kernel(target, target, shape);
            continue;
        }
        Pixel* work = block_row<Pixel>(b.work, b.work_pitch, r);
        kernel(target, work, shape);
        copy_back(target, work, shape);
    }
}

template <typename Pixel, auto Light, auto CopyMasked>
void light_block(const FxBlock& b, const FxOffsets& tint) {
    each_row<Pixel, uint8_t>(
        b, [&](const Pixel* in, Pixel* out, const uint8_t* m) { Light(in, out, m, b.width, tint); },
        [&](Pixel* t, const Pixel* w, const uint8_t* m) { CopyMasked(t, w, m, b.width, 128); });
}

template <typename Pixel, auto Shadow, auto CopyMasked> void shadow_block(const FxBlock& b) {
    each_row<Pixel, uint8_t>(
        b, [&](const Pixel* in, Pixel* out, const uint8_t* m) { Shadow(in, out, m, b.width); },
        [&](Pixel* t, const Pixel* w, const uint8_t* m) { CopyMasked(t, w, m, b.width, 0); });
}

template <typename Pixel, auto Fill> void fill_block(const FxBlock& b, uint32_t colour) {
    for (int32_t r = 0; r < b.rows; ++r) {
        Fill(block_row<Pixel>(b.target, b.target_pitch, r),
             shape_row<uint8_t>(b.shape, b.shape_pitch, r), b.width, static_cast<Pixel>(colour));
    }
}

template <typename Pixel, auto Brighten>
void brighten_block(const FxBlock& b, const FxOffsets& add) {
    each_row<Pixel, uint8_t>(
        b, [&](const Pixel* in, Pixel* out, const uint8_t*) { Brighten(in, out, b.width, add); },
        [&](Pixel* t, const Pixel* w, const uint8_t*) {
            std::memcpy(t, w, static_cast<size_t>(b.width) * sizeof(Pixel));
        });
}

template <typename Pixel, auto Translucent, auto CopyKeyed>
void translucent_block(const FxBlock& b, const FxBlend& blend) {
    each_row<Pixel, Pixel>(
        b,
        [&](const Pixel* in, Pixel* out, const Pixel* s) {
            Translucent(s, in, out, b.width, blend);
        },
        [&](Pixel* t, const Pixel* w, const Pixel* s) { CopyKeyed(t, w, s, b.width); });
}

// The block table of one depth from that depth's row functions.
template <typename Pixel, auto Light, auto Shadow, auto Fill, auto Brighten, auto Translucent,
          auto CopyMasked, auto CopyKeyed>
constexpr FxBlockKernels block_kernels() {
    return {light_block<Pixel, Light, CopyMasked>, shadow_block<Pixel, Shadow, CopyMasked>,
            fill_block<Pixel, Fill>, brighten_block<Pixel, Brighten>,
            translucent_block<Pixel, Translucent, CopyKeyed>};
}

const FxKernels scalar_kernels{
    "scalar",
    light16_scalar,
    light32_scalar,
    shadow16_scalar,
    shadow32_scalar,
    fill16_scalar,
    fill32_scalar,
    brighten16_scalar,
    brighten32_scalar,
    translucent16_scalar,
    translucent32_scalar,
    copy_masked_scalar<uint16_t>,
    copy_masked_scalar<uint32_t>,
    copy_keyed_scalar<uint16_t>,
    copy_keyed_scalar<uint32_t>,
    {block_kernels<uint16_t, light16_scalar, shadow16_scalar, fill16_scalar, brighten16_scalar,
                   translucent16_scalar, copy_masked_scalar<uint16_t>,
                   copy_keyed_scalar<uint16_t>>(),
     block_kernels<uint32_t, light32_scalar, shadow32_scalar, fill32_scalar, brighten32_scalar,
                   translucent32_scalar, copy_masked_scalar<uint32_t>,
                   copy_keyed_scalar<uint32_t>>()},
};

#ifdef VECTOR_SSE2_BASELINE

// ---------------------------------------------------------------------------------------------
// SSE2: eight 16-bit or four 32-bit pixels a step.

inline __m128i load128(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void store128(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}
constexpr int32_t SPRITE_COLUMNS = 32; // the usual sprite's width, whose rows get unrolled steps

inline __m128i load_mask8(const uint8_t* mask) { // eight mask bytes as 16-bit lanes
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)),
                             _mm_setzero_si128());
}
inline __m128i load_mask4(const uint8_t* mask) { // four mask bytes as 32-bit lanes
    int32_t bytes;
    std::memcpy(&bytes, mask, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
}
// `keep` lanes take `old`, the others `fresh`.
inline __m128i select128(__m128i keep, __m128i old, __m128i fresh) {
    return _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, fresh));
}
inline __m128i saturate16(__m128i v) { // each 16-bit lane into 0..255
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

// The three channels of eight 5-6-5 pixels on the 0..255 scale, each moved by `delta` plus
// its offset, saturated and packed again.
inline __m128i offset_pixels16(__m128i p, __m128i delta, const FxOffsets& t) {
    const __m128i blue = _mm_and_si128(_mm_slli_epi16(p, 3), _mm_set1_epi16(0xF8));
    const __m128i green = _mm_and_si128(_mm_srli_epi16(p, 3), _mm_set1_epi16(0xFC));
    const __m128i red = _mm_and_si128(_mm_srli_epi16(p, 8), _mm_set1_epi16(0xF8));
    const __m128i b = saturate16(
        _mm_add_epi16(blue, _mm_add_epi16(delta, _mm_set1_epi16(static_cast<int16_t>(t.blue)))));
    const __m128i g = saturate16(
        _mm_add_epi16(green, _mm_add_epi16(delta, _mm_set1_epi16(static_cast<int16_t>(t.green)))));
    const __m128i r = saturate16(
        _mm_add_epi16(red, _mm_add_epi16(delta, _mm_set1_epi16(static_cast<int16_t>(t.red)))));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0xF8)), 8),
                                     _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(0xFC)), 3)),
                        _mm_srli_epi16(b, 3));
}

// Four 32-bit pixels, every channel moved by its lane of `delta_low` (pixels 0, 1) and
// `delta_high` (pixels 2, 3), saturated; the top byte 0.
inline __m128i offset_pixels32(__m128i p, __m128i delta_low, __m128i delta_high) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), delta_low);
    const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(p, zero), delta_high);
    return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
}

inline __m128i offsets32(const FxOffsets& t, int32_t base) { // [blue, green, red, 0] twice
    return _mm_setr_epi16(static_cast<int16_t>(t.blue + base), static_cast<int16_t>(t.green + base),
                          static_cast<int16_t>(t.red + base), 0,
                          static_cast<int16_t>(t.blue + base), static_cast<int16_t>(t.green + base),
                          static_cast<int16_t>(t.red + base), 0);
}

void light16_sse2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                  const FxOffsets& tint) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i m = load_mask8(mask + i);
        const __m128i delta = _mm_sub_epi16(m, _mm_set1_epi16(128));
        const __m128i fresh = offset_pixels16(load128(in + i), delta, tint);
        const __m128i keep = _mm_cmpeq_epi16(m, _mm_set1_epi16(128));
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    light16_scalar(in + i, out + i, mask + i, n - i, tint);
}

void light32_sse2(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n,
                  const FxOffsets& tint) {
    const __m128i offsets = offsets32(tint, -128);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i m = load_mask4(mask + i);                   // m0 m1 m2 m3 in 32-bit lanes
        const __m128i pairs = _mm_packs_epi32(m, m);              // m0 m1 m2 m3 ... in 16-bit lanes
        const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs); // m0 m0 m1 m1 m2 m2 m3 m3
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi32(doubled, doubled), offsets);
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi32(doubled, doubled), offsets);
        const __m128i fresh = offset_pixels32(load128(in + i), low, high);
        const __m128i keep = _mm_cmpeq_epi32(m, _mm_set1_epi32(128));
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    light32_scalar(in + i, out + i, mask + i, n - i, tint);
}

void shadow16_sse2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i fresh =
            _mm_and_si128(_mm_srli_epi16(load128(in + i), 1), _mm_set1_epi16(0x7BEF));
        const __m128i keep = _mm_cmpeq_epi16(load_mask8(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    shadow16_scalar(in + i, out + i, mask + i, n - i);
}

void shadow32_sse2(const uint32_t* in, uint32_t* out, const uint8_t* mask, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i fresh =
            _mm_and_si128(_mm_srli_epi32(load128(in + i), 1), _mm_set1_epi32(0x7F7F7F));
        const __m128i keep = _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    shadow32_scalar(in + i, out + i, mask + i, n - i);
}

void fill16_sse2(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour) {
    const __m128i fresh = _mm_set1_epi16(static_cast<int16_t>(colour));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i keep = _mm_cmpeq_epi16(load_mask8(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fill16_scalar(out + i, mask + i, n - i, colour);
}

void fill32_sse2(uint32_t* out, const uint8_t* mask, int32_t n, uint32_t colour) {
    const __m128i fresh = _mm_set1_epi32(static_cast<int32_t>(colour));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i keep = _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    fill32_scalar(out + i, mask + i, n - i, colour);
}

void brighten16_sse2(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add) {
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) store128(out + i, offset_pixels16(load128(in + i), zero, add));
    brighten16_scalar(in + i, out + i, n - i, add);
}

void brighten32_sse2(const uint32_t* in, uint32_t* out, int32_t n, const FxOffsets& add) {
    const __m128i offsets = offsets32(add, 0);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        store128(out + i, offset_pixels32(load128(in + i), offsets, offsets));
    brighten32_scalar(in + i, out + i, n - i, add);
}

// blend_table[x >> 8][j] for lanes x = i * 256, by the blend's multiplier and shift.
inline __m128i weigh16(__m128i x, uint16_t multiplier, int32_t shift) {
    return _mm_srl_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<int16_t>(multiplier))),
                         _mm_cvtsi32_si128(shift));
}

// One blended 16-bit field: `s` and `d` are the rows (as i * 256), `shift` brings the sum back
// into the field, `top` is the field's maximum.
inline __m128i blend_field16(__m128i s, __m128i d, const FxBlend& b, int32_t shift, int16_t top) {
    const __m128i sum = _mm_add_epi16(weigh16(s, b.alpha_multiplier, b.alpha_shift),
                                      weigh16(d, b.inverse_multiplier, b.inverse_shift));
    const __m128i over = _mm_cmpgt_epi16(sum, _mm_set1_epi16(255));
    return select128(over, _mm_set1_epi16(top), _mm_srl_epi16(sum, _mm_cvtsi32_si128(shift)));
}

inline __m128i translucent_pixels16(__m128i s, __m128i d, const FxBlend& b) {
    if (b.half) {
        const __m128i half = _mm_set1_epi16(0x7BEF);
        return _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(s, 1), half),
                             _mm_and_si128(_mm_srli_epi16(d, 1), half));
    }
    const __m128i five = _mm_set1_epi16(0x7C00), six = _mm_set1_epi16(0x7E00);
    const __m128i blue = blend_field16(_mm_and_si128(_mm_slli_epi16(s, 10), five),
                                       _mm_and_si128(_mm_slli_epi16(d, 10), five), b, 2, 31);
    const __m128i green = blend_field16(_mm_and_si128(_mm_slli_epi16(s, 4), six),
                                        _mm_and_si128(_mm_slli_epi16(d, 4), six), b, 1, 63);
    const __m128i red = blend_field16(_mm_and_si128(_mm_srli_epi16(s, 1), five),
                                      _mm_and_si128(_mm_srli_epi16(d, 1), five), b, 2, 31);
    return _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi16(green, 5)), _mm_slli_epi16(red, 11));
}

void translucent16_sse2(const uint16_t* sprite, const uint16_t* in, uint16_t* out, int32_t n,
                        const FxBlend& blend) {
    const int32_t vector_end = blend.half || blend.exact ? n : 0;
    int32_t i = 0;
    for (; i + 8 <= vector_end; i += 8) {
        const __m128i s = load128(sprite + i);
        const __m128i fresh = translucent_pixels16(s, load128(in + i), blend);
        const __m128i keep = _mm_cmpeq_epi16(s, _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    translucent16_scalar(sprite + i, in + i, out + i, n - i, blend);
}

// Eight channels in 16-bit lanes blended and saturated at 255.
inline __m128i blend_channels32(__m128i s, __m128i d, const FxBlend& b) {
    const __m128i sum =
        _mm_add_epi16(weigh16(_mm_slli_epi16(s, 8), b.alpha_multiplier, b.alpha_shift),
                      weigh16(_mm_slli_epi16(d, 8), b.inverse_multiplier, b.inverse_shift));
    return _mm_min_epi16(sum, _mm_set1_epi16(255));
}

inline __m128i translucent_pixels32(__m128i s, __m128i d, const FxBlend& b) {
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    if (b.half) {
        const __m128i half = _mm_set1_epi32(0x7F7F7F);
        return _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(s, 1), half),
                             _mm_and_si128(_mm_srli_epi32(d, 1), half));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = blend_channels32(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), b);
    const __m128i high =
        blend_channels32(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), b);
    return _mm_and_si128(_mm_packus_epi16(low, high), colour);
}

void translucent32_sse2(const uint32_t* sprite, const uint32_t* in, uint32_t* out, int32_t n,
                        const FxBlend& blend) {
    const int32_t vector_end = blend.half || blend.exact ? n : 0;
    int32_t i = 0;
    for (; i + 4 <= vector_end; i += 4) {
        const __m128i s = load128(sprite + i);
        const __m128i fresh = translucent_pixels32(s, load128(in + i), blend);
        const __m128i keep = _mm_cmpeq_epi32(s, _mm_setzero_si128());
        store128(out + i, select128(keep, load128(out + i), fresh));
    }
    translucent32_scalar(sprite + i, in + i, out + i, n - i, blend);
}

void copy_masked16_sse2(uint16_t* target, const uint16_t* work, const uint8_t* mask, int32_t n,
                        uint8_t unchanged) {
    const __m128i same = _mm_set1_epi16(unchanged);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i keep = _mm_cmpeq_epi16(load_mask8(mask + i), same);
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    copy_masked_scalar(target + i, work + i, mask + i, n - i, unchanged);
}

void copy_masked32_sse2(uint32_t* target, const uint32_t* work, const uint8_t* mask, int32_t n,
                        uint8_t unchanged) {
    const __m128i same = _mm_set1_epi32(unchanged);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i keep = _mm_cmpeq_epi32(load_mask4(mask + i), same);
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    copy_masked_scalar(target + i, work + i, mask + i, n - i, unchanged);
}

void copy_keyed16_sse2(uint16_t* target, const uint16_t* work, const uint16_t* sprite, int32_t n) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i keep = _mm_cmpeq_epi16(load128(sprite + i), _mm_setzero_si128());
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    copy_keyed_scalar(target + i, work + i, sprite + i, n - i);
}

void copy_keyed32_sse2(uint32_t* target, const uint32_t* work, const uint32_t* sprite, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i keep = _mm_cmpeq_epi32(load128(sprite + i), _mm_setzero_si128());
        store128(target + i, select128(keep, load128(target + i), load128(work + i)));
    }
    copy_keyed_scalar(target + i, work + i, sprite + i, n - i);
}

// The columns of `b` from `first` on, its pixels `pixel_bytes` wide and the shape's
// `shape_bytes` wide.
FxBlock columns_from(const FxBlock& b, int32_t first, int32_t pixel_bytes, int32_t shape_bytes) {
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
inline void step_rows(const FxBlock& b, int32_t done, const Step& step) {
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
inline int32_t step_block(const FxBlock& b, const Step& step) {
    const int32_t done = b.width & ~(Lanes::STEP - 1);
    if (done == 0) return 0;
    if (done == SPRITE_COLUMNS)
        step_rows<Lanes, SPRITE_COLUMNS, every_pixel>(b, done, step);
    else
        step_rows<Lanes, 0, every_pixel>(b, done, step);
    return done;
}

// One SSE2 step of a 32-bit effect: the new pixels, and the lanes that keep their old value.
struct Step32 {
    __m128i fresh, keep;
};

// 32-bit pixels four a step in SSE2.
struct Sse2Lanes32 {
    using Pixel = uint32_t;
    static constexpr int32_t STEP = 4;
    template <bool every_pixel, typename Step>
    static void step(Pixel* target, Pixel* work, const uint8_t* shape, int32_t i,
                     const Step& step) {
        const __m128i in = load128(target + i);
        const Step32 s = step(in, shape, i);
        if constexpr (every_pixel) {
            store128(target + i, s.fresh);
            if (work) store128(work + i, s.fresh);
            return;
        }
        store128(target + i, select128(s.keep, in, s.fresh));
        if (work) store128(work + i, select128(s.keep, load128(work + i), s.fresh));
    }
};

template <bool every_pixel = false, typename Step>
inline int32_t steps32(const FxBlock& b, const Step& step) {
    return step_block<Sse2Lanes32, every_pixel>(b, step);
}

// The 32-bit blocks: the steps, then the rows' rests through the row kernels.
void light32_block_sse2(const FxBlock& b, const FxOffsets& tint) {
    const __m128i offsets = offsets32(tint, -128);
    const int32_t done = steps32(b, [offsets](__m128i in, const uint8_t* mask, int32_t i) {
        const __m128i m = load_mask4(mask + i);                   // m0 m1 m2 m3 in 32-bit lanes
        const __m128i pairs = _mm_packs_epi32(m, m);              // m0 m1 m2 m3 ... in 16-bit lanes
        const __m128i doubled = _mm_unpacklo_epi16(pairs, pairs); // m0 m0 m1 m1 m2 m2 m3 m3
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi32(doubled, doubled), offsets);
        const __m128i high = _mm_add_epi16(_mm_unpackhi_epi32(doubled, doubled), offsets);
        return Step32{offset_pixels32(in, low, high), _mm_cmpeq_epi32(m, _mm_set1_epi32(128))};
    });
    if (done < b.width)
        light_block<uint32_t, light32_sse2, copy_masked32_sse2>(columns_from(b, done, 4, 1), tint);
}
void shadow32_block_sse2(const FxBlock& b) {
    const int32_t done = steps32(b, [](__m128i in, const uint8_t* mask, int32_t i) {
        return Step32{_mm_and_si128(_mm_srli_epi32(in, 1), _mm_set1_epi32(0x7F7F7F)),
                      _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128())};
    });
    if (done < b.width)
        shadow_block<uint32_t, shadow32_sse2, copy_masked32_sse2>(columns_from(b, done, 4, 1));
}
void fill32_block_sse2(const FxBlock& b, uint32_t colour) {
    const __m128i fresh = _mm_set1_epi32(static_cast<int32_t>(colour));
    const int32_t done = steps32(b, [fresh](__m128i, const uint8_t* mask, int32_t i) {
        return Step32{fresh, _mm_cmpeq_epi32(load_mask4(mask + i), _mm_setzero_si128())};
    });
    if (done < b.width) fill_block<uint32_t, fill32_sse2>(columns_from(b, done, 4, 1), colour);
}
void brighten32_block_sse2(const FxBlock& b, const FxOffsets& add) {
    const __m128i offsets = offsets32(add, 0);
    const int32_t done = steps32<true>(b, [offsets](__m128i in, const uint8_t*, int32_t) {
        return Step32{offset_pixels32(in, offsets, offsets), _mm_setzero_si128()};
    });
    if (done < b.width) brighten_block<uint32_t, brighten32_sse2>(columns_from(b, done, 4, 1), add);
}
void translucent32_block_sse2(const FxBlock& b, const FxBlend& blend) {
    const FxBlend w = blend; // a local copy stays in registers across the stores
    // Weights without exact multipliers take the table, pixel by pixel, in the row kernels.
    const int32_t done =
        !w.half && !w.exact ? 0 : steps32(b, [w](__m128i in, const uint8_t* sprite, int32_t i) {
            const __m128i s = load128(reinterpret_cast<const uint32_t*>(sprite) + i);
            return Step32{translucent_pixels32(s, in, w), _mm_cmpeq_epi32(s, _mm_setzero_si128())};
        });
    if (done < b.width)
        translucent_block<uint32_t, translucent32_sse2, copy_keyed32_sse2>(
            columns_from(b, done, 4, 4), w);
}

constexpr FxBlockKernels sse2_blocks32() {
    return {light32_block_sse2, shadow32_block_sse2, fill32_block_sse2, brighten32_block_sse2,
            translucent32_block_sse2};
}

const FxKernels sse2_kernels{
    "sse2",
    light16_sse2,
    light32_sse2,
    shadow16_sse2,
    shadow32_sse2,
    fill16_sse2,
    fill32_sse2,
    brighten16_sse2,
    brighten32_sse2,
    translucent16_sse2,
    translucent32_sse2,
    copy_masked16_sse2,
    copy_masked32_sse2,
    copy_keyed16_sse2,
    copy_keyed32_sse2,
    {block_kernels<uint16_t, light16_sse2, shadow16_sse2, fill16_sse2, brighten16_sse2,
                   translucent16_sse2, copy_masked16_sse2, copy_keyed16_sse2>(),
     sse2_blocks32()},
};

// ---------------------------------------------------------------------------------------------
// AVX2: sixteen 16-bit pixels a step; the 32-bit kernels stay with SSE2.

#define FX_AVX2 VECTOR_TARGET_AVX2
// A block loop with every kernel and rest it calls compiled into it (GCC and clang).
#define FX_AVX2_BLOCK VECTOR_TARGET_AVX2 __attribute__((flatten))

// Clears the upper halves of the YMM registers before SSE2 code runs: the compiler omits it on
// a tail call, and legacy SSE instructions after 256-bit ones run several times slower until
// something clears them.
FX_AVX2 inline void leave_avx2() {
    _mm256_zeroupper();
}

FX_AVX2 inline __m256i load256(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
FX_AVX2 inline void store256(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}
FX_AVX2 inline __m256i load_mask16(const uint8_t* mask) { // sixteen mask bytes as 16-bit lanes
    return _mm256_cvtepu8_epi16(load128(mask));
}
FX_AVX2 inline __m256i select256(__m256i keep, __m256i old, __m256i fresh) {
    return _mm256_blendv_epi8(fresh, old, keep);
}
FX_AVX2 inline __m256i set16(int32_t value) {
    return _mm256_set1_epi16(static_cast<int16_t>(value));
}
FX_AVX2 inline __m256i saturate256(__m256i v) {
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), set16(255));
}

FX_AVX2 inline __m256i offset_pixels16_avx2(__m256i p, __m256i delta, const FxOffsets& t) {
    const __m256i blue = _mm256_and_si256(_mm256_slli_epi16(p, 3), set16(0xF8));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi16(p, 3), set16(0xFC));
    const __m256i red = _mm256_and_si256(_mm256_srli_epi16(p, 8), set16(0xF8));
    const __m256i b = saturate256(_mm256_add_epi16(blue, _mm256_add_epi16(delta, set16(t.blue))));
    const __m256i g = saturate256(_mm256_add_epi16(green, _mm256_add_epi16(delta, set16(t.green))));
    const __m256i r = saturate256(_mm256_add_epi16(red, _mm256_add_epi16(delta, set16(t.red))));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, set16(0xF8)), 8),
                                           _mm256_slli_epi16(_mm256_and_si256(g, set16(0xFC)), 3)),
                           _mm256_srli_epi16(b, 3));
}

FX_AVX2 void light16_avx2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n,
                          const FxOffsets& tint) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i m = load_mask16(mask + i);
        const __m256i delta = _mm256_sub_epi16(m, set16(128));
        const __m256i fresh = offset_pixels16_avx2(load256(in + i), delta, tint);
        const __m256i keep = _mm256_cmpeq_epi16(m, set16(128));
        store256(out + i, select256(keep, load256(out + i), fresh));
    }
    leave_avx2();
    light16_sse2(in + i, out + i, mask + i, n - i, tint);
}

FX_AVX2 void shadow16_avx2(const uint16_t* in, uint16_t* out, const uint8_t* mask, int32_t n) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i fresh =
            _mm256_and_si256(_mm256_srli_epi16(load256(in + i), 1), set16(0x7BEF));
        const __m256i keep = _mm256_cmpeq_epi16(load_mask16(mask + i), _mm256_setzero_si256());
        store256(out + i, select256(keep, load256(out + i), fresh));
    }
    leave_avx2();
    shadow16_sse2(in + i, out + i, mask + i, n - i);
}

FX_AVX2 void fill16_avx2(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour) {
    const __m256i fresh = set16(colour);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i keep = _mm256_cmpeq_epi16(load_mask16(mask + i), _mm256_setzero_si256());
        store256(out + i, select256(keep, load256(out + i), fresh));
    }
    leave_avx2();
    fill16_sse2(out + i, mask + i, n - i, colour);
}

FX_AVX2 void brighten16_avx2(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add) {
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        store256(out + i, offset_pixels16_avx2(load256(in + i), zero, add));
    leave_avx2();
    brighten16_sse2(in + i, out + i, n - i, add);
}

FX_AVX2 inline __m256i weigh256(__m256i x, uint16_t multiplier, int32_t shift) {
    return _mm256_srl_epi16(_mm256_mulhi_epu16(x, set16(multiplier)), _mm_cvtsi32_si128(shift));
}

FX_AVX2 inline __m256i blend_field256(__m256i s, __m256i d, const FxBlend& b, int32_t shift,
                                      int16_t top) {
    const __m256i sum = _mm256_add_epi16(weigh256(s, b.alpha_multiplier, b.alpha_shift),
                                         weigh256(d, b.inverse_multiplier, b.inverse_shift));
    const __m256i over = _mm256_cmpgt_epi16(sum, set16(255));
    return select256(over, set16(top), _mm256_srl_epi16(sum, _mm_cvtsi32_si128(shift)));
}

FX_AVX2 inline __m256i translucent_pixels16_avx2(__m256i s, __m256i d, const FxBlend& b) {
    if (b.half) {
        const __m256i half = set16(0x7BEF);
        return _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(s, 1), half),
                                _mm256_and_si256(_mm256_srli_epi16(d, 1), half));
    }
    const __m256i five = set16(0x7C00), six = set16(0x7E00);
    const __m256i blue = blend_field256(_mm256_and_si256(_mm256_slli_epi16(s, 10), five),
                                        _mm256_and_si256(_mm256_slli_epi16(d, 10), five), b, 2, 31);
    const __m256i green = blend_field256(_mm256_and_si256(_mm256_slli_epi16(s, 4), six),
                                         _mm256_and_si256(_mm256_slli_epi16(d, 4), six), b, 1, 63);
    const __m256i red = blend_field256(_mm256_and_si256(_mm256_srli_epi16(s, 1), five),
                                       _mm256_and_si256(_mm256_srli_epi16(d, 1), five), b, 2, 31);
    return _mm256_or_si256(_mm256_or_si256(blue, _mm256_slli_epi16(green, 5)),
                           _mm256_slli_epi16(red, 11));
}

FX_AVX2 void translucent16_avx2(const uint16_t* sprite, const uint16_t* in, uint16_t* out,
                                int32_t n, const FxBlend& blend) {
    const int32_t vector_end = blend.half || blend.exact ? n : 0;
    int32_t i = 0;
    for (; i + 16 <= vector_end; i += 16) {
        const __m256i s = load256(sprite + i);
        const __m256i fresh = translucent_pixels16_avx2(s, load256(in + i), blend);
        const __m256i keep = _mm256_cmpeq_epi16(s, _mm256_setzero_si256());
        store256(out + i, select256(keep, load256(out + i), fresh));
    }
    leave_avx2();
    translucent16_sse2(sprite + i, in + i, out + i, n - i, blend);
}

FX_AVX2 void copy_masked16_avx2(uint16_t* target, const uint16_t* work, const uint8_t* mask,
                                int32_t n, uint8_t unchanged) {
    const __m256i same = set16(unchanged);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i keep = _mm256_cmpeq_epi16(load_mask16(mask + i), same);
        store256(target + i, select256(keep, load256(target + i), load256(work + i)));
    }
    leave_avx2();
    copy_masked16_sse2(target + i, work + i, mask + i, n - i, unchanged);
}

FX_AVX2 void copy_keyed16_avx2(uint16_t* target, const uint16_t* work, const uint16_t* sprite,
                               int32_t n) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i keep = _mm256_cmpeq_epi16(load256(sprite + i), _mm256_setzero_si256());
        store256(target + i, select256(keep, load256(target + i), load256(work + i)));
    }
    leave_avx2();
    copy_keyed16_sse2(target + i, work + i, sprite + i, n - i);
}

// One AVX2 step of a 16-bit effect: the new pixels, and the lanes that keep their old value.
struct Step16 {
    __m256i fresh, keep;
};

// 16-bit pixels sixteen a step in AVX2.
struct Avx2Lanes16 {
    using Pixel = uint16_t;
    static constexpr int32_t STEP = 16;
    template <bool every_pixel, typename Step>
    FX_AVX2 static void step(Pixel* target, Pixel* work, const uint8_t* shape, int32_t i,
                             const Step& step) {
        const __m256i in = load256(target + i);
        const Step16 s = step(in, shape, i);
        if constexpr (every_pixel) {
            store256(target + i, s.fresh);
            if (work) store256(work + i, s.fresh);
            return;
        }
        store256(target + i, select256(s.keep, in, s.fresh));
        if (work) store256(work + i, select256(s.keep, load256(work + i), s.fresh));
    }
};

template <bool every_pixel = false, typename Step>
inline int32_t steps16(const FxBlock& b, const Step& step) {
    return step_block<Avx2Lanes16, every_pixel>(b, step);
}

// The 16-bit blocks compiled for AVX2 as a whole: the steps, then the rows' rests through the
// row kernels and their SSE2 rests, taken into the one function instead of a chain of calls.
FX_AVX2_BLOCK void light16_block_avx2(const FxBlock& b, const FxOffsets& tint) {
    const FxOffsets t = tint; // a local copy stays in registers across the stores
    const int32_t done = steps16(b, [t](__m256i in, const uint8_t* mask, int32_t i) FX_AVX2 {
        const __m256i m = load_mask16(mask + i);
        return Step16{offset_pixels16_avx2(in, _mm256_sub_epi16(m, set16(128)), t),
                      _mm256_cmpeq_epi16(m, set16(128))};
    });
    if (done < b.width)
        light_block<uint16_t, light16_avx2, copy_masked16_avx2>(columns_from(b, done, 2, 1), t);
    leave_avx2();
}
FX_AVX2_BLOCK void shadow16_block_avx2(const FxBlock& b) {
    const int32_t done = steps16(b, [](__m256i in, const uint8_t* mask, int32_t i) FX_AVX2 {
        return Step16{_mm256_and_si256(_mm256_srli_epi16(in, 1), set16(0x7BEF)),
                      _mm256_cmpeq_epi16(load_mask16(mask + i), _mm256_setzero_si256())};
    });
    if (done < b.width)
        shadow_block<uint16_t, shadow16_avx2, copy_masked16_avx2>(columns_from(b, done, 2, 1));
    leave_avx2();
}
FX_AVX2_BLOCK void fill16_block_avx2(const FxBlock& b, uint32_t colour) {
    const __m256i fresh = set16(static_cast<int32_t>(colour));
    const int32_t done = steps16(b, [fresh](__m256i, const uint8_t* mask, int32_t i) FX_AVX2 {
        return Step16{fresh, _mm256_cmpeq_epi16(load_mask16(mask + i), _mm256_setzero_si256())};
    });
    if (done < b.width) fill_block<uint16_t, fill16_avx2>(columns_from(b, done, 2, 1), colour);
    leave_avx2();
}
FX_AVX2_BLOCK void brighten16_block_avx2(const FxBlock& b, const FxOffsets& add) {
    const FxOffsets a = add;
    const int32_t done = steps16<true>(b, [a](__m256i in, const uint8_t*, int32_t) FX_AVX2 {
        return Step16{offset_pixels16_avx2(in, _mm256_setzero_si256(), a), _mm256_setzero_si256()};
    });
    if (done < b.width) brighten_block<uint16_t, brighten16_avx2>(columns_from(b, done, 2, 1), a);
    leave_avx2();
}
FX_AVX2_BLOCK void translucent16_block_avx2(const FxBlock& b, const FxBlend& blend) {
    const FxBlend w = blend;
    // Weights without exact multipliers take the table, pixel by pixel, in the row kernels.
    const int32_t done =
        !w.half && !w.exact
            ? 0
            : steps16(b, [w](__m256i in, const uint8_t* sprite, int32_t i) FX_AVX2 {
                  const __m256i s = load256(reinterpret_cast<const uint16_t*>(sprite) + i);
                  return Step16{translucent_pixels16_avx2(s, in, w),
                                _mm256_cmpeq_epi16(s, _mm256_setzero_si256())};
              });
    if (done < b.width)
        translucent_block<uint16_t, translucent16_avx2, copy_keyed16_avx2>(
            columns_from(b, done, 2, 2), w);
    leave_avx2();
}

constexpr FxBlockKernels avx2_blocks16() {
    return {light16_block_avx2, shadow16_block_avx2, fill16_block_avx2, brighten16_block_avx2,
            translucent16_block_avx2};
}

const FxKernels avx2_kernels{
    "avx2",
    light16_avx2,
    light32_sse2,
    shadow16_avx2,
    shadow32_sse2,
    fill16_avx2,
    fill32_sse2,
    brighten16_avx2,
    brighten32_sse2,
    translucent16_avx2,
    translucent32_sse2,
    copy_masked16_avx2,
    copy_masked32_sse2,
    copy_keyed16_avx2,
    copy_keyed32_sse2,
    {avx2_blocks16(), sse2_blocks32()},
};

bool has_avx2() {
    return vector_support().avx2;
}

#endif // VECTOR_SSE2_BASELINE

// ---------------------------------------------------------------------------------------------
// Exact multipliers for the blend weights, one per opacity column of blend_table.

struct BlendWeight {
    uint16_t multiplier;
    int32_t shift;
    bool exact;
};

BlendWeight find_weight(int32_t column) {
    const int32_t divisor = 65280 / (column + 1);
    for (int32_t shift = 0; shift <= 8; ++shift) {
        const int64_t base = (int64_t{1} << (16 + shift)) / divisor;
        for (int64_t multiplier = base; multiplier <= base + 2 && multiplier < 65536;
             ++multiplier) {
            bool exact = true;
            for (int32_t i = 0; i < 256 && exact; ++i) {
                exact = ((i * 256 * multiplier) >> (16 + shift)) == (i * 256) / divisor;
            }
            if (exact) return {static_cast<uint16_t>(multiplier), shift, true};
        }
    }
    return {0, 0, false};
}

const std::array<BlendWeight, 256>& blend_weights() {
    static const std::array<BlendWeight, 256> weights = [] {
        std::array<BlendWeight, 256> table{};
        for (int32_t column = 0; column < 256; ++column) table[column] = find_weight(column);
        return table;
    }();
    return weights;
}

} // namespace

FxOffsets fx_offsets(int32_t red, int32_t green, int32_t blue) {
    const auto limit = [](int32_t v) { return std::clamp(v, -FX_OFFSET_LIMIT, FX_OFFSET_LIMIT); };
    return {limit(red), limit(green), limit(blue)};
}

FxBlend fx_blend(int32_t alpha) {
    FxBlend blend{};
    blend.half = alpha == -1;
    blend.alpha = std::clamp(alpha, 1, 255);
    blend.inverse = 256 - blend.alpha;
    const BlendWeight& a = blend_weights()[blend.alpha];
    const BlendWeight& b = blend_weights()[blend.inverse];
    blend.alpha_multiplier = a.multiplier;
    blend.alpha_shift = a.shift;
    blend.inverse_multiplier = b.multiplier;
    blend.inverse_shift = b.shift;
    blend.exact = a.exact && b.exact;
    return blend;
}

const FxBlockKernels* fx_block_kernels(const FxKernels& set, int32_t depth) {
    if (depth == 16) return &set.blocks[0];
    if (depth == 32) return &set.blocks[1];
    return nullptr;
}

const FxKernels& fx_kernels_scalar() {
    return scalar_kernels;
}

const FxKernels* const* fx_kernels_available() {
    static const FxKernels* const scalar_only[] = {&scalar_kernels, nullptr};
#ifdef VECTOR_SSE2_BASELINE
    static const FxKernels* const with_avx2[] = {&scalar_kernels, &sse2_kernels, &avx2_kernels,
                                                 nullptr};
    static const FxKernels* const with_sse2[] = {&scalar_kernels, &sse2_kernels, nullptr};
    if (has_avx2()) return with_avx2;
    if (vector_support().sse2) return with_sse2;
#endif
    return scalar_only;
}

const FxKernels& fx_kernels() {
    static const FxKernels* const best = [] {
        const FxKernels* const* sets = fx_kernels_available();
        while (sets[1]) ++sets;
        return *sets;
    }();
    return *best;
}
