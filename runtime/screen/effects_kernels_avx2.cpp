// The effects' AVX2 kernels: sixteen 16-bit pixels a step, each row's rest by the SSE2 kernels;
// the 32-bit blocks take eight pixels a step, and the 32-bit row kernels stay with SSE2.
#include "runtime/screen/effects_kernels_parts.h"

// Only x86 builds, which have SSE2 throughout, carry the vector sets.
#ifdef VECTOR_SSE2_BASELINE
#include <immintrin.h>

namespace {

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
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask)));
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
    fx_light16_sse2(in + i, out + i, mask + i, n - i, tint);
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
    fx_shadow16_sse2(in + i, out + i, mask + i, n - i);
}

FX_AVX2 void fill16_avx2(uint16_t* out, const uint8_t* mask, int32_t n, uint16_t colour) {
    const __m256i fresh = set16(colour);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i keep = _mm256_cmpeq_epi16(load_mask16(mask + i), _mm256_setzero_si256());
        store256(out + i, select256(keep, load256(out + i), fresh));
    }
    leave_avx2();
    fx_fill16_sse2(out + i, mask + i, n - i, colour);
}

FX_AVX2 void brighten16_avx2(const uint16_t* in, uint16_t* out, int32_t n, const FxOffsets& add) {
    const __m256i zero = _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        store256(out + i, offset_pixels16_avx2(load256(in + i), zero, add));
    leave_avx2();
    fx_brighten16_sse2(in + i, out + i, n - i, add);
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
    fx_translucent16_sse2(sprite + i, in + i, out + i, n - i, blend);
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
    fx_copy_masked16_sse2(target + i, work + i, mask + i, n - i, unchanged);
}

FX_AVX2 void copy_keyed16_avx2(uint16_t* target, const uint16_t* work, const uint16_t* sprite,
                               int32_t n) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i keep = _mm256_cmpeq_epi16(load256(sprite + i), _mm256_setzero_si256());
        store256(target + i, select256(keep, load256(target + i), load256(work + i)));
    }
    leave_avx2();
    fx_copy_keyed16_sse2(target + i, work + i, sprite + i, n - i);
}

// One AVX2 step of an effect: the new pixels, and the lanes that keep their old value.
struct Step256 {
    __m256i fresh, keep;
};

// Pixels of either width a 256-bit vector at a time: sixteen 16-bit or eight 32-bit ones.
// Every 256-bit operation of the 32-bit steps works within each 128-bit half as the SSE2 forms
// do on four pixels, so the same unpacks and packs line up.
template <typename PixelType> struct Avx2Lanes {
    using Pixel = PixelType;
    static constexpr int32_t STEP = 32 / sizeof(Pixel);
    template <bool every_pixel, typename Step>
    FX_AVX2 static void step(Pixel* target, Pixel* work, const uint8_t* shape, int32_t i,
                             const Step& step) {
        const __m256i in = load256(target + i);
        const Step256 s = step(in, shape, i);
        if constexpr (every_pixel) {
            store256(target + i, s.fresh);
            if (work) store256(work + i, s.fresh);
            return;
        }
        store256(target + i, select256(s.keep, in, s.fresh));
        if (work) store256(work + i, select256(s.keep, load256(work + i), s.fresh));
    }
};
using Avx2Lanes16 = Avx2Lanes<uint16_t>;
using Avx2Lanes32 = Avx2Lanes<uint32_t>;

template <bool every_pixel = false, typename Step>
inline int32_t steps16(const FxBlock& b, const Step& step) {
    return fx_step_block<Avx2Lanes16, every_pixel>(b, step);
}

