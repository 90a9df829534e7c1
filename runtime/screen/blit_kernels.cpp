// The blitter's kernels: the keyed copies in one form for every pixel width, instantiated per
// width and instruction set (SSE2, AVX2, AVX-512); the plain block copies; the fastest set.
#include "runtime/screen/blit_kernels.h"

#include "runtime/screen/vector_support.h"

#include <cstring>

#ifdef VECTOR_SSE2_BASELINE
#include <immintrin.h>
#endif

namespace {

// ---------------------------------------------------------------------------------------------
// Scalar reference, pixel by pixel; the vector forms finish their rows with it.

template <typename Pixel>
inline void keyed_scalar(uint8_t* target, const uint8_t* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Pixel s;
        std::memcpy(&s, source + i * sizeof(Pixel), sizeof(Pixel));
        if (s != 0) std::memcpy(target + i * sizeof(Pixel), &s, sizeof(Pixel));
    }
}

inline void keyed_scalar24(uint8_t* target, const uint8_t* source, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* s = source + i * 3;
        if (s[0] | s[1] | s[2]) std::memcpy(target + i * 3, s, 3);
    }
}

// The rows of a block, each by `Row`.
template <void (*Row)(uint8_t*, const uint8_t*, int32_t)> void keyed_block(const KeyedBlock& b) {
    uint8_t* to = b.target;
    const uint8_t* from = b.source;
    for (int32_t r = 0; r < b.rows; ++r, to += b.target_pitch, from += b.source_pitch)
        Row(to, from, b.columns);
}

void copy_scalar(uint8_t* target, const uint8_t* source, size_t bytes) {
    std::memcpy(target, source, bytes);
}

const BlitKernels scalar_kernels{
    "scalar",
    {nullptr, keyed_block<keyed_scalar<uint8_t>>, keyed_block<keyed_scalar<uint16_t>>,
     keyed_block<keyed_scalar24>, keyed_block<keyed_scalar<uint32_t>>},
    copy_scalar,
};

#ifdef VECTOR_SSE2_BASELINE

// ---------------------------------------------------------------------------------------------
// The lane widths: which lanes of a vector hold a pixel of value 0.

struct Lanes8 {
    using Pixel = uint8_t;
    static __m128i zero_lanes(__m128i v) { return _mm_cmpeq_epi8(v, _mm_setzero_si128()); }
    VECTOR_TARGET_AVX2 static __m256i zero_lanes(__m256i v) {
        return _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
    }
    VECTOR_TARGET_AVX512 static uint64_t nonzero_lanes(__m512i v) {
        return _mm512_test_epi8_mask(v, v);
    }
    VECTOR_TARGET_AVX512 static __m512i load_lanes(uint64_t lanes, const uint8_t* p) {
        return _mm512_maskz_loadu_epi8(lanes, p);
    }
    VECTOR_TARGET_AVX512 static void store_lanes(uint8_t* p, uint64_t lanes, __m512i v) {
        _mm512_mask_storeu_epi8(p, lanes, v);
    }
};

struct Lanes16 {
    using Pixel = uint16_t;
    static __m128i zero_lanes(__m128i v) { return _mm_cmpeq_epi16(v, _mm_setzero_si128()); }
    VECTOR_TARGET_AVX2 static __m256i zero_lanes(__m256i v) {
        return _mm256_cmpeq_epi16(v, _mm256_setzero_si256());
    }
    VECTOR_TARGET_AVX512 static uint64_t nonzero_lanes(__m512i v) {
        return _mm512_test_epi16_mask(v, v);
    }
    VECTOR_TARGET_AVX512 static __m512i load_lanes(uint64_t lanes, const uint8_t* p) {
        return _mm512_maskz_loadu_epi16(static_cast<__mmask32>(lanes), p);
    }
    VECTOR_TARGET_AVX512 static void store_lanes(uint8_t* p, uint64_t lanes, __m512i v) {
        _mm512_mask_storeu_epi16(p, static_cast<__mmask32>(lanes), v);
    }
};

