// Sprite loading: every conversion with padding and row order, what a slot holds after each
// failure, bad headers and paths, freeing, reloading and the blend table.
#include "screen_fixture.h"

#include "platform/pixel_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace screen_fixture;

namespace {

constexpr int32_t SLOT = 3;

// --- conversions ---

struct ConversionCase {
    const char* name;
    int32_t display_depth;
    int32_t mode;
    Bmp file;
    // Row by row from the top, while a BMP stores its bottom row first. A loader that forgets to
    // turn the rows round fails in every case with more than one row.
    std::vector<uint32_t> expected; // top-down pixel values as stored in the slot
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteConversion : public ScreenTest, public testing::WithParamInterface<ConversionCase> {};

TEST_P(SpriteConversion, StoresEveryPixelInPlace) {
    const ConversionCase& c = GetParam();
    open_display(64, 48, c.display_depth);
    const std::string path = write_bmp(c.name, c.file);
    ASSERT_EQ(sprite_load(SLOT, c.mode, path.c_str()), 1);
    const Surface* s = slot_of(SLOT).surface;
    ASSERT_NE(s, nullptr);
    // The size is asserted before the loop, because get() does no bounds check and a smaller
    // surface would be read past its end.
    ASSERT_EQ(s->width, c.file.width);
    ASSERT_EQ(s->height, c.file.height);
    for (int32_t y = 0; y < c.file.height; ++y) {
        for (int32_t x = 0; x < c.file.width; ++x) {
            // Index y * width + x: in a picture five wide, pixel (3, 1) is entry 8.
            EXPECT_EQ(get(s, x, y), c.expected[static_cast<size_t>(y) * c.file.width + x])
                << std::hex << "pixel (" << std::dec << x << ", " << y << ")";
        }
    }
}

// Five 24-bit pixels take 15 bytes and a BMP row is padded to 16. A loader that misses the padding
// byte reads the other row shifted, and with ten different colours the shift shows.
std::vector<uint32_t> five_colours_two_rows = {0x010203, 0x102030, 0xFFFFFF, 0x808080, 0xF0E0D0,
                                               0x0A0B0C, 0x00FF00, 0xFF0000, 0x0000FF, 0x123456};

std::vector<uint32_t> packed_all(int32_t depth, const std::vector<uint32_t>& colours) {
    std::vector<uint32_t> out;
    for (uint32_t c : colours) out.push_back(packed(depth, c));
    return out;
}

// The cases pair each file depth with the displays that accept it. In rounding_to_565, 0x080408
// keeps the lowest bit of each channel and gives 0x0821, while 0x070307 falls to 0, so channels
// are cut and not rounded up. The mask is five bytes wide, padded to eight in the file, and has
// three rows, so both the padding and the row order matter. Four 24-bit pixels are 12 bytes and
// need no padding at all.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteConversion,
    testing::Values(ConversionCase{"rounding_to_565",
                                   16,
                                   SPRITE_MODE_DEFAULT,
                                   Bmp{3, 1, 24, {0xFFFFFF, 0x080408, 0x070307}},
                                   {0xFFFF, 0x0821, 0x0000}},
                    ConversionCase{"width5_24_on_16", 16, SPRITE_MODE_DEFAULT,
                                   Bmp{5, 2, 24, five_colours_two_rows},
                                   packed_all(16, five_colours_two_rows)},
                    ConversionCase{"width5_24_on_24", 24, SPRITE_MODE_DEFAULT,
                                   Bmp{5, 2, 24, five_colours_two_rows}, five_colours_two_rows},
                    ConversionCase{"width5_24_on_32", 32, SPRITE_MODE_DEFAULT,
                                   Bmp{5, 2, 24, five_colours_two_rows}, five_colours_two_rows},
                    ConversionCase{"sysmem_24_on_32", 32, SPRITE_MODE_SYSMEM,
                                   Bmp{5, 2, 24, five_colours_two_rows}, five_colours_two_rows},
                    ConversionCase{"width5_8_on_8",
                                   8,
                                   SPRITE_MODE_DEFAULT,
                                   Bmp{5, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                    ConversionCase{"width5_mask_on_16",
                                   16,
                                   SPRITE_MODE_MASK,
                                   Bmp{5, 3, 8, {0, 128, 255, 1, 2, 3, 4, 5, 6, 7, 9, 8, 7, 6, 5}},
                                   {0, 128, 255, 1, 2, 3, 4, 5, 6, 7, 9, 8, 7, 6, 5}},
                    ConversionCase{"width4_no_padding",
                                   16,
                                   SPRITE_MODE_DEFAULT,
                                   Bmp{4, 1, 24, {0xF80000, 0x00FC00, 0x0000F8, 0x000000}},
                                   {0xF800, 0x07E0, 0x001F, 0}}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST_F(ScreenTest, LoadedSpritesHaveTheColourKeyAndMasksTheirDepth) {
    open_display(64, 48, 16);
    const std::string picture = write_bmp("key_picture", pattern_bmp(4, 4));
    const std::string mask = write_bmp("key_mask", Bmp{4, 4, 8, {}});
    ASSERT_EQ(sprite_load(1, SPRITE_MODE_DEFAULT, picture.c_str()), 1);
    ASSERT_EQ(sprite_load(2, SPRITE_MODE_MASK, mask.c_str()), 1);
    EXPECT_TRUE(slot_of(1).surface->colour_key);
    // The slot reports the depth of the file, 24, and not the 16 bits its pixels are stored in.
    EXPECT_EQ(sprite_depth(1), 24);
    EXPECT_EQ(sprite_depth(2), MASK_DEPTH);
    EXPECT_EQ(slot_of(2).surface->pitch, 4) << "a mask row is its width";
    EXPECT_EQ(slot_of(1).mode, SPRITE_MODE_DEFAULT);
    EXPECT_EQ(slot_of(2).mode, SPRITE_MODE_MASK);
}

// Sets up by hand instead of with open_display, since the point is to load while no display is
// open. The sprite table is still needed. A mask keeps its bytes as they are, so no display format
// takes part in the load.
TEST_F(ScreenTest, MaskNeedsNoDisplay) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    screen_close();
    ASSERT_NE(sprites_init(4), 0);
    const std::string mask = write_bmp("mask_no_display", Bmp{2, 2, 8, {1, 2, 3, 4}});
    EXPECT_EQ(sprite_load(1, SPRITE_MODE_MASK, mask.c_str()), 1);
    // The last value in top-down order, so this also shows that the rows were turned round.
    EXPECT_EQ(get(slot_of(1).surface, 1, 1), 4u);
}

// --- what the slot holds after each failure ---

enum class Fields { former, new_file };

// One way for a load to go wrong and the state the slot must be left in. The result and the
// surface are separate columns because they can disagree: a compressed file fails with 0 and still
// leaves a surface in the slot.
struct FailureCase {
    const char* name;
    int32_t display_depth;
    int32_t mode;
    // Writes the file (or not) and returns the path to load.
    std::string (*make)(const std::string& name);
    int32_t result;
    // Whether the slot has a surface after the call. The sprite loaded before is released in every
    // case, so a surface found here was made for the new file.
    bool holds_surface;
    // Says whose details the slot describes afterwards: `former` for the sprite loaded before,
    // `new_file` once a complete header has been read.
    Fields fields;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// The new file's shape in every case that gets past the signature.
constexpr int32_t NEW_W = 3, NEW_H = 2;

// Writes a whole 3 x 2 file with the given depth and compression in its header. A compression
// other than 0 changes that field without packing the pixels, which is enough for a loader that
// has to refuse by the header.
std::string new_file(const std::string& name, int32_t bits, uint32_t compression = 0) {
    Bmp bmp{NEW_W, NEW_H, bits, {1, 2, 3, 4, 5, 6}, compression};
    return write_bmp(name, bmp);
}

// A 24-bit header asking for `width` x `height` pixels, its rows all inside the file but never
// written: the file is sparse, so it takes no room on disk whatever its size.
std::string sparse_bmp(const std::string& name, int32_t width, int32_t height) {
    std::vector<uint8_t> header = bmp_file_bytes(Bmp{});
    // 54 bytes are the 14-byte file header and the 40-byte info header; the pixels are cut off
    // here and replaced by the empty stretch made below.
    header.resize(54);
    patch_u32(header, BMP_WIDTH_FIELD, static_cast<uint32_t>(width));
    patch_u32(header, BMP_HEIGHT_FIELD, static_cast<uint32_t>(height));
    const std::string path = write_file(temp_path(name + ".bmp"), header);
    // Bytes in a padded row: 16384 pixels give 49152, already a multiple of 4, and 16385 give
    // 49155, raised to 49156. The width is widened to 64 bits before the multiplication, because
    // row size times height can pass 32 bits.
    const int64_t stride = (int64_t{width} * 3 + 3) / 4 * 4;
    // Here truncate lengthens the file. With every row inside the file, a refusal cannot come from
    // the check for missing rows and must come from the picture's size.
    EXPECT_EQ(::truncate(path.c_str(), 54 + stride * height), 0) << path;
    return path;
}

// Starts from a valid 3 x 2 file and applies one change, so that the change is the reason for the
// failure. `change` is a plain function pointer and takes lambdas without captures.
std::string mutated(const std::string& name, void (*change)(std::vector<uint8_t>&)) {
    std::vector<uint8_t> bytes = bmp_file_bytes(Bmp{NEW_W, NEW_H, 24, {1, 2, 3, 4, 5, 6}});
    change(bytes);
    return write_file(temp_path(name + ".bmp"), bytes);
}

class SpriteFailure : public ScreenTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SpriteFailure, LeavesTheSlotAsTheTableSays) {
    const FailureCase& c = GetParam();
    open_display(64, 48, c.display_depth);
    // Something loaded before, with other fields: 4 x 5, mode 1.
    const int32_t before_depth = c.display_depth == 8 ? 8 : 24;
    // The earlier sprite has to load on this display, hence its depth of 8 or 24. Its 4 x 5 size
    // differs from the 3 x 2 of the new file, so old fields and new ones can be told apart.
    const std::string before = write_bmp(std::string(c.name) + "_before",
                                         Bmp{4, 5, before_depth, std::vector<uint32_t>(20, 1)});
    ASSERT_EQ(sprite_load(SLOT, SPRITE_MODE_SYSMEM, before.c_str()), 1);

    const std::string path = c.make(c.name);
    EXPECT_EQ(sprite_load(SLOT, c.mode, path.c_str()), c.result);
    const SpriteSlot& s = slot_of(SLOT);
    EXPECT_EQ(s.surface != nullptr, c.holds_surface);
    // When the file cannot be opened or its header cannot be read in full, the old surface is
    // already gone but size, depth and mode still describe the old sprite. Code that asks for the
    // width after such a failure gets 4, not 0.
    if (c.fields == Fields::former) {
        EXPECT_EQ(sprite_width(SLOT), 4);
        EXPECT_EQ(sprite_height(SLOT), 5);
        EXPECT_EQ(sprite_depth(SLOT), before_depth);
        EXPECT_EQ(s.mode, SPRITE_MODE_SYSMEM);
    } else {
        EXPECT_EQ(s.mode, c.mode);
        // Asserted first, because building a std::string from a null pointer is undefined.
        ASSERT_NE(s.path, nullptr);
        EXPECT_EQ(std::string(s.path), path);
    }
    // This is the compressed case: the surface was created before the compression was refused. It
    // must read as zero everywhere, so that nothing left over in memory can reach the screen.
    if (c.holds_surface && c.result == 0) {
        EXPECT_FALSE(s.surface->colour_key) << "an unfilled surface gets no colour key";
        for (int32_t y = 0; y < s.surface->height; ++y)
            for (int32_t x = 0; x < s.surface->width; ++x) EXPECT_EQ(get(s.surface, x, y), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpriteFailure,
    testing::Values(
        FailureCase{"missing_file", 16, 0,
                    [](const std::string&) { return temp_path("no_such_file.bmp"); }, 0, false,
                    Fields::former},
        FailureCase{"not_bm", 16, 0,
                    [](const std::string& n) {
                        return write_file(temp_path(n + ".bmp"), {'P', 'K', 3, 4, 5, 6});
                    },
                    0, false, Fields::former},
        FailureCase{"one_byte_file", 16, 0,
                    [](const std::string& n) { return write_file(temp_path(n + ".bmp"), {'B'}); },
                    0, false, Fields::former},
        FailureCase{"header_cut_short", 16, 0,
                    [](const std::string& n) {
                        std::vector<uint8_t> bytes = bmp_file_bytes(Bmp{});
                        // 30 bytes end just after the bit count, so width, height and depth are
                        // all present and the compression field is not. The slot must still keep
                        // its former fields: a header is taken whole or not at all.
                        bytes.resize(30);
                        return write_file(temp_path(n + ".bmp"), bytes);
                    },
                    0, false, Fields::former},
        FailureCase{"mask_of_24_bits", 16, SPRITE_MODE_MASK,
                    [](const std::string& n) { return new_file(n, 24); }, 0, false,
                    Fields::new_file},
        FailureCase{"8_bits_on_16", 16, 0, [](const std::string& n) { return new_file(n, 8); }, 0,
                    false, Fields::new_file},
        FailureCase{"24_bits_on_8", 8, 0, [](const std::string& n) { return new_file(n, 24); }, 0,
                    false, Fields::new_file},
        FailureCase{"16_bits_on_16", 16, 0, [](const std::string& n) { return new_file(n, 16); }, 0,
                    false, Fields::new_file},
        FailureCase{"32_bits_on_32", 32, 0, [](const std::string& n) { return new_file(n, 32); }, 0,
                    false, Fields::new_file},
        FailureCase{"compressed", 16, 0, [](const std::string& n) { return new_file(n, 24, 1); }, 0,
                    true, Fields::new_file},
        FailureCase{"compressed_mask", 16, SPRITE_MODE_MASK,
                    [](const std::string& n) { return new_file(n, 8, 1); }, 0, true,
                    Fields::new_file},
        FailureCase{"rows_past_the_end", 16, 0,
                    [](const std::string& n) {
                        // One missing byte is enough: the file has to contain the rows to their
                        // full padded length, 12 bytes for three 24-bit pixels.
                        return mutated(n, [](std::vector<uint8_t>& b) { b.pop_back(); });
                    },
                    0, false, Fields::new_file},
        FailureCase{"pixel_offset_outside", 16, 0,
                    [](const std::string& n) {
                        return mutated(n, [](std::vector<uint8_t>& b) {
                            // Close to 4 GiB as an unsigned number. Adding the 24 bytes of rows in
                            // 32 bits would wrap to 8 and seem to lie inside the file, so the end
                            // must be worked out in a wider type.
                            patch_u32(b, BMP_PIXEL_OFFSET_FIELD, 0xFFFFFFF0u);
                        });
                    },
                    0, false, Fields::new_file},
        FailureCase{"width_zero", 16, 0,
                    [](const std::string& n) {
                        return mutated(
                            n, [](std::vector<uint8_t>& b) { patch_u32(b, BMP_WIDTH_FIELD, 0); });
                    },
                    0, false, Fields::new_file},
        FailureCase{"height_negative", 16, 0,
                    [](const std::string& n) {
                        return mutated(n, [](std::vector<uint8_t>& b) {
                            // In the BMP format a negative height means rows stored from the top
                            // down. This loader refuses it, even though the file holds exactly the
                            // two rows that the header speaks of.
                            patch_u32(b, BMP_HEIGHT_FIELD, static_cast<uint32_t>(-2));
                        });
                    },
                    0, false, Fields::new_file},
        FailureCase{"row_size_overflow", 16, 0,
                    [](const std::string& n) {
                        return mutated(n, [](std::vector<uint8_t>& b) {
                            // Three bytes per pixel make 6,442,450,941 bytes in a row, more than
                            // 32 bits can hold.
                            patch_u32(b, BMP_WIDTH_FIELD, 0x7FFFFFFFu);
                        });
                    },
                    0, false, Fields::new_file},
        FailureCase{"total_size_overflow", 16, 0,
                    [](const std::string& n) {
                        return mutated(n, [](std::vector<uint8_t>& b) {
                            // Here each row fits easily, at 120,000 bytes; it is the total of
                            // 4,800,000,000 that passes 2^32. Both sides are also over the limit
                            // of 16384.
                            patch_u32(b, BMP_WIDTH_FIELD, 40000);
                            patch_u32(b, BMP_HEIGHT_FIELD, 40000);
                        });
                    },
                    0, false, Fields::new_file},
        // Found by the fuzzer: rows of 5.9 GB times 1.6 G rows overflowed the size arithmetic.
        FailureCase{"wide_and_tall_fuzz_fixture", 24, SPRITE_MODE_SYSMEM,
                    [](const std::string&) {
                        // This file comes from the source tree and not from the temp folder, so
                        // the tests need that tree present when they run. The product of its row
                        // size and height is about 9.4 * 10^18, past the 9.2 * 10^18 that a signed
                        // 64-bit number holds.
                        return std::string(VELLANOR_SOURCE_DIR) +
                               "/tests/fixtures/bmp-wide-and-tall.bmp";
                    },
                    0, false, Fields::new_file},
        FailureCase{"mask_rows_past_the_end", 16, SPRITE_MODE_MASK,
                    [](const std::string& n) {
                        std::vector<uint8_t> b = bmp_file_bytes(Bmp{NEW_W, NEW_H, 8, {}});
                        // A row of three 8-bit pixels is padded to four bytes, so taking three
                        // away leaves the last stored row incomplete. The masks have their own
                        // case because their rows are measured by another pixel size.
                        b.resize(b.size() - 3);
                        return write_file(temp_path(n + ".bmp"), b);
                    },
                    0, false, Fields::new_file},
        FailureCase{"success", 16, 0, [](const std::string& n) { return new_file(n, 24); }, 1, true,
                    Fields::new_file}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Pictures over 16384 pixels a side or 64 M pixels in all are refused, whatever the file holds.
INSTANTIATE_TEST_SUITE_P(
    SizeBound, SpriteFailure,
    testing::Values(
        // 2 GiB of rows, 1.4 GB of surface: refused before either is read or made.
        FailureCase{"decompression_bomb", 16, 0,
                    [](const std::string& n) { return sparse_bmp(n, 16384, 43690); }, 0, false,
                    Fields::new_file},
        FailureCase{"side_over_16384", 16, 0,
                    [](const std::string& n) { return sparse_bmp(n, 16385, 1); }, 0, false,
                    Fields::new_file},
        FailureCase{"over_64_M_pixels", 16, SPRITE_MODE_SYSMEM,
                    [](const std::string& n) { return sparse_bmp(n, 8192, 8193); }, 0, false,
                    Fields::new_file},
        FailureCase{"side_of_16384", 16, 0,
                    [](const std::string& n) {
                        // The accepted end of the limit: a side of exactly 16384 loads, while
                        // 16385 is refused. The pixel limit is tested as closely, since 8192 x
                        // 8193 is 67,117,056 pixels, one row more than the 67,108,864 allowed.
                        return write_bmp(n, Bmp{16384, 1, 24, {}});
                    },
                    1, true, Fields::new_file}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The rows of this fixture start at offset 0, inside the header: the one pixel is the bytes
// 'B', 'M', ':' (blue 0x42, green 0x4D, red 0x3A). The loader once read the header again from
// a buffer only as long as the rows.
TEST_F(ScreenTest, RowsOverlappingTheHeaderAreReadFromTheFile) {
    open_display(64, 48, 16);
    const std::string path =
        std::string(VELLANOR_SOURCE_DIR) + "/tests/fixtures/bmp-rows-inside-the-header.bmp";
    ASSERT_EQ(sprite_load(SLOT, SPRITE_MODE_DEFAULT, path.c_str()), 1);
    EXPECT_EQ(sprite_width(SLOT), 1);
    // Packed as 5-6-5 the channels become 7, 19 and 8, which makes 0x3A68. An offset of 0 is
    // accepted as long as the rows lie inside the file.
    EXPECT_EQ(get(slot_of(SLOT).surface, 0, 0), rgb565_pack(0x3A, 0x4D, 0x42));
}

TEST_F(ScreenTest, FieldsOfARejectedFileDescribeIt) {
    open_display(64, 48, 16);
    // An 8-bit file on a 16-bit display is refused for its depth, which happens after the header
    // has been stored in the slot. That is why the size and depth below are those of the refused
    // file.
    const std::string path = new_file("rejected_fields", 8);
    EXPECT_EQ(sprite_load(SLOT, SPRITE_MODE_DEFAULT, path.c_str()), 0);
    EXPECT_EQ(sprite_width(SLOT), NEW_W);
    EXPECT_EQ(sprite_height(SLOT), NEW_H);
    EXPECT_EQ(sprite_depth(SLOT), 8);
    // The same 8-bit file loads as a mask.
    EXPECT_EQ(sprite_load(SLOT, SPRITE_MODE_MASK, path.c_str()), 1);
    EXPECT_EQ(sprite_depth(SLOT), MASK_DEPTH);
}

// --- paths ---

// A path of exactly `length` characters naming a file that exists.
std::string path_of_length(size_t length) {
    std::string dir = temp_path("long");
    ::mkdir(dir.c_str(), 0755);
    const std::string leaf = "/x.bmp";
    // Adds folders of 100 characters until the rest fits in one file name. On leaving the loop, 6
    // to 106 characters remain for the name, so there is always room for ".bmp" and no part of the
    // path grows too long for the file system. The starting folder must be at least 7 characters
    // shorter than `length`.
    while (dir.size() + 1 + 100 + leaf.size() < length) {
        dir += "/" + std::string(100, 'd');
        ::mkdir(dir.c_str(), 0755);
    }
    const size_t name_length = length - dir.size() - 1;
    std::string path = dir + "/" + std::string(name_length - 4, 'f') + ".bmp";
    // The file is written for the refused length too, so that the refusal cannot be put down to a
    // missing file.
    write_file(path, bmp_file_bytes(pattern_bmp(2, 2)));
    return path;
}

TEST_F(ScreenTest, PathsOf500BytesOrMoreAreRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows path holds at most 260 bytes";
#endif
    open_display(64, 48, 16);
    const std::string longest = path_of_length(499);
    // Checks the helper's arithmetic, since a path one character off would test the wrong side of
    // the limit.
    ASSERT_EQ(longest.size(), 499u);
    EXPECT_EQ(sprite_load(SLOT, 0, longest.c_str()), 1);
    const std::string too_long = path_of_length(500);
    ASSERT_EQ(too_long.size(), 500u);
    EXPECT_EQ(sprite_load(SLOT, 0, too_long.c_str()), 0);
    // The sprite loaded from the 499-character path is gone as well: a refused path still empties
    // the slot.
    EXPECT_EQ(slot_of(SLOT).surface, nullptr);
    EXPECT_EQ(sprite_load(SLOT, 0, nullptr), 0);
}

TEST_F(ScreenTest, BackslashIsAFolderSeparator) {
    open_display(64, 48, 16);
    const std::string dir = temp_path("folder");
    ::mkdir(dir.c_str(), 0755);
    write_file(dir + "/inner.bmp", bmp_file_bytes(pattern_bmp(2, 2)));
    // The escape makes a single backslash. The file itself was written with a forward slash, so
    // the load works just when the separator is translated on the way to the file system.
    const std::string windows_path = dir + "\\inner.bmp";
    EXPECT_EQ(sprite_load(SLOT, 0, windows_path.c_str()), 1);
    EXPECT_EQ(std::string(slot_of(SLOT).path), windows_path) << "the slot keeps the name given";
}

// --- the table, freeing, reloading ---

TEST_F(ScreenTest, FreeKeepsTheSizeAndDepth) {
    open_display(64, 48, 16);
    const std::string path = write_bmp("free_keeps", pattern_bmp(7, 9));
    ASSERT_EQ(sprite_load(SLOT, 0, path.c_str()), 1);
    sprite_free(SLOT);
    EXPECT_EQ(slot_of(SLOT).surface, nullptr);
    // With the path gone as well, a later reload has no file to go back to and the slot stays
    // empty. Size and depth remain, and sprite_collide goes on using them.
    EXPECT_EQ(slot_of(SLOT).path, nullptr);
    EXPECT_EQ(sprite_width(SLOT), 7);
    EXPECT_EQ(sprite_height(SLOT), 9);
    EXPECT_EQ(sprite_depth(SLOT), 24);
    sprite_free(SLOT); // an empty slot: nothing happens
}

TEST_F(ScreenTest, LoadingReleasesTheOldSpriteEvenWhenTheNewFileIsMissing) {
    open_display(64, 48, 16);
    const std::string path = write_bmp("release_old", pattern_bmp(2, 2));
    ASSERT_EQ(sprite_load(SLOT, 0, path.c_str()), 1);
    // The old sprite is released before the new file is opened, so a failed load cannot be used to
    // keep the former picture on the screen.
    EXPECT_EQ(sprite_load(SLOT, 0, temp_path("gone.bmp").c_str()), 0);
    EXPECT_EQ(slot_of(SLOT).surface, nullptr);
}

TEST_F(ScreenTest, TableHasMaxSlotPlusOneSlots) {
    // The number given is the highest slot and not a count, so 0 makes a table with slot 0 in it
    // and slot 1 is the first one outside.
    open_display(64, 48, 16, 0);
    EXPECT_EQ(sprite_slot_count(), 1);
    const std::string path = write_bmp("one_slot", pattern_bmp(2, 2));
    EXPECT_EQ(sprite_load(0, 0, path.c_str()), 1);
    EXPECT_EQ(sprite_load(1, 0, path.c_str()), 0);
}

TEST_F(ScreenTest, SlotsOutsideTheTableDoNothing) {
    open_display(64, 48, 16, 4);
    const std::string path = write_bmp("outside", pattern_bmp(2, 2));
    ASSERT_EQ(sprite_load(0, 0, path.c_str()), 1);
    fill(back(), 0x1234);
    // With a highest slot of 4, 5 is the first index past the end and -1 the last before the
    // start; the other two would land far from the table if used as an offset.
    for (int32_t slot : {-1, 5, 1000000, INT32_MIN}) {
        EXPECT_EQ(sprite_load(slot, 0, path.c_str()), 0) << slot;
        sprite_free(slot);
        sprite_show(slot, 0, 0);
        sprite_show_keyed(slot, 0, 0);
        EXPECT_EQ(sprite_width(slot), 0) << slot;
        EXPECT_EQ(sprite_height(slot), 0) << slot;
        EXPECT_EQ(sprite_depth(slot), 0) << slot;
        // The bad slot is tried in each position, because sprite_collide has to check both before
        // it reads either size.
        EXPECT_EQ(sprite_collide(slot, 0, 0, 0, 0, 0), 0) << slot;
        EXPECT_EQ(sprite_collide(0, 0, 0, slot, 0, 0), 0) << slot;
    }
    // Slot 0 holds a sprite whose first pixel packs to 0x0010, so a bad index wrongly sent to slot
    // 0 would have changed this pixel. The next check shows that no sprite_free reached it either.
    EXPECT_EQ(get(back(), 0, 0), 0x1234u);
    EXPECT_NE(slot_of(0).surface, nullptr);
}

TEST_F(ScreenTest, ReloadAllReadsModeZeroSpritesAgainOnly) {
    open_display(64, 48, 16);
    const Bmp red{1, 1, 24, {0xFF0000}}, blue{1, 1, 24, {0x0000FF}};
    ASSERT_EQ(sprite_load(1, SPRITE_MODE_DEFAULT, write_bmp("reload_mode0", red).c_str()), 1);
    ASSERT_EQ(sprite_load(2, SPRITE_MODE_SYSMEM, write_bmp("reload_mode1", red).c_str()), 1);
    ASSERT_EQ(sprite_load(3, SPRITE_MODE_MASK, write_bmp("reload_mask", Bmp{1, 1, 8, {7}}).c_str()),
              1);
    // Mode 5 has no named constant. The load accepts it, and the reload passes over it because it
    // is not 0.
    ASSERT_EQ(sprite_load(4, 5, write_bmp("reload_mode5", red).c_str()), 1);
    // The files change on disk; only mode 0 reads its file again.
    for (const char* name : {"reload_mode0", "reload_mode1", "reload_mode5"}) write_bmp(name, blue);
    write_bmp("reload_mask", Bmp{1, 1, 8, {9}});
    sprite_reload_all();
    // Blue, 0x001F, shows that the file was read again; red, 0xF800, in slots 2 and 4 shows the
    // pixels of the first load.
    EXPECT_EQ(get(slot_of(1).surface, 0, 0), 0x001Fu);
    EXPECT_EQ(get(slot_of(2).surface, 0, 0), 0xF800u);
    EXPECT_EQ(get(slot_of(3).surface, 0, 0), 7u);
    EXPECT_EQ(get(slot_of(4).surface, 0, 0), 0xF800u) << "mode 5 is stored as it is";
    EXPECT_EQ(slot_of(4).mode, 5);
}

// The samples agree with (a + 1) * (b + 1) / 256 with the fraction dropped: 129 * 128 / 256 is
// 64.5 and gives 64, and 255 * 1 / 256 gives 0. The entry at [255][255] is 256, which does not fit
// in a byte, so the table needs a wider type and a result kept in 8 bits would wrap to 0.
TEST(ScreenBlendTable, SampleEntries) {
    EXPECT_EQ(blend_table[128][127], 64);
    EXPECT_EQ(blend_table[255][254], 255);
    EXPECT_EQ(blend_table[64][63], 16);
    EXPECT_EQ(blend_table[200][127], 100);
    EXPECT_EQ(blend_table[255][255], 256);
    EXPECT_EQ(blend_table[255][0], 1);
    EXPECT_EQ(blend_table[254][0], 0);
    EXPECT_EQ(blend_table[0][200], 0);
}

} // namespace
