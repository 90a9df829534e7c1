// The effects' vector kernels against the scalar reference on random rows of every length, their
// block forms in place and staged, and the blend weights against blend_table for every opacity.
#include "runtime/screen/display_state.h"
#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The longest row tested: 70 is twice 32 with 6 left over, and every Rows vector holds exactly
// this many entries, so a length passed to a kernel may not exceed it.
constexpr int32_t MAX_ROW = 70; // past two AVX2 steps and an odd tail

// The in and out rows are both filled with noise beforehand, so a pixel that a kernel leaves alone
// keeps a value that can be compared.
struct Rows {
    std::vector<uint8_t> mask;
    std::vector<uint16_t> in16, out16, sprite16;
    std::vector<uint32_t> in32, out32, sprite32;
};

// Random rows; masks lean towards the bytes the kernels treat specially (0 and 128).
Rows random_rows(std::mt19937& rng) {
    Rows r;
    // One draw in eight forces 0, another forces 128, and the other six take a fresh random byte,
    // so both special values turn up even in short rows.
    auto byte = [&] {
        const uint32_t pick = rng() % 8;
        return static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? 128 : rng() & 0xFF);
    };
    for (int32_t i = 0; i < MAX_ROW; ++i) {
        r.mask.push_back(byte());
        r.in16.push_back(static_cast<uint16_t>(rng()));
        r.out16.push_back(static_cast<uint16_t>(rng()));
        // One pixel in five is forced to 0 for the keyed copies and the blend; left to chance, a
        // 16-bit draw gives 0 only once in 65536.
        r.sprite16.push_back(rng() % 5 == 0 ? 0 : static_cast<uint16_t>(rng()));
        r.in32.push_back(static_cast<uint32_t>(rng()));
        r.out32.push_back(static_cast<uint32_t>(rng()));
        // Sprite pixels have a clear top byte, while in32 and out32 keep a random one, so the sets
        // must also agree on the byte above the colour.
        r.sprite32.push_back(rng() % 5 == 0 ? 0 : static_cast<uint32_t>(rng()) & 0xFFFFFF);
    }
    return r;
}

// Runs `run(kernels, rows)` with the scalar set and with `set` on copies of the same rows and
// compares every output row.
template <typename Run>
void expect_same(const FxKernels& set, const Rows& rows, int32_t n, const std::string& what,
                 Run run) {
    // Both runs start from their own copy, as kernels overwrite their rows, and the caller's rows
    // stay fresh for the next effect.
    Rows expected = rows, got = rows;
    run(fx_kernels_scalar(), expected, n);
    run(set, got, n);
    // Whole vectors are compared, not just the first n entries, so with n below MAX_ROW a write
    // past the asked length shows as a difference.
    EXPECT_EQ(got.out16, expected.out16) << set.name << " " << what << " n=" << n;
    EXPECT_EQ(got.out32, expected.out32) << set.name << " " << what << " n=" << n;
    // The in rows count as output too: the in-place and copy-back runs pass them to be written,
    // and elsewhere a kernel that altered its source differently from the scalar one would show
    // here.
    EXPECT_EQ(got.in16, expected.in16) << set.name << " " << what << " n=" << n;
    EXPECT_EQ(got.in32, expected.in32) << set.name << " " << what << " n=" << n;
}