struct Lanes32 {
    using Pixel = uint32_t;
    static __m128i zero_lanes(__m128i v) { return _mm_cmpeq_epi32(v, _mm_setzero_si128()); }
    VECTOR_TARGET_AVX2 static __m256i zero_lanes(__m256i v) {
        return _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
    }
    VECTOR_TARGET_AVX512 static uint64_t nonzero_lanes(__m512i v) {
        return _mm512_test_epi32_mask(v, v);
    }
    VECTOR_TARGET_AVX512 static __m512i load_lanes(uint64_t lanes, const uint8_t* p) {
        return _mm512_maskz_loadu_epi32(static_cast<__mmask16>(lanes), p);
    }
    VECTOR_TARGET_AVX512 static void store_lanes(uint8_t* p, uint64_t lanes, __m512i v) {
        _mm512_mask_storeu_epi32(p, static_cast<__mmask16>(lanes), v);
    }
};

// SSE2: 16 bytes a step, the target kept where the source lanes are 0.
template <typename Lanes>
inline void keyed_sse2(uint8_t* target, const uint8_t* source, int32_t count) {
    constexpr int32_t STEP = 16 / sizeof(typename Lanes::Pixel);
    int32_t i = 0;
    for (; i + STEP <= count; i += STEP) {
        const size_t at = i * sizeof(typename Lanes::Pixel);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + at));
        const __m128i keep = Lanes::zero_lanes(s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + at),
                         _mm_or_si128(_mm_and_si128(keep, d), s));
    }
    const size_t at = i * sizeof(typename Lanes::Pixel);
    keyed_scalar<typename Lanes::Pixel>(target + at, source + at, count - i);
}

// A large copy by the processor's string move, which processors since about 2012 run at the
// full width of their caches, as the C libraries that use it for such sizes do; a C library
// whose memcpy takes another way (as under Wine) is not asked. Where the target lies 1 to 63
// bytes past the source within a 4 KiB page, some processors (AMD's with fast short string
// moves among them) run the string move ten to twenty times slower than a vector copy, so
// such a pair goes to the C library's copy instead.
#if defined(__GNUC__) || defined(__clang__)
constexpr uintptr_t SLOW_STRING_MOVE_DISTANCE = 64;

void copy_string_move(uint8_t* target, const uint8_t* source, size_t bytes) {
    const uintptr_t distance =
        (reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(source)) & 4095;
    if (distance != 0 && distance < SLOW_STRING_MOVE_DISTANCE) {
        std::memcpy(target, source, bytes);
        return;
    }
    __asm__ volatile("rep movsb" : "+D"(target), "+S"(source), "+c"(bytes) : : "memory");
}
#else
constexpr auto copy_string_move = copy_scalar;
#endif

VECTOR_TARGET_AVX2 inline __m256i load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

VECTOR_TARGET_AVX2 inline void store(uint8_t* p, __m256i v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

// A large copy in 32-byte vectors, four a step, stored at the target's aligned addresses: for
// processors whose string move is slow (no ERMS, as AMD's before Zen 3), where it runs at about
// half a vector copy's speed. Short copies go to the C library.
VECTOR_TARGET_AVX2 void copy_vectors_avx2(uint8_t* target, const uint8_t* source, size_t bytes) {
    constexpr size_t WIDTH = 32, STEP = 4 * WIDTH;
    if (bytes < STEP) {
        std::memcpy(target, source, bytes);
        return;
    }
    // The first vector stored unaligned, then on from the target's next vector boundary; the
    // last vector stored unaligned at the very end (rewriting some bytes with the same values).
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), load(source));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + bytes - WIDTH),
                        load(source + bytes - WIDTH));
    const size_t skip = WIDTH - (reinterpret_cast<uintptr_t>(target) & (WIDTH - 1));
    target += skip;
    source += skip;
    bytes -= skip;
    for (; bytes >= STEP; bytes -= STEP, target += STEP, source += STEP) {
        const __m256i a = load(source), b = load(source + WIDTH), c = load(source + 2 * WIDTH),
                      d = load(source + 3 * WIDTH);
        store(target, a);
        store(target + WIDTH, b);
        store(target + 2 * WIDTH, c);
        store(target + 3 * WIDTH, d);
    }
    for (; bytes >= WIDTH; bytes -= WIDTH, target += WIDTH, source += WIDTH)
        store(target, load(source));
    _mm256_zeroupper();
}

// The large copy: the string move where it is fast, else the vector copy (or, without AVX2, the
// C library's).
void copy_large_sse2(uint8_t* target, const uint8_t* source, size_t bytes) {
    if (vector_support().fast_string_move) return copy_string_move(target, source, bytes);
    std::memcpy(target, source, bytes);
}

