// Tests of the requesters: the pure parts as tables, and the cancel results on a host without
// dialogs.
#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs.h"
#include "runtime/dialogs/dialogs_logic.h"
#include "runtime/dialogs/dialogs_state.h"
#include "tests/dialogs_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>> filters_of(const char* pattern) {
    char* list = dialogs_filter_list(pattern);
    // An ASSERT cannot be used in a function that returns a value, so this records the failure and
    // carries on.
    EXPECT_NE(list, nullptr);
    std::vector<std::pair<std::string, std::string>> pairs;
    DialogsFilter filter;
    // Each step fills the filter and returns where the next pair begins; null ends the walk. The
    // texts are copied into strings, so the pairs outlive the list freed below.
    for (const char* at = list; (at = dialogs_next_filter(at, &filter));) {
        pairs.emplace_back(filter.description, filter.wildcards);
    }
    heap_free(list);
    return pairs;
}

TEST(DialogsFilterTest, PatternBecomesPairs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* pattern;
        Pairs pairs;
    } cases[] = {
        {"Text|*.txt|All|*.*", {{"Text", "*.txt"}, {"All", "*.*"}}},
        {nullptr, {}},
        {"", {}},
        {"Text|*.txt", {{"Text", "*.txt"}}},
        {"Text|*.txt|", {{"Text", "*.txt"}}},
        {"Text|*.txt|All", {{"Text", "*.txt"}}}, // a description without wildcards ends it
        {"Text", {}},
        {"|*.txt|All|*.*", {}}, // an empty text ends the list
        {"Pictures|*.bmp;*.png", {{"Pictures", "*.bmp;*.png"}}},
    };
    for (const Case& c : cases) {
        // The pattern may be null, which must not be streamed as text, so the message names it
        // instead.
        EXPECT_EQ(filters_of(c.pattern), c.pairs) << "pattern " << (c.pattern ? c.pattern : "none");
    }
}

TEST(DialogsFilterTest, ListIsLengthPlusTwoWithBarsAsZeros) {
    // There is no fixture to reset the heap here, so the block is measured as a difference.
    size_t before = heap_bytes_in_use();
    char* list = dialogs_filter_list("A|b");
    ASSERT_NE(list, nullptr);
    // "A|b" has 3 bytes and two zeros are added: the first ends the last text, the second ends the
    // list. memcmp is needed below because a string comparison would stop at the first zero.
    EXPECT_EQ(heap_bytes_in_use() - before, 5u);
    EXPECT_EQ(std::memcmp(list, "A\0b\0\0", 5), 0);
    heap_free(list);

    heap_fail_after(0);
    EXPECT_EQ(dialogs_filter_list("A|b"), nullptr);
    // The hook outlives this test, so it must be lifted here or later allocations would fail too.
    heap_fail_after(-1);
}