TEST(FxKernelSets, EverySetMatchesTheScalarReference) {
    // A fixed seed gives the same rows on every run, so a reported set, effect and length can be
    // reproduced.
    std::mt19937 rng(7);
    // No tint, a mixed one, and two with offsets far beyond a colour channel, up to two thousand
    // million either way, where narrowing or adding without saturation would give a different
    // pixel.
    const FxOffsets tints[] = {fx_offsets(0, 0, 0), fx_offsets(37, -90, 5),
                               fx_offsets(-300, 400, -2000000000), fx_offsets(2000000000, 0, -128)};
    // The list of sets ends with a null pointer.
    for (const FxKernels* const* set = fx_kernels_available(); *set; ++set) {
        const FxKernels& k = **set;
        for (int32_t n = 0; n <= MAX_ROW; ++n) {
            const Rows rows = random_rows(rng);
            // The tint follows from the length: n = 37 takes tints[1], and lengths divisible by
            // four take the zero tint.
            const FxOffsets& t = tints[n % 4];
            expect_same(k, rows, n, "light", [&](const FxKernels& s, Rows& r, int32_t c) {
                s.light16(r.in16.data(), r.out16.data(), r.mask.data(), c, t);
                s.light32(r.in32.data(), r.out32.data(), r.mask.data(), c, t);
            });
            // Source and destination are the same row, so a vector step that stored pixels before
            // it had read them would differ from the scalar result.
            expect_same(k, rows, n, "light in place", [&](const FxKernels& s, Rows& r, int32_t c) {
                s.light16(r.in16.data(), r.in16.data(), r.mask.data(), c, t);
                s.light32(r.in32.data(), r.in32.data(), r.mask.data(), c, t);
            });
            expect_same(k, rows, n, "shadow", [&](const FxKernels& s, Rows& r, int32_t c) {
                s.shadow16(r.in16.data(), r.out16.data(), r.mask.data(), c);
                s.shadow32(r.in32.data(), r.out32.data(), r.mask.data(), c);
            });
            expect_same(k, rows, n, "fill", [&](const FxKernels& s, Rows& r, int32_t c) {
                s.fill16(r.out16.data(), r.mask.data(), c, 0xF81F);
                s.fill32(r.out32.data(), r.mask.data(), c, 0x00FF00FF);
            });
            expect_same(k, rows, n, "brighten", [&](const FxKernels& s, Rows& r, int32_t c) {
                s.brighten16(r.in16.data(), r.out16.data(), c, t);
                s.brighten32(r.in32.data(), r.out32.data(), c, t);
            });
            expect_same(k, rows, n, "copy back", [&](const FxKernels& s, Rows& r, int32_t c) {
                // The two depths pass different mask values, 128 and 0, both of which random_rows
                // makes frequent.
                s.copy_masked16(r.out16.data(), r.in16.data(), r.mask.data(), c, 128);
                s.copy_masked32(r.out32.data(), r.in32.data(), r.mask.data(), c, 0);
            });
            expect_same(k, rows, n, "keyed copy back", [&](const FxKernels& s, Rows& r, int32_t c) {
                s.copy_keyed16(r.out16.data(), r.in16.data(), r.sprite16.data(), c);
                s.copy_keyed32(r.out32.data(), r.in32.data(), r.sprite32.data(), c);
            });
        }
    }
}

TEST(FxKernelSets, TranslucentMatchesAtEveryOpacity) {
    std::mt19937 rng(11);
    for (const FxKernels* const* set = fx_kernels_available(); *set; ++set) {
        // The range runs one past each end of 0 to 255, taking in -1, the even mix, and 256, which
        // is clamped.
        for (int32_t alpha = -1; alpha <= 256; ++alpha) {
            const FxBlend blend = fx_blend(alpha);
            const Rows rows = random_rows(rng);
            // Lengths cycle through 1 to 70 as the opacity rises: 0 gives 1, 69 gives 70, 70 gives
            // 1 again. In C++ -1 % 70 is -1, so without the added MAX_ROW the even mix would run
            // on no pixels; with it, it gets 70.
            const int32_t n = 1 + alpha % MAX_ROW + (alpha < 0 ? MAX_ROW : 0);
            expect_same(
                **set, rows, n, "translucent " + std::to_string(alpha),
                [&](const FxKernels& s, Rows& r, int32_t c) {
                    s.translucent16(r.sprite16.data(), r.in16.data(), r.out16.data(), c, blend);
                    s.translucent32(r.sprite32.data(), r.in32.data(), r.out32.data(), c, blend);
                });
        }
    }
}

// A block of random rows for the block kernels at one depth: target, work and shape rows with
// pitches wider than the block, so that a row step taken wrongly shows.
struct BlockRows {
    // Plain bytes, so that one block serves both depths.
    std::vector<uint8_t> target, work, mask, sprite;
};

constexpr int32_t BLOCK_ROWS = 4;
// 73 pixels of 4 bytes make 292, while the widest 32-bit row uses 280, leaving at least 12 bytes
// of padding per row.
constexpr int64_t BLOCK_PITCH = (MAX_ROW + 3) * 4;

BlockRows random_block(std::mt19937& rng) {
    BlockRows b;
    for (std::vector<uint8_t>* v : {&b.target, &b.work, &b.mask, &b.sprite})
        for (int64_t i = 0; i < BLOCK_PITCH * BLOCK_ROWS; ++i)
            v->push_back(static_cast<uint8_t>(rng()));
    // Every third byte is set, alternating: index 0 gets 0, 3 gets 128, 6 gets 0, 9 gets 128.
    for (size_t i = 0; i < b.mask.size(); i += 3) b.mask[i] = i % 2 ? 128 : 0;
    // Four zero bytes in every 20 make one whole 32-bit pixel or two 16-bit ones, as 20 and the
    // pitch are both multiples of 4.
    for (size_t i = 0; i < b.sprite.size(); i += 20) std::fill_n(b.sprite.begin() + i, 4, 0);
    return b;
}