void copy_large_avx2(uint8_t* target, const uint8_t* source, size_t bytes) {
    if (vector_support().fast_string_move) return copy_string_move(target, source, bytes);
    copy_vectors_avx2(target, source, bytes);
}

const BlitKernels sse2_kernels{
    "sse2",
    {nullptr, keyed_block<keyed_sse2<Lanes8>>, keyed_block<keyed_sse2<Lanes16>>,
     keyed_block<keyed_scalar24>, keyed_block<keyed_sse2<Lanes32>>},
    copy_large_sse2,
};

// AVX2: 32 bytes a step; a rest of 16 bytes or more takes one 16-byte step. A source lane of 0
// is 0 in the result of or-ing it in, so the kept target needs no blend.
template <typename Lanes>
VECTOR_TARGET_AVX2 inline void keyed_avx2(uint8_t* target, const uint8_t* source, int32_t count) {
    using Pixel = typename Lanes::Pixel;
    constexpr int32_t STEP = 32 / sizeof(Pixel);
    int32_t i = 0;
    for (; i + STEP <= count; i += STEP) {
        const size_t at = i * sizeof(Pixel);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + at));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + at));
        const __m256i keep = Lanes::zero_lanes(s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + at),
                            _mm256_or_si256(_mm256_and_si256(keep, d), s));
    }
    if (i + STEP / 2 <= count) {
        const size_t at = i * sizeof(Pixel);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + at));
        const __m128i keep = Lanes::zero_lanes(s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + at),
                         _mm_or_si128(_mm_and_si128(keep, d), s));
        i += STEP / 2;
    }
    const size_t at = i * sizeof(Pixel);
    keyed_scalar<Pixel>(target + at, source + at, count - i);
}

// AVX2 at 32 bits: 8 pixels stored under a mask of the non-zero ones (`vpmaskmovd`), so the
// target is never read. A load that follows such a store waits for it on the processors
// measured, so the source is loaded four vectors ahead of their stores, and the block's fields
// are read once into locals; the rest of a row is loaded under a mask of its lanes, which
// leaves the lanes past it 0 and so not stored. AVX2 has no masked store of 8 or 16-bit lanes.
VECTOR_TARGET_AVX2 inline void store_opaque32(uint8_t* target, __m256i s) {
    const __m256i opaque =
        _mm256_xor_si256(_mm256_cmpeq_epi32(s, _mm256_setzero_si256()), _mm256_set1_epi32(-1));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(target), opaque, s);
}

VECTOR_TARGET_AVX2 inline void keyed_avx2_masked32(uint8_t* target, const uint8_t* source,
                                                   int32_t count) {
    constexpr int32_t STEP = 8;
    constexpr size_t STEP_BYTES = 32;
    for (; count >= 4 * STEP;
         count -= 4 * STEP, target += 4 * STEP_BYTES, source += 4 * STEP_BYTES) {
        const __m256i s0 = load(source), s1 = load(source + STEP_BYTES),
                      s2 = load(source + 2 * STEP_BYTES), s3 = load(source + 3 * STEP_BYTES);
        store_opaque32(target, s0);
        store_opaque32(target + STEP_BYTES, s1);
        store_opaque32(target + 2 * STEP_BYTES, s2);
        store_opaque32(target + 3 * STEP_BYTES, s3);
    }
    for (; count >= STEP; count -= STEP, target += STEP_BYTES, source += STEP_BYTES)
        store_opaque32(target, load(source));
    if (count > 0) {
        const __m256i lanes =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        store_opaque32(target, _mm256_maskload_epi32(reinterpret_cast<const int*>(source), lanes));
    }
}

template <typename Lanes>
VECTOR_TARGET_AVX2 inline void keyed_row_avx2(uint8_t* target, const uint8_t* source,
                                              int32_t count) {
    if constexpr (sizeof(typename Lanes::Pixel) == 4) {
        keyed_avx2_masked32(target, source, count);
    } else {
        keyed_avx2<Lanes>(target, source, count);
    }
}