// Slash and backslash both count as separators, and the last of either kind decides. One at the
// first byte is not a split point, so "/name.txt" stays whole as the name with no folder. A
// trailing separator gives an empty name.
TEST(DialogsDefaultPathTest, SplitsAtTheLastSeparatorAfterTheFirstByte) {
    struct Case {
        const char* path;
        const char* folder; // null: no folder
        const char* name;
    } cases[] = {
        {"/home/me/name.txt", "/home/me", "name.txt"},
        {"name.txt", nullptr, "name.txt"},
        {"/name.txt", nullptr, "/name.txt"},
        {"C:\\dir\\name.txt", "C:\\dir", "name.txt"},
        {"\\name.txt", nullptr, "\\name.txt"},
        {"dir/sub\\name", "dir/sub", "name"},
        {"/tmp/dir/", "/tmp/dir", ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        // The function takes a writable char*, so it gets a copy of the table's literal. The copy
        // must live until both parts have been compared.
        std::string text = c.path;
        DialogsDefaultPath split = dialogs_split_default_path(text.data());
        if (c.folder) {
            ASSERT_NE(split.folder, nullptr) << c.path;
            EXPECT_STREQ(split.folder, c.folder) << c.path;
        } else {
            EXPECT_EQ(split.folder, nullptr) << c.path;
        }
        EXPECT_STREQ(split.name, c.name) << c.path;
    }
}

TEST(DialogsFolderTest, TrailingSeparatorOnlyWhenMissing) {
    // A root such as "/" or "C:\" already ends in a separator. An empty or null folder needs none
    // either, so a cancelled request stays empty.
    struct Case {
        const char* folder;
        bool needs;
    } cases[] = {{"/", false},     {"/dir", true}, {"/dir/", false}, {"", false},
                 {nullptr, false}, {"/a/b", true}, {"C:\\", false},  {"C:\\dir\\", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(dialogs_folder_needs_separator(c.folder), c.needs)
            << (c.folder ? c.folder : "none");
    }
}

TEST(DialogsFontTest, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        // The product is formed wider than 32 bits: INT32_MAX * INT32_MAX / INT32_MAX still gives
        // INT32_MAX. 10 * 96 / 72 is 13.33 and gives 13, while 7 / 2 is 3.5 and gives 4. A zero
        // divisor or a result out of range gives -1, which a caller cannot tell from a real -1.
        int32_t a, b, c, expected;
    } cases[] = {
        {7, 1, 2, 4},   {-7, 1, 2, -4},        {7, -1, 2, -4},
        {7, 1, -2, -4}, {-7, 1, -2, 4},        {10, 96, 72, 13},
        {1, 1, 0, -1},  {INT32_MAX, 2, 1, -1}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {5, 1, 3, 2},   {INT32_MIN, 1, 1, -1}, // beyond what the result may be
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialogs_mul_div(c.a, c.b, c.c), c.expected)
            << c.a << " * " << c.b << " / " << c.c;
    }
}

// The height is points * resolution / 72, rounded and then negated. 11 points at 96 dpi is 14.67,
// so -15; 3 points at 12 dpi is exactly 0.5 and rounds away from zero to -1.
TEST(DialogsFontTest, HeightFromPointSizeAndResolution) {
    struct Case {
        int32_t points, resolution, height;
    } cases[] = {
        {10, 96, -13},  {12, 96, -16}, {11, 96, -15}, {8, 96, -11},
        {10, 120, -17}, {3, 12, -1},   {-3, 12, 1},   {0, 96, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialogs_font_height(c.points, c.resolution), c.height)
            << c.points << " pt at " << c.resolution << " dpi";
    }
}

TEST(DialogsFontTest, SizeInTenthsTruncates) {
    struct Case {
        // Division drops the fraction towards zero, unlike the rounding above: 99 gives 9, and
        // -105 gives -10, not -11.
        int32_t tenths, points;
    } cases[] = {{105, 10}, {100, 10}, {99, 9}, {0, 0}, {-105, -10}, {5, 0}};
    for (const Case& c : cases) EXPECT_EQ(dialogs_font_size(c.tenths), c.points) << c.tenths;
}

TEST(DialogsFontTest, FaceNameCutTo31Bytes) {
    char field[DIALOGS_FACE_NAME_SIZE];
    dialogs_copy_face_name(field, "An Exceedingly Long Font Face Name Indeed");
    EXPECT_STREQ(field, "An Exceedingly Long Font Face N");
    // The field still holds the long name, so this shows that a null name clears it.
    dialogs_copy_face_name(field, nullptr);
    EXPECT_STREQ(field, "");
}

TEST(DialogsColourTest, Components) {
    struct Case {
        // Red is the lowest byte, then green, then blue; the top byte is ignored, as 7F is in the
        // fourth case. Components are unsigned, so -1 gives 255 three times.
        int32_t colour, red, green, blue;
    } cases[] = {{0x00332211, 0x11, 0x22, 0x33},
                 {0, 0, 0, 0},
                 {-1, 255, 255, 255},
                 {0x7FABCDEF, 0xEF, 0xCD, 0xAB},
                 {1, 1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(colour_red(c.colour), c.red) << std::hex << c.colour;
        EXPECT_EQ(colour_green(c.colour), c.green) << std::hex << c.colour;
        EXPECT_EQ(colour_blue(c.colour), c.blue) << std::hex << c.colour;
    }
}

TEST(DialogsCancelTest, AHostWithoutDialogsCancelsEverything) {
    // The host must be chosen first, since the requesters called by the shared check depend on it.
    ASSERT_TRUE(platform_select("headless"));
    expect_all_cancelled("no dialog entry");
}

} // namespace