TEST(FxKernelSets, EveryBlockFormMatchesTheScalarOneInPlaceAndStaged) {
    std::mt19937 rng(17);
    const FxOffsets tint = fx_offsets(37, -90, 5);
    const FxBlend blend = fx_blend(77), even_mix = fx_blend(-1);
    for (const FxKernels* const* set = fx_kernels_available(); *set; ++set) {
        for (int32_t depth : {16, 32}) {
            for (bool staged : {false, true}) {
                for (int32_t width : {1, 17, 32, 35, MAX_ROW}) {
                    const BlockRows rows = random_block(rng);
                    // Each effect on its own copy of the rows: one after another, the fill
                    // would cover every pixel the shadow changed.
                    auto run = [&](const FxKernels& k, int32_t effect, BlockRows r) {
                        const FxBlockKernels& b = *fx_block_kernels(k, depth);
                        // The block points into r, the lambda's own copy, which lives until it is
                        // returned. A null work pointer asks for the in-place form.
                        FxBlock block{
                            r.target.data(), BLOCK_PITCH,   staged ? r.work.data() : nullptr,
                            BLOCK_PITCH,     r.mask.data(), BLOCK_PITCH,
                            width,           BLOCK_ROWS};
                        switch (effect) {
                        case 0:
                            b.light(block, tint);
                            break;
                        case 1:
                            b.shadow(block);
                            break;
                        case 2:
                            b.fill(block, 0x00123456);
                            break;
                        case 3:
                            // Brighten covers the block without a shape, so no set may read one.
                            block.shape = nullptr;
                            b.brighten(block, tint);
                            break;
                        default:
                            // Effects 4 and 5 both come here, with opacity 77 and the even mix.
                            // The sprite rows share the mask's pitch, so only the pointer changes.
                            block.shape = r.sprite.data();
                            b.translucent(block, effect == 4 ? blend : even_mix);
                            break;
                        }
                        return r;
                    };
                    for (int32_t effect = 0; effect < 6; ++effect) {
                        const BlockRows expected = run(fx_kernels_scalar(), effect, rows);
                        const BlockRows got = run(**set, effect, rows);
                        const std::string where =
                            std::string((*set)->name) + " depth " + std::to_string(depth) +
                            (staged ? " staged" : "") + " width " + std::to_string(width) +
                            " effect " + std::to_string(effect);
                        // The comparison takes in the padding and the pixels beyond the width, so
                        // a stray write there fails as well.
                        EXPECT_EQ(got.target, expected.target) << where;
                        // A staged run must leave the same work rows as the scalar one, not just
                        // the same target.
                        EXPECT_EQ(got.work, expected.work) << where;
                    }
                }
            }
        }
    }
}

TEST(FxKernelSets, BlendWeightsReproduceTheTable) {
    // Stopping at 1 and 255 keeps 256 - alpha within 1 to 255 too, so both lookups use the same
    // columns.
    for (int32_t alpha = 1; alpha <= 255; ++alpha) {
        const FxBlend b = fx_blend(alpha);
        ASSERT_TRUE(b.exact) << alpha;
        for (int32_t i = 0; i < 256; ++i) {
            // The channel value scaled by 256, at most 65280; 64 bits keep the products below from
            // overflowing.
            const int64_t x = i * 256;
            ASSERT_EQ((x * b.alpha_multiplier) >> (16 + b.alpha_shift), blend_table[i][alpha])
                << i << " " << alpha;
            // The background's share is read from the opposite column: opacity 77 checks column
            // 179.
            ASSERT_EQ((x * b.inverse_multiplier) >> (16 + b.inverse_shift),
                      blend_table[i][256 - alpha])
                << i << " " << alpha;
        }
    }
}

TEST(FxBlendOpacity, ClampsAndAsksForTheEvenMix) {
    struct Case {
        int32_t given, alpha;
        bool half;
    };
    // Only -1 asks for the even mix: -7 is clamped to 1 like 0, and 128 is an ordinary opacity
    // with half unset.
    for (const Case c :
         {Case{-1, 1, true}, Case{0, 1, false}, Case{-7, 1, false}, Case{1, 1, false},
          Case{128, 128, false}, Case{255, 255, false}, Case{300, 255, false}}) {
        const FxBlend b = fx_blend(c.given);
        EXPECT_EQ(b.alpha, c.alpha) << c.given;
        // The two weights sum to 256 after clamping, so a given 300 becomes 255 and 1.
        EXPECT_EQ(b.inverse, 256 - c.alpha) << c.given;
        EXPECT_EQ(b.half, c.half) << c.given;
    }
}

} // namespace
