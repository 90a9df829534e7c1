// The blitter's kernels: every vector set's keyed copies against the scalar reference on random
// blocks of every pixel width and of row lengths past two AVX2 steps and an odd tail, and every
// set's plain copy against memcpy.
#include "runtime/screen/blit_kernels.h"
#include "runtime/screen/vector_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t MAX_COLUMNS = 70;
constexpr int32_t ROWS = 3;
constexpr size_t PITCH = MAX_COLUMNS * 4 + 8; // rows apart, as in a wider surface

// Random bytes in which about one pixel in three is 0, and a few have only one zero byte.
std::vector<uint8_t> random_pixels(std::mt19937& rng, int32_t bytes_per_pixel) {
    std::vector<uint8_t> pixels(PITCH * ROWS);
    for (size_t i = 0; i < pixels.size(); i += bytes_per_pixel) {
        const uint32_t pick = rng() % 3;
        for (int32_t b = 0; b < bytes_per_pixel && i + b < pixels.size(); ++b)
            pixels[i + b] = pick == 0 ? 0 : (pick == 1 && b == 0 ? 0 : static_cast<uint8_t>(rng()));
    }
    return pixels;
}

TEST(BlitKernels, EverySetMatchesTheScalarReference) {
    const BlitKernels* const* sets = blit_kernels_available();
    const BlitKernels& scalar = *sets[0];
    std::mt19937 rng(5);
    for (const BlitKernels* const* set = sets + 1; *set; ++set) {
        for (int32_t bytes = 1; bytes <= 4; ++bytes) {
            for (int32_t columns = 0; columns <= MAX_COLUMNS; ++columns) {
                const std::vector<uint8_t> source = random_pixels(rng, bytes);
                const std::vector<uint8_t> target = random_pixels(rng, bytes);
                std::vector<uint8_t> expected = target, got = target;
                scalar.keyed[bytes]({expected.data(), PITCH, source.data(), PITCH, columns, ROWS});
                (*set)->keyed[bytes]({got.data(), PITCH, source.data(), PITCH, columns, ROWS});
                ASSERT_EQ(got, expected)
                    << (*set)->name << " bytes=" << bytes << " columns=" << columns;
            }
        }
    }
}

TEST(BlitKernels, ScalarKeepsTheTargetExactlyWhereThePixelIsZero) {
    // One row each width: zero, a pixel with a zero low byte, a full pixel; past the row untouched.
    for (int32_t bytes = 1; bytes <= 4; ++bytes) {
        SCOPED_TRACE(bytes);
        std::vector<uint8_t> source(bytes * 3, 0), target(bytes * 4, 0xEE);
        for (int32_t b = 1; b < bytes; ++b) source[bytes + b] = 0x11;
        for (int32_t b = 0; b < bytes; ++b) source[2 * bytes + b] = 0x22;
        blit_kernels_available()[0]->keyed[bytes]({target.data(), 0, source.data(), 0, 3, 1});
        for (int32_t b = 0; b < bytes; ++b) {
            EXPECT_EQ(target[b], 0xEE);
            EXPECT_EQ(target[bytes + b], bytes == 1 ? 0xEE : source[bytes + b]);
            EXPECT_EQ(target[2 * bytes + b], 0x22);
            EXPECT_EQ(target[3 * bytes + b], 0xEE);
        }
    }
}

// Each copy against memcpy: sizes below, at and past the vector copy's four-vector step, the
// target a page and `distance` bytes past the source (the same place in a page, an odd
// distance, and short ones that the string move hands to the C library) at two alignments.
template <typename Copy> void expect_copies_match_memcpy(const char* name, Copy copy) {
    std::mt19937 rng(3);
    std::vector<uint8_t> memory(4 * 4096);
    for (uint8_t& b : memory) b = static_cast<uint8_t>(rng());
    for (size_t bytes : {0, 1, 63, 127, 128, 161, 257, 1024, 4001}) {
        for (size_t distance : {0, 3, 16, 63, 64}) {
            for (size_t from : {5, 32}) {
                std::vector<uint8_t> expected = memory, got = memory;
                const size_t to = from + 4096 + distance;
                std::memcpy(expected.data() + to, expected.data() + from, bytes);
                copy(got.data() + to, got.data() + from, bytes);
                ASSERT_EQ(got, expected)
                    << name << " " << bytes << " at " << distance << "+" << from;
            }
        }
    }
}

TEST(BlitKernels, EveryCopyMatchesMemcpyAndStaysInItsBytes) {
    for (const BlitKernels* const* set = blit_kernels_available(); *set; ++set)
        expect_copies_match_memcpy((*set)->name, (*set)->copy);
    if (vector_support().avx2) expect_copies_match_memcpy("avx2 vectors", blit_copy_vectors_avx2);
}

} // namespace