// The rows of a block in AVX2, the upper halves cleared before returning to legacy SSE code.
template <typename Lanes> VECTOR_TARGET_AVX2 void keyed_block_avx2(const KeyedBlock& b) {
    uint8_t* to = b.target;
    const uint8_t* from = b.source;
    const size_t target_pitch = b.target_pitch, source_pitch = b.source_pitch;
    const int32_t columns = b.columns, rows = b.rows;
    const int64_t last = int64_t{columns} * int64_t{sizeof(typename Lanes::Pixel)} - 1;
    const size_t ahead = PREFETCH_ROWS * target_pitch;
    for (int32_t r = 0; r < rows; ++r, to += target_pitch, from += source_pitch) {
        if (r + PREFETCH_ROWS < rows) prefetch_row(to + ahead, last);
        keyed_row_avx2<Lanes>(to, from, columns);
    }
    _mm256_zeroupper();
}

const BlitKernels avx2_kernels{
    "avx2",
    {nullptr, keyed_block_avx2<Lanes8>, keyed_block_avx2<Lanes16>, keyed_block<keyed_scalar24>,
     keyed_block_avx2<Lanes32>},
    copy_large_avx2,
};

// AVX-512: 64 bytes a step, stored only at the lanes whose source pixel is not 0, so the target
// is never read; the rest of a row is loaded and stored under a mask of its lanes.
template <typename Lanes>
VECTOR_TARGET_AVX512 inline void keyed_avx512(uint8_t* target, const uint8_t* source,
                                              int32_t count) {
    constexpr int32_t STEP = 64 / sizeof(typename Lanes::Pixel);
    constexpr size_t STEP_BYTES = 64;
    for (; count >= STEP; count -= STEP, target += STEP_BYTES, source += STEP_BYTES) {
        const __m512i s = _mm512_loadu_si512(source);
        Lanes::store_lanes(target, Lanes::nonzero_lanes(s), s);
    }
    if (count > 0) { // lanes outside the rest load as 0, so they are not stored either
        const __m512i s = Lanes::load_lanes((uint64_t{1} << count) - 1, source);
        Lanes::store_lanes(target, Lanes::nonzero_lanes(s), s);
    }
}

template <typename Lanes> VECTOR_TARGET_AVX512 void keyed_block_avx512(const KeyedBlock& b) {
    uint8_t* to = b.target;
    const uint8_t* from = b.source;
    for (int32_t r = 0; r < b.rows; ++r, to += b.target_pitch, from += b.source_pitch)
        keyed_avx512<Lanes>(to, from, b.columns);
    _mm256_zeroupper();
}

const BlitKernels avx512_kernels{
    "avx512",
    {nullptr, keyed_block_avx512<Lanes8>, keyed_block_avx512<Lanes16>, keyed_block<keyed_scalar24>,
     keyed_block_avx512<Lanes32>},
    copy_large_avx2,
};

#endif // VECTOR_SSE2_BASELINE

} // namespace

void blit_copy_vectors_avx2(uint8_t* target, const uint8_t* source, size_t bytes) {
#ifdef VECTOR_SSE2_BASELINE
    copy_vectors_avx2(target, source, bytes);
#else
    std::memcpy(target, source, bytes);
#endif
}

const BlitKernels* const* blit_kernels_available() {
    static const BlitKernels* const scalar_only[] = {&scalar_kernels, nullptr};
#ifdef VECTOR_SSE2_BASELINE
    static const BlitKernels* const with_avx512[] = {&scalar_kernels, &sse2_kernels, &avx2_kernels,
                                                     &avx512_kernels, nullptr};
    static const BlitKernels* const with_avx2[] = {&scalar_kernels, &sse2_kernels, &avx2_kernels,
                                                   nullptr};
    static const BlitKernels* const with_sse2[] = {&scalar_kernels, &sse2_kernels, nullptr};
    if (vector_support().avx512) return with_avx512;
    if (vector_support().avx2) return with_avx2;
    if (vector_support().sse2) return with_sse2;
#endif
    return scalar_only;
}

namespace {
const BlitKernels* chosen_kernels = nullptr; // set by blit_kernels_use
}

const BlitKernels& blit_kernels() {
    static const BlitKernels* const best = [] {
        const BlitKernels* const* sets = blit_kernels_available();
        while (sets[1]) ++sets;
        return *sets;
    }();
    return chosen_kernels ? *chosen_kernels : *best;
}

void blit_kernels_use(const BlitKernels* set) {
    chosen_kernels = set;
}
