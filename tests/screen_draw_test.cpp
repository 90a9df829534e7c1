// Sprite drawing: the worked clipping examples, keyed drawing, the inactive display, masks,
// lost sprites, screen_clear's packing and the collision test.
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace screen_fixture;

namespace {

// Draws sprites onto the back surface and reads single pixels back to check what changed. Most
// tests share one path: open a display, load a picture written to a file into a slot, fill the
// back surface with a known value, draw, then compare. The fill has to come right before the draw,
// since an untouched pixel is recognised by still holding that value. The clipping, clearing and
// collision rules are tables of cases, each run as a test of its own. The collision tests draw
// nothing and look only at positions and sizes.
constexpr int32_t W = 640, H = 480;
constexpr uint32_t BACKGROUND = 0x1234;
constexpr int32_t SLOT = 5;

// --- clipping ---

struct ClipCase {
    // The name serves as the picture's file name and as the test's suffix, so it has to be unique
    // in the table and made of letters, digits and underscores.
    const char* name;
    int32_t sprite_w, sprite_h;
    int32_t x, y;
    bool drawn;
    int32_t source_left, source_top; // the sprite pixel drawn at the block's top-left
    // The visible block in screen pixels, all zero when nothing is drawn. In a drawn case
    // source_left is at_x - x and source_top is at_y - y: for left_edge, 0 - (-10) = 10 columns
    // are cut, leaving 22 of 32.
    int32_t at_x, at_y, block_w, block_h;
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteClipping : public ScreenTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(SpriteClipping, DrawsExactlyTheVisibleBlock) {
    const ClipCase& c = GetParam();
    open_display(W, H, 16);
    const Bmp picture = pattern_bmp(c.sprite_w, c.sprite_h);
    ASSERT_EQ(sprite_load(SLOT, 0, write_bmp(c.name, picture).c_str()), 1);
    fill(back(), BACKGROUND);
    sprite_show(SLOT, c.x, c.y);
    if (c.drawn) {
        EXPECT_EQ(display_state().last_result, SURFACE_OK);
    }

    // Counts pixels that differ from the fill, so a picture pixel that packed to BACKGROUND would
    // be missed and make the final total fall short.
    int32_t changed = 0;
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const bool inside = c.drawn && x >= c.at_x && x < c.at_x + c.block_w && y >= c.at_y &&
                                y < c.at_y + c.block_h;
            uint32_t want = BACKGROUND;
            if (inside) {
                // Maps a screen pixel back to its sprite pixel. In bottom_right, screen (639, 479)
                // gives sx = 0 + 639 - 630 = 9 and sy = 9, which is pixels[9 * 32 + 9], or 297.
                const int32_t sx = c.source_left + x - c.at_x, sy = c.source_top + y - c.at_y;
                want = packed(16, picture.pixels[static_cast<size_t>(sy) * c.sprite_w + sx]);
            }
            const uint32_t got = get(back(), x, y);
            if (got != BACKGROUND) ++changed;
            if (got != want) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << got
                              << ", wanted 0x" << want;
                // One report is enough: a misplaced block could otherwise add a failure for each
                // of 307,200 pixels.
                return;
            }
        }
    }
    // Also guards the table itself: a block reaching past the screen would pass the loop but
    // change fewer pixels than its area. For left_edge the total is 22 * 32 = 704.
    EXPECT_EQ(changed, c.drawn ? c.block_w * c.block_h : 0);
}

