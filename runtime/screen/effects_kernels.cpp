// The effects' kernels: the offsets and the blend weights every set takes, and the choice of the
// set; the sets are one file each (effects_kernels_scalar.cpp, _sse2.cpp, _avx2.cpp).
#include "runtime/screen/effects_kernels.h"

#include "runtime/screen/effects_kernels_parts.h"
#include "runtime/screen/vector_support.h"

#include <algorithm>
#include <array>

namespace {

// ---------------------------------------------------------------------------------------------
// Exact multipliers for the blend weights, one per opacity column of blend_table.

struct BlendWeight {
    uint16_t multiplier;
    int32_t shift;
    bool exact;
};

// Takes the smallest shift at which the truncated reciprocal, or one of the next two integers,
// matches the truncating division for all 256 channel values. Column 0 has divisor 65280 and
// settles on multiplier 129, shift 7: 255 * 256 * 129 >> 23 is 1, while 254 in its place gives 0.
BlendWeight find_weight(int32_t column) {
    const int32_t divisor = 65280 / (column + 1);
    for (int32_t shift = 0; shift <= 8; ++shift) {
        const int64_t base = (int64_t{1} << (16 + shift)) / divisor;
        // The bound of 65536 keeps the multiplier in an unsigned 16-bit lane, where the vector
        // kernels keep the product's high half.
        for (int64_t multiplier = base; multiplier <= base + 2 && multiplier < 65536;
             ++multiplier) {
            bool exact = true;
            for (int32_t i = 0; i < 256 && exact; ++i) {
                exact = ((i * 256 * multiplier) >> (16 + shift)) == (i * 256) / divisor;
            }
            if (exact) return {static_cast<uint16_t>(multiplier), shift, true};
        }
    }
    // With exact false, the AVX2 loops take no steps for an uneven blend, so this zero multiplier
    // is not used there.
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
    // The largest light sum, 255 + 127 + 512 = 894, fits a signed 16-bit lane.
    const auto limit = [](int32_t v) { return std::clamp(v, -FX_OFFSET_LIMIT, FX_OFFSET_LIMIT); };
    return {limit(red), limit(green), limit(blue)};
}

FxBlend fx_blend(int32_t alpha) {
    FxBlend blend{};
    // Tested on the raw argument, because the clamp below turns -1 into 1.
    blend.half = alpha == -1;
    blend.alpha = std::clamp(alpha, 1, 255);
    // Stays in 1..255 as alpha does, so both are valid columns: 64 pairs with 192.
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

// On null, run_effect applies nothing but still unlocks the target.
const FxBlockKernels* fx_block_kernels(const FxKernels& set, int32_t depth) {
    if (depth == 16) return &set.blocks[0];
    if (depth == 32) return &set.blocks[1];
    return nullptr;
}

const FxKernels& fx_kernels_scalar() {
    return fx_scalar_kernels;
}

const FxKernels* const* fx_kernels_available() {
    static const FxKernels* const scalar_only[] = {&fx_scalar_kernels, nullptr};
#ifdef VECTOR_SSE2_BASELINE
    // The order matters: fx_kernels takes the last set before the null.
    static const FxKernels* const with_avx2[] = {&fx_scalar_kernels, &fx_sse2_kernels,
                                                 &fx_avx2_kernels, nullptr};
    static const FxKernels* const with_sse2[] = {&fx_scalar_kernels, &fx_sse2_kernels, nullptr};
    if (vector_support().avx2) return with_avx2;
    if (vector_support().sse2) return with_sse2;
#endif
    return scalar_only;
}

const FxKernels& fx_kernels() {
    static const FxKernels* const best = [] {
        // Each list starts with the scalar set, so the walk always ends on a real one.
        const FxKernels* const* sets = fx_kernels_available();
        while (sets[1]) ++sets;
        return *sets;
    }();
    return *best;
}
