// Which vector kernels this processor may run, asked once, for every compiler we build with; and
// the row prefetch the blitter's and the effects' kernels share.
#pragma once

#include <cstdint>

// Builds for x86 processors carry the SSE2 and AVX2 kernels; others only the scalar ones.
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define VECTOR_X86 1
#endif

// SSE2 is part of every processor the build runs on (x86-64, or 32-bit x86 built for SSE2):
// code may use it without asking vector_support().
#if defined(__x86_64__) || defined(_M_X64) || defined(__SSE2__) ||                                 \
    (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define VECTOR_SSE2_BASELINE 1
#endif

// Marks a function that uses AVX2 in a build that does not assume it (GCC and clang need the
// mark; other compilers take the instructions as they are).
#if defined(VECTOR_X86) && (defined(__GNUC__) || defined(__clang__))
#define VECTOR_TARGET_AVX2 __attribute__((target("avx2")))
#define VECTOR_TARGET_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))
#else
#define VECTOR_TARGET_AVX2
#define VECTOR_TARGET_AVX512
#endif

struct VectorSupport {
    bool sse2;
    bool avx2;             // the processor has it and the system saves its registers
    bool avx512;           // AVX-512 F and BW (masked stores of 8 to 32-bit lanes), registers saved
    bool fast_string_move; // ERMS: `rep movsb` runs at the caches' full width
};

// What the running processor offers; all false on processors without x86 vectors.
const VectorSupport& vector_support();

#ifdef VECTOR_SSE2_BASELINE
#include <xmmintrin.h>

// Asks for a row's first and last cache lines a few rows ahead of the one being worked: small
// blocks scattered over a target larger than the second-level cache otherwise wait for each
// row's lines in turn.
constexpr int32_t PREFETCH_ROWS = 4;

inline void prefetch_row(const void* row, int64_t last_byte) {
    _mm_prefetch(static_cast<const char*>(row), _MM_HINT_T0);
    _mm_prefetch(static_cast<const char*>(row) + last_byte, _MM_HINT_T0);
}
#endif