// The cases sit on both sides of each limit: at x = -32 a 32-wide sprite is just gone, while at
// -31 one column remains. In far_away, x + 32 does not fit in 32 bits, so a wrapped sum must not
// bring the sprite back into view.
INSTANTIATE_TEST_SUITE_P(
    Table, SpriteClipping,
    testing::Values(ClipCase{"left_edge", 32, 32, -10, 5, true, 10, 0, 0, 5, 22, 32},
                    ClipCase{"bottom_right", 32, 32, 630, 470, true, 0, 0, 630, 470, 10, 10},
                    ClipCase{"inside", 32, 32, 100, 200, true, 0, 0, 100, 200, 32, 32},
                    ClipCase{"past_right", 32, 32, 640, 0, false, 0, 0, 0, 0, 0, 0},
                    ClipCase{"past_left", 32, 32, -32, 0, false, 0, 0, 0, 0, 0, 0},
                    ClipCase{"past_bottom", 32, 32, 0, 480, false, 0, 0, 0, 0, 0, 0},
                    ClipCase{"past_top", 32, 32, 0, -32, false, 0, 0, 0, 0, 0, 0},
                    ClipCase{"one_corner_pixel", 32, 32, -31, -31, true, 31, 31, 0, 0, 1, 1},
                    ClipCase{"larger_than_screen", 700, 500, -10, -10, true, 10, 10, 0, 0, 640,
                             480},
                    ClipCase{"far_away", 32, 32, INT32_MAX, INT32_MIN, false, 0, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

// --- keyed drawing ---

TEST_F(ScreenTest, KeyedDrawingSkipsPixelValueZero) {
    for (int32_t depth : {8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        open_display(W, H, depth);
        // Black, a colour that packs to 0 on 16 bits, and a colour; 20 wide for the wide paths.
        Bmp bmp{20, 2, depth == 8 ? 8 : 24, {}};
        for (int32_t i = 0; i < 40; ++i) {
            // 0x070307 loses all its bits in 5-6-5 (7 >> 3 = 0, 3 >> 2 = 0) but stays nonzero at
            // 24 and 32 bits, so the same pixel is skipped at one depth and drawn at the others.
            const uint32_t colour = i % 3 == 0 ? 0 : i % 3 == 1 ? 0x070307 : 0x405060;
            bmp.pixels.push_back(depth == 8 ? (i % 3 == 2 ? 0x60 : 0) : colour);
        }
        ASSERT_EQ(sprite_load(SLOT, 0, write_bmp("keyed", bmp).c_str()), 1);
        const uint32_t around = depth == 8 ? 0x5A : 0x1234;
        fill(back(), around);
        sprite_show_keyed(SLOT, 3, 4);
        for (int32_t i = 0; i < 40; ++i) {
            const int32_t x = 3 + i % 20, y = 4 + i / 20;
            // The expectation comes from the loaded surface, not from the picture, because the key
            // applies to the value after packing.
            const uint32_t stored = get(slot_of(SLOT).surface, i % 20, i / 20);
            EXPECT_EQ(get(back(), x, y), stored == 0 ? around : stored) << "pixel " << i;
        }
        sprite_show(SLOT, 3, 4); // opaque: every pixel, zeros included
        for (int32_t i = 0; i < 40; ++i) {
            EXPECT_EQ(get(back(), 3 + i % 20, 4 + i / 20),
                      get(slot_of(SLOT).surface, i % 20, i / 20));
        }
    }
}

TEST_F(ScreenTest, MaskSpritesAreNeverDrawn) {
    open_display(W, H, 8); // same depth as the mask's bytes, so only the rule keeps it out
    // The value 9 is neither 0 nor the fill, so a draw by either call would show.
    ASSERT_EQ(sprite_load(SLOT, SPRITE_MODE_MASK,
                          write_bmp("mask_show", Bmp{2, 2, 8, {9, 9, 9, 9}}).c_str()),
              1);
    fill(back(), 0x5A);
    sprite_show(SLOT, 0, 0);
    sprite_show_keyed(SLOT, 0, 0);
    EXPECT_EQ(get(back(), 0, 0), 0x5Au);
    EXPECT_EQ(get(back(), 1, 1), 0x5Au);
}

TEST_F(ScreenTest, EmptySlotDrawsNothingAndReportsTheFailure) {
    open_display(W, H, 16);
    ASSERT_EQ(sprite_load(SLOT, 0, write_bmp("emptied", pattern_bmp(4, 4)).c_str()), 1);
    sprite_free(SLOT); // empty, with its size kept
    fill(back(), BACKGROUND);
    // Cleared first so that the failure seen below can only come from this draw.
    display_state().last_result = SURFACE_OK;
    sprite_show(SLOT, 0, 0);
    EXPECT_NE(display_state().last_result, SURFACE_OK);
    EXPECT_EQ(get(back(), 0, 0), BACKGROUND);
}

// --- the inactive display ---

TEST_F(ScreenTest, InactiveDisplayDrawsNothingButClears) {
    open_display(W, H, 16);
    ASSERT_EQ(sprite_load(SLOT, 0, write_bmp("inactive", pattern_bmp(4, 4)).c_str()), 1);
    headless_set_focus(false);
    screen_flip(); // the focus change arrives through the pump
    ASSERT_EQ(screen_active(), 0);
    fill(back(), BACKGROUND);
    sprite_show(SLOT, 0, 0);
    sprite_show_keyed(SLOT, 0, 0);
    EXPECT_EQ(get(back(), 0, 0), BACKGROUND);

    // A lost sprite is not reloaded either while inactive.
    Surface* lost = slot_of(SLOT).surface;
    lost->lost = true;
    sprite_show(SLOT, 0, 0);
    // An unchanged surface pointer is taken as the sign that no reload took place.
    EXPECT_EQ(slot_of(SLOT).surface, lost);

    screen_clear(255, 255, 255);
    EXPECT_EQ(get(back(), 0, 0), 0xFFFFu);
    EXPECT_EQ(get(back(), W - 1, H - 1), 0xFFFFu);

    headless_set_focus(true);
    screen_flip();
    EXPECT_EQ(screen_active(), 1);
}

// --- a lost sprite ---

TEST_F(ScreenTest, LostSpriteIsReloadedInItsOwnModeAndDrawnNextTime) {
    open_display(W, H, 16);
    for (int32_t mode : {SPRITE_MODE_DEFAULT, SPRITE_MODE_SYSMEM}) {
        SCOPED_TRACE(mode);
        const std::string path = write_bmp("lost_sprite", Bmp{1, 1, 24, {0xFF0000}});
        ASSERT_EQ(sprite_load(SLOT, mode, path.c_str()), 1);
        slot_of(SLOT).surface->lost = true;
        // The file changes from red to blue after loading, so the final pixel tells a fresh read
        // (0x001F) from the old contents (0xF800).
        write_bmp("lost_sprite", Bmp{1, 1, 24, {0x0000FF}});
        fill(back(), BACKGROUND);
        sprite_show(SLOT, 0, 0);
        // The loss is still reported by this call, although the checks below find the surface
        // already restored.
        EXPECT_EQ(display_state().last_result, DDERR_SURFACELOST);
        EXPECT_EQ(get(back(), 0, 0), BACKGROUND) << "not drawn in the call that met the loss";
        ASSERT_NE(slot_of(SLOT).surface, nullptr);
        EXPECT_FALSE(slot_of(SLOT).surface->lost);
        EXPECT_EQ(slot_of(SLOT).mode, mode);
        EXPECT_EQ(slot_of(SLOT).surface->system_memory, mode == SPRITE_MODE_SYSMEM);
        sprite_show(SLOT, 0, 0);
        EXPECT_EQ(get(back(), 0, 0), 0x001Fu) << "read again from its file";
    }
}

// --- screen_clear ---

struct ClearCase {
    int32_t depth;
    int32_t red, green, blue;
    uint32_t pixel;
};

void PrintTo(const ClearCase& c, std::ostream* os) {
    *os << c.depth << " bits, red " << c.red << " green " << c.green << " blue " << c.blue;
}

class ScreenClear : public ScreenTest, public testing::WithParamInterface<ClearCase> {};

TEST_P(ScreenClear, FillsTheWholeTargetWithThePackedColour) {
    const ClearCase& c = GetParam();
    open_display(64, 48, c.depth);
    screen_clear(c.red, c.green, c.blue);
    EXPECT_EQ(get(back(), 0, 0), c.pixel) << std::hex << get(back(), 0, 0);
    EXPECT_EQ(get(back(), 63, 47), c.pixel);
    EXPECT_EQ(get(back(), 17, 30), c.pixel);
}

// For 16 bits, (8, 4, 8) keeps just the lowest bit of each channel: 1 << 11 | 1 << 5 | 1 = 0x0821.
// One less in each channel, (7, 3, 7), packs to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenClear,
    testing::Values(ClearCase{16, 255, 255, 255, 0xFFFF}, ClearCase{16, 8, 4, 8, 0x0821},
                    ClearCase{16, 7, 3, 7, 0x0000}, ClearCase{16, 255, 0, 0, 0xF800},
                    ClearCase{32, 1, 2, 3, 0x010203}, ClearCase{24, 1, 2, 3, 0x010203},
                    ClearCase{8, 1, 2, 3, 0x03}));

// --- collision ---

struct CollideCase {
    int32_t x_a, y_a, x_b, y_b;
    int32_t result;
};

void PrintTo(const CollideCase& c, std::ostream* os) {
    *os << "(" << c.x_a << ", " << c.y_a << ") and (" << c.x_b << ", " << c.y_b << ")";
}

class SpriteCollide : public ScreenTest, public testing::WithParamInterface<CollideCase> {};

TEST_P(SpriteCollide, CountsTouchingEdgesAsMeeting) {
    const CollideCase& c = GetParam();
    open_display(64, 48, 16);
    const std::string path = write_bmp("collide", pattern_bmp(32, 32));
    ASSERT_EQ(sprite_load(1, 0, path.c_str()), 1);
    ASSERT_EQ(sprite_load(2, 0, path.c_str()), 1);
    EXPECT_EQ(sprite_collide(1, c.x_a, c.y_a, 2, c.x_b, c.y_b), c.result);
    EXPECT_EQ(sprite_collide(2, c.x_b, c.y_b, 1, c.x_a, c.y_a), c.result) << "either order";
}

// With 32-pixel sprites an offset of 32 meets and 33 does not, and touching at a corner alone
// counts. In the last case the true distance exceeds 32 bits; wrapped, it would shrink to 1 and
// report a false meeting.
INSTANTIATE_TEST_SUITE_P(Table, SpriteCollide,
                         testing::Values(CollideCase{0, 0, 32, 0, 1}, CollideCase{0, 0, 33, 0, 0},
                                         CollideCase{0, 0, 0, 32, 1}, CollideCase{0, 0, 0, 33, 0},
                                         CollideCase{0, 0, -32, -32, 1},
                                         CollideCase{0, 0, -33, 0, 0},
                                         CollideCase{10, 10, 20, 20, 1},
                                         CollideCase{INT32_MAX, 0, INT32_MIN, 0, 0}));

TEST_F(ScreenTest, CollideUsesStoredSizesOfEmptySlots) {
    open_display(64, 48, 16);
    ASSERT_EQ(sprite_load(1, 0, write_bmp("collide_freed", pattern_bmp(32, 32)).c_str()), 1);
    sprite_free(1);
    // The freed slot is tested against itself. Meeting at an offset of 32 shows that its size is
    // still 32, as a zeroed size would give 0 here.
    EXPECT_EQ(sprite_collide(1, 0, 0, 1, 32, 32), 1);
    EXPECT_EQ(sprite_collide(1, 0, 0, 1, 33, 0), 0);
}

} // namespace
