// The blitter's kernels: every vector set's keyed copies against the scalar reference on random
// blocks of every pixel width and of row lengths past two AVX2 steps and an odd tail, on
// patterned rows at the masked steps' edges, on rows that end where the memory does and through
// the whole blitter on clipped sprites; and every set's plain copy against memcpy.
#include "runtime/screen/blit_kernels.h"
#include "runtime/screen/surface.h"
#include "runtime/screen/vector_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// Rows made of patterns a masked step meets at its edges (every lane opaque, none, only the
// row's ends, single pixels between holes), of widths around one and two steps of every set, at
// a pixel offset into the source (a clipped sprite's first column) and the target.
TEST(BlitKernels, EverySetMatchesTheScalarReferenceOnPatternedRows) {
    const BlitKernels* const* sets = blit_kernels_available();
    const BlitKernels& scalar = *sets[0];
    const auto opaque_at = [](int32_t pattern, int32_t x, int32_t columns) {
        switch (pattern) {
        case 0:
            return true;
        case 1:
            return false;
        case 2:
            return x == 0 || x == columns - 1;
        case 3:
            return x % 2 == 1;
        default:
            return x % 7 != 3;
        }
    };
    for (const BlitKernels* const* set = sets + 1; *set; ++set) {
        for (int32_t bytes = 1; bytes <= 4; ++bytes) {
            for (int32_t columns : {1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65}) {
                for (int32_t pattern = 0; pattern < 5; ++pattern) {
                    for (int32_t offset : {0, 1, 3}) {
                        const size_t pitch = static_cast<size_t>(columns + 4) * bytes;
                        std::vector<uint8_t> source(pitch * ROWS, 0), target(pitch * ROWS);
                        for (size_t i = 0; i < target.size(); ++i)
                            target[i] = static_cast<uint8_t>(i * 37 + 1);
                        for (int32_t r = 0; r < ROWS; ++r)
                            for (int32_t x = 0; x < columns; ++x)
                                if (opaque_at(pattern, x, columns))
                                    std::memset(&source[r * pitch + (x + offset) * bytes], 0x40 + x,
                                                bytes);
                        std::vector<uint8_t> expected = target, got = target;
                        const size_t at = static_cast<size_t>(offset) * bytes;
                        scalar.keyed[bytes]({expected.data() + at, pitch, source.data() + at, pitch,
                                             columns, ROWS});
                        (*set)->keyed[bytes](
                            {got.data() + at, pitch, source.data() + at, pitch, columns, ROWS});
                        ASSERT_EQ(got, expected)
                            << (*set)->name << " bytes=" << bytes << " columns=" << columns
                            << " pattern=" << pattern << " offset=" << offset;
                    }
                }
            }
        }
    }
}

#ifndef _WIN32
// A block whose last row ends where the mapping ends, in both surfaces: a vector step past the
// row's end that is not masked off would fault on the unmapped page after it.
TEST(BlitKernels, NoSetTouchesTheBytesPastTheLastRow) {
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapped =
        mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* memory = static_cast<uint8_t*>(mapped);
    ASSERT_EQ(mprotect(memory + page, page, PROT_NONE), 0);
    ASSERT_EQ(mprotect(memory + 3 * page, page, PROT_NONE), 0);
    uint8_t* source_end = memory + page;
    uint8_t* target_end = memory + 3 * page;
    for (const BlitKernels* const* set = blit_kernels_available(); *set; ++set) {
        for (int32_t bytes = 1; bytes <= 4; ++bytes) {
            for (int32_t columns : {1, 5, 8, 13, 31, 33, 70}) {
                const size_t row = static_cast<size_t>(columns) * bytes, pitch = row + 12;
                uint8_t* source = source_end - row - pitch;
                uint8_t* target = target_end - row - pitch;
                std::memset(source, 0x5A, row + pitch);
                std::memset(target, 0x11, row + pitch);
                (*set)->keyed[bytes]({target, pitch, source, pitch, columns, 2});
                EXPECT_EQ(target[0], 0x5A) << (*set)->name << " bytes=" << bytes;
                EXPECT_EQ(target[pitch + row - 1], 0x5A) << (*set)->name << " bytes=" << bytes;
                EXPECT_EQ(target[row], 0x11) << (*set)->name << " bytes=" << bytes;
            }
        }
    }
    munmap(mapped, 4 * page);
}
#endif

// The blitter draws with whichever set blit_kernels_use chose: every set through the whole
// blitter, clipped source rectangles placed at the target's edges, against the scalar set.
struct KernelsChosen {
    explicit KernelsChosen(const BlitKernels* set) { blit_kernels_use(set); }
    ~KernelsChosen() { blit_kernels_use(nullptr); }
};

TEST(BlitKernels, TheBlitterDrawsClippedSpritesAlikeWithEverySet) {
    constexpr int32_t W = 80, H = 12;
    const BlitKernels* const* sets = blit_kernels_available();
    const SurfaceRect rects[] = {{0, 0, 45, 9}, {3, 2, 45, 9}, {0, 0, 33, 9}, {5, 1, 38, 7}};
    for (int32_t depth : {8, 16, 24, 32}) {
        std::mt19937 rng(depth);
        Surface* sprite = surface_create(45, 9, depth, true);
        Surface* start = surface_create(W, H, depth, true);
        ASSERT_TRUE(sprite && start);
        sprite->colour_key = true;
        const std::vector<uint8_t> pixels = random_pixels(rng, depth / 8);
        for (int32_t y = 0; y < sprite->height; ++y)
            std::memcpy(sprite->pixels + y * sprite->pitch, pixels.data() + (y % ROWS) * PITCH,
                        static_cast<size_t>(sprite->width) * (depth / 8));
        for (int32_t i = 0; i < start->pitch * H; ++i)
            start->pixels[i] = static_cast<uint8_t>(rng());
        for (const SurfaceRect& rect : rects) {
            const int32_t columns = rect.right - rect.left, rows = rect.bottom - rect.top;
            for (const int32_t x : {0, 7, W - columns}) {
                const int32_t y = H - rows;
                std::vector<uint8_t> expected;
                for (const BlitKernels* const* set = sets; *set; ++set) {
                    const KernelsChosen chosen(*set);
                    Surface* target = surface_create(W, H, depth, true);
                    ASSERT_TRUE(target);
                    std::memcpy(target->pixels, start->pixels,
                                static_cast<size_t>(start->pitch) * H);
                    ASSERT_EQ(surface_blt_fast(target, x, y, sprite, rect, true), SURFACE_OK);
                    const std::vector<uint8_t> got(target->pixels,
                                                   target->pixels + target->pitch * H);
                    surface_release(target);
                    if (set == sets) expected = got;
                    ASSERT_EQ(got, expected) << (*set)->name << " depth=" << depth << " x=" << x
                                             << " rect.left=" << rect.left;
                }
            }
        }
        surface_release(start);
        surface_release(sprite);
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
