// The processor's vector features: GCC and clang ask their builtins, other compilers CPUID.
#include "runtime/screen/vector_support.h"

#include <cstdint>

#if defined(VECTOR_X86) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#elif defined(VECTOR_X86)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace {

#if defined(VECTOR_X86) && (defined(__GNUC__) || defined(__clang__))

// CPUID leaf 7, EBX bit 9: enhanced `rep movsb` (the builtins do not name it).
bool ask_fast_string_move() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 9)) != 0;
}

VectorSupport ask_processor() {
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    const bool avx512 =
        avx2 && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    return {__builtin_cpu_supports("sse2") != 0, avx2, avx512, ask_fast_string_move()};
}

#elif defined(VECTOR_X86)

// CPUID leaf 1: EDX bit 26 SSE2, ECX bit 27 OSXSAVE, bit 28 AVX; leaf 7: EBX bit 5 AVX2, bit 9
// ERMS (fast `rep movsb`), bit 16 AVX-512 F, bit 30 AVX-512 BW. The system must save the YMM
// registers too (XCR0 bits 1 and 2), and for AVX-512 the mask and ZMM registers (bits 5 to 7).
VectorSupport ask_processor() {
    int regs[4] = {};
    __cpuid(regs, 0);
    const int highest = regs[0];
    __cpuid(regs, 1);
    const bool sse2 = (regs[3] & (1 << 26)) != 0;
    const bool os_xsave = (regs[2] & (1 << 27)) != 0 && (regs[2] & (1 << 28)) != 0;
    const uint64_t saved = os_xsave ? _xgetbv(0) : 0;
    bool avx2 = false, avx512 = false, fast_string_move = false;
    if (highest >= 7) {
        __cpuidex(regs, 7, 0);
        fast_string_move = (regs[1] & (1 << 9)) != 0;
        if ((saved & 6) == 6) {
            avx2 = (regs[1] & (1 << 5)) != 0;
            avx512 = avx2 && (regs[1] & (1 << 16)) != 0 && (regs[1] & (1 << 30)) != 0 &&
                     (saved & 0xE0) == 0xE0;
        }
    }
    return {sse2, avx2, avx512, fast_string_move};
}

#else

VectorSupport ask_processor() {
    return {false, false, false, false};
}

#endif

} // namespace

const VectorSupport& vector_support() {
    static const VectorSupport support = ask_processor();
    return support;
}