// The 16-bit blocks compiled for AVX2 as a whole: the steps, then the rows' rests through the
// row kernels and their SSE2 rests, taken into the one function instead of a chain of calls.
FX_AVX2_BLOCK void light16_block_avx2(const FxBlock& b, const FxOffsets& tint) {
    const FxOffsets t = tint; // a local copy stays in registers across the stores
    const int32_t done = steps16(b, [t](__m256i in, const uint8_t* mask, int32_t i) FX_AVX2 {
        const __m256i m = load_mask16(mask + i);
        return Step256{offset_pixels16_avx2(in, _mm256_sub_epi16(m, set16(128)), t),
                       _mm256_cmpeq_epi16(m, set16(128))};
    });
    if (done < b.width)
        fx_light_block<uint16_t, light16_avx2, copy_masked16_avx2>(fx_columns_from(b, done, 2, 1),
                                                                   t);
    leave_avx2();
}
FX_AVX2_BLOCK void shadow16_block_avx2(const FxBlock& b) {
    const int32_t done = steps16(b, [](__m256i in, const uint8_t* mask, int32_t i) FX_AVX2 {
        return Step256{_mm256_and_si256(_mm256_srli_epi16(in, 1), set16(0x7BEF)),
                       _mm256_cmpeq_epi16(load_mask16(mask + i), _mm256_setzero_si256())};
    });
    if (done < b.width)
        fx_shadow_block<uint16_t, shadow16_avx2, copy_masked16_avx2>(
            fx_columns_from(b, done, 2, 1));
    leave_avx2();
}
FX_AVX2_BLOCK void fill16_block_avx2(const FxBlock& b, uint32_t colour) {
    // The fill goes straight into the target: a work row given with the block is not written.
    FxBlock direct = b;
    direct.work = nullptr;
    const __m256i fresh = set16(static_cast<int32_t>(colour));
    const int32_t done = steps16(direct, [fresh](__m256i, const uint8_t* mask, int32_t i) FX_AVX2 {
        return Step256{fresh, _mm256_cmpeq_epi16(load_mask16(mask + i), _mm256_setzero_si256())};
    });
    if (done < direct.width)
        fx_fill_block<uint16_t, fill16_avx2>(fx_columns_from(direct, done, 2, 1), colour);
    leave_avx2();
}
FX_AVX2_BLOCK void brighten16_block_avx2(const FxBlock& b, const FxOffsets& add) {
    const FxOffsets a = add;
    const int32_t done = steps16<true>(b, [a](__m256i in, const uint8_t*, int32_t) FX_AVX2 {
        return Step256{offset_pixels16_avx2(in, _mm256_setzero_si256(), a), _mm256_setzero_si256()};
    });
    if (done < b.width)
        fx_brighten_block<uint16_t, brighten16_avx2>(fx_columns_from(b, done, 2, 1), a);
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
                  return Step256{translucent_pixels16_avx2(s, in, w),
                                 _mm256_cmpeq_epi16(s, _mm256_setzero_si256())};
              });
    if (done < b.width)
        fx_translucent_block<uint16_t, translucent16_avx2, copy_keyed16_avx2>(
            fx_columns_from(b, done, 2, 2), w);
    leave_avx2();
}

template <bool every_pixel = false, typename Step>
inline int32_t steps32(const FxBlock& b, const Step& step) {
    return fx_step_block<Avx2Lanes32, every_pixel>(b, step);
}

FX_AVX2 inline __m256i load_mask8x32(const uint8_t* mask) { // eight mask bytes as 32-bit lanes
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask)));
}

// [blue, green, red, 0] in 16-bit lanes, four times.
FX_AVX2 inline __m256i offsets256(const FxOffsets& t, int32_t base) {
    const int64_t lane = (int64_t{static_cast<uint16_t>(t.blue + base)}) |
                         (int64_t{static_cast<uint16_t>(t.green + base)} << 16) |
                         (int64_t{static_cast<uint16_t>(t.red + base)} << 32);
    return _mm256_set1_epi64x(lane);
}

// Eight 32-bit pixels, every channel moved by its lane of `delta_low` (pixels 0, 1 of each half)
// and `delta_high` (pixels 2, 3), saturated; the top byte 0.
FX_AVX2 inline __m256i offset_pixels32_avx2(__m256i p, __m256i delta_low, __m256i delta_high) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), delta_low);
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(p, zero), delta_high);
    return _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
}

// Sixteen channels in 16-bit lanes, as i * 256, blended and saturated at 255.
FX_AVX2 inline __m256i blend_channels32_avx2(__m256i s, __m256i d, const FxBlend& b) {
    const __m256i sum = _mm256_add_epi16(weigh256(s, b.alpha_multiplier, b.alpha_shift),
                                         weigh256(d, b.inverse_multiplier, b.inverse_shift));
    return _mm256_min_epi16(sum, set16(255));
}

FX_AVX2 inline __m256i translucent_pixels32_avx2(__m256i s, __m256i d, const FxBlend& b) {
    if (b.half) {
        const __m256i half = _mm256_set1_epi32(0x7F7F7F);
        return _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(s, 1), half),
                                _mm256_and_si256(_mm256_srli_epi32(d, 1), half));
    }
    // Each byte unpacked above a zero byte: the channel times 256, as the weights take it.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low =
        blend_channels32_avx2(_mm256_unpacklo_epi8(zero, s), _mm256_unpacklo_epi8(zero, d), b);
    const __m256i high =
        blend_channels32_avx2(_mm256_unpackhi_epi8(zero, s), _mm256_unpackhi_epi8(zero, d), b);
    return _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
}

// The 32-bit blocks: the AVX2 steps, then the rows' rests (fewer than eight columns) through
// the SSE2 blocks, after the upper halves are cleared.
FX_AVX2_BLOCK void light32_block_avx2(const FxBlock& b, const FxOffsets& tint) {
    const __m256i offsets = offsets256(tint, -128);
    const int32_t done = steps32(b, [offsets](__m256i in, const uint8_t* mask, int32_t i) FX_AVX2 {
        const __m256i m = load_mask8x32(mask + i); // m0..m3 | m4..m7 in 32-bit lanes
        const __m256i pairs = _mm256_packs_epi32(m, m);
        const __m256i doubled = _mm256_unpacklo_epi16(pairs, pairs); // m0 m0 m1 m1 ... a half
        const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi32(doubled, doubled), offsets);
        const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi32(doubled, doubled), offsets);
        return Step256{offset_pixels32_avx2(in, low, high),
                       _mm256_cmpeq_epi32(m, _mm256_set1_epi32(128))};
    });
    leave_avx2();
    if (done < b.width) fx_light32_block_sse2(fx_columns_from(b, done, 4, 1), tint);
}
FX_AVX2_BLOCK void shadow32_block_avx2(const FxBlock& b) {
    const int32_t done = steps32(b, [](__m256i in, const uint8_t* mask, int32_t i) FX_AVX2 {
        return Step256{_mm256_and_si256(_mm256_srli_epi32(in, 1), _mm256_set1_epi32(0x7F7F7F)),
                       _mm256_cmpeq_epi32(load_mask8x32(mask + i), _mm256_setzero_si256())};
    });
    leave_avx2();
    if (done < b.width) fx_shadow32_block_sse2(fx_columns_from(b, done, 4, 1));
}
FX_AVX2_BLOCK void fill32_block_avx2(const FxBlock& b, uint32_t colour) {
    // The fill goes straight into the target: a work row given with the block is not written.
    FxBlock direct = b;
    direct.work = nullptr;
    const __m256i fresh = _mm256_set1_epi32(static_cast<int32_t>(colour));
    const int32_t done = steps32(direct, [fresh](__m256i, const uint8_t* mask, int32_t i) FX_AVX2 {
        return Step256{fresh, _mm256_cmpeq_epi32(load_mask8x32(mask + i), _mm256_setzero_si256())};
    });
    leave_avx2();
    if (done < direct.width) fx_fill32_block_sse2(fx_columns_from(direct, done, 4, 1), colour);
}
FX_AVX2_BLOCK void brighten32_block_avx2(const FxBlock& b, const FxOffsets& add) {
    const __m256i offsets = offsets256(add, 0);
    const int32_t done = steps32<true>(b, [offsets](__m256i in, const uint8_t*, int32_t) FX_AVX2 {
        return Step256{offset_pixels32_avx2(in, offsets, offsets), _mm256_setzero_si256()};
    });
    leave_avx2();
    if (done < b.width) fx_brighten32_block_sse2(fx_columns_from(b, done, 4, 1), add);
}
FX_AVX2_BLOCK void translucent32_block_avx2(const FxBlock& b, const FxBlend& blend) {
    const FxBlend w = blend;
    // Weights without exact multipliers take the table, pixel by pixel, in the SSE2 block.
    const int32_t done =
        !w.half && !w.exact
            ? 0
            : steps32(b, [w](__m256i in, const uint8_t* sprite, int32_t i) FX_AVX2 {
                  const __m256i s = load256(reinterpret_cast<const uint32_t*>(sprite) + i);
                  return Step256{translucent_pixels32_avx2(s, in, w),
                                 _mm256_cmpeq_epi32(s, _mm256_setzero_si256())};
              });
    leave_avx2();
    if (done < b.width) fx_translucent32_block_sse2(fx_columns_from(b, done, 4, 4), w);
}

constexpr FxBlockKernels avx2_blocks32() {
    return {light32_block_avx2, shadow32_block_avx2, fill32_block_avx2, brighten32_block_avx2,
            translucent32_block_avx2};
}

constexpr FxBlockKernels avx2_blocks16() {
    return {light16_block_avx2, shadow16_block_avx2, fill16_block_avx2, brighten16_block_avx2,
            translucent16_block_avx2};
}

} // namespace

const FxKernels fx_avx2_kernels{
    "avx2",
    light16_avx2,
    fx_light32_sse2,
    shadow16_avx2,
    fx_shadow32_sse2,
    fill16_avx2,
    fx_fill32_sse2,
    brighten16_avx2,
    fx_brighten32_sse2,
    translucent16_avx2,
    fx_translucent32_sse2,
    copy_masked16_avx2,
    fx_copy_masked32_sse2,
    copy_keyed16_avx2,
    fx_copy_keyed32_sse2,
    {avx2_blocks16(), avx2_blocks32()},
};

#endif // VECTOR_SSE2_BASELINE
