// The sprite effects through the command set: the worked pixel values on 16 and 32 bits,
// neighbours and clipping, empty and wrong slots, 8- and 24-bit displays, buffered drawing.
#include "fx_fixture.h"
#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace fx_fixture;

namespace {

// The edge coordinates written out in the cases below, such as 639, 479 and 620, 470, depend on
// this size.
constexpr int32_t W = 640, H = 480;
constexpr int32_t SLOT_MASK = 3, SLOT_SPRITE = 4;

enum class Op { light, shadow, fill, translucent, brighten };

// One effect on one pixel. The meaning of shape and args depends on op: brighten ignores shape,
// shadow ignores args, and translucent reads args[0] alone.
struct PixelCase {
    const char* name;
    int32_t depth;
    Op op;
    uint32_t shape;  // mask byte, or the sprite's 0xRRGGBB colour
    int32_t args[3]; // tint / colour / additions (red, green, blue); args[0] is the alpha
    uint32_t before; // the target pixel (in the display's format)
    uint32_t after;
};

// gtest finds this by its name and prints the case's name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class FxPixel : public FxTest<testing::TestWithParam<PixelCase>> {};

// Draws a 1 x 1 shape at (5, 5), then checks that pixel and the four that touch its sides, so a
// write that is one column or one row off is caught.
TEST_P(FxPixel, ChangesThePixelAndNothingBeside) {
    const PixelCase& c = GetParam();
    open_display(W, H, c.depth);
    // Translucent takes a colour sprite, while light, shadow and fill take a mask with a byte for
    // each pixel. Brighten works on a plain rectangle and needs neither.
    if (c.op == Op::translucent) {
        load_sprite(SLOT_SPRITE, 1, 1, {c.shape});
    } else if (c.op != Op::brighten) {
        load_mask(SLOT_MASK, 1, 1, {c.shape});
    }
    // Neither black nor white, so that a stray darkening or brightening would show in the
    // neighbours.
    const uint32_t around = c.depth == 16 ? 0x1234 : 0x123456;
    fill(back(), around);
    set(back(), 5, 5, c.before);

    // The tint is set apart from the draw call and stays in force, so it is cleared before the
    // light case sets its own.
    fx_set_light_tint(0, 0, 0);
    switch (c.op) {
    case Op::light:
        fx_set_light_tint(c.args[0], c.args[1], c.args[2]);
        // Each channel moves by the mask byte minus 128 plus its tint, held within 0 to 255. With
        // byte 138 and tint -20, 5, 300, the colour 10, 200, 250 becomes 0, 215, 255. Byte 128
        // leaves the pixel alone whatever the tint.
        fx_light_map(SLOT_MASK, 5, 5);
        break;
    case Op::shadow:
        // Halves each channel wherever the byte is not 0; 1 and 255 darken alike. On 32 bits the
        // top byte is cleared too: 0xFF204060 becomes 0x102030.
        fx_shadow(SLOT_MASK, 5, 5);
        break;
    case Op::fill:
        // The byte only says whether to paint. On 16 bits the colour loses its low bits: 15, 7,
        // 255 becomes 1, 1, 31, which is 0x083F.
        fx_fill_mask(SLOT_MASK, 5, 5, c.args[0], c.args[1], c.args[2]);
        break;
    case Op::translucent:
        // Alpha 0 acts as 1 and 300 as 255, while -1 asks for the even mix: 200 over 100 gives
        // 150. Black sprite pixels are left out even at 255.
        fx_translucent(SLOT_SPRITE, 5, 5, c.args[0]);
        break;
    case Op::brighten:
        // Adds to each channel and stops at its maximum. On 16 bits the additions are cut down
        // first: 10, 20, 30 become 1, 5, 3, so 12, 25, 12 turns into 13, 30, 15, which is 0x6BCF.
        fx_brighten_rect(5, 5, 1, 1, c.args[0], c.args[1], c.args[2]);
        break;
    }
    EXPECT_EQ(get(back(), 5, 5), c.after) << std::hex << "before 0x" << c.before;
    EXPECT_EQ(get(back(), 4, 5), around);
    EXPECT_EQ(get(back(), 6, 5), around);
    EXPECT_EQ(get(back(), 5, 4), around);
    EXPECT_EQ(get(back(), 5, 6), around);
}

// 32 bits: red 10, green 200, blue 250 is 0x0AC8FA; on 16 bits the same colour is 0x0E5F.
// 16 bits: 200 grey is 0xCE59 (25, 50, 25), 100 grey is 0x632C (12, 25, 12).
INSTANTIATE_TEST_SUITE_P(
    Worked, FxPixel,
    testing::Values(
        PixelCase{"light_128_unchanged_32", 32, Op::light, 128, {90, -90, 300}, 0x0AC8FA, 0x0AC8FA},
        PixelCase{"light_128_unchanged_16", 16, Op::light, 128, {90, -90, 300}, 0x0E5F, 0x0E5F},
        PixelCase{"light_255_32", 32, Op::light, 255, {0, 0, 0}, 0x0AC8FA, 0x89FFFF},
        PixelCase{"light_255_16", 16, Op::light, 255, {0, 0, 0}, 0x0E5F, 0x87FF},
        PixelCase{"light_0_32", 32, Op::light, 0, {0, 0, 0}, 0x0AC8FA, 0x00487A},
        PixelCase{"light_0_16", 16, Op::light, 0, {0, 0, 0}, 0x0E5F, 0x024F},
        PixelCase{"light_tint_32", 32, Op::light, 138, {-20, 5, 300}, 0x0AC8FA, 0x00D7FF},
        PixelCase{"light_tint_16", 16, Op::light, 138, {-20, 5, 300}, 0x0E5F, 0x06BF},
        PixelCase{"light_huge_tint_32",
                  32,
                  Op::light,
                  128 + 1,
                  {2000000000, -2000000000, 0},
                  0x0AC8FA,
                  0xFF00FB},
        PixelCase{"shadow_white_16", 16, Op::shadow, 1, {0, 0, 0}, 0xFFFF, 0x7BEF},
        PixelCase{"shadow_white_32", 32, Op::shadow, 1, {0, 0, 0}, 0xFFFFFF, 0x7F7F7F},
        PixelCase{"shadow_top_byte_32", 32, Op::shadow, 255, {0, 0, 0}, 0xFF204060, 0x102030},
        PixelCase{"shadow_mask_0_16", 16, Op::shadow, 0, {0, 0, 0}, 0xFFFF, 0xFFFF},
        PixelCase{"fill_red_16", 16, Op::fill, 7, {255, 0, 0}, 0x1234, 0xF800},
        PixelCase{"fill_red_32", 32, Op::fill, 7, {255, 0, 0}, 0x123456, 0xFF0000},
        PixelCase{"fill_truncates_16", 16, Op::fill, 7, {15, 7, 255}, 0x1234, 0x083F},
        PixelCase{"fill_mask_0_32", 32, Op::fill, 0, {255, 0, 0}, 0x123456, 0x123456},
        PixelCase{"translucent_128_32", 32, Op::translucent, 0xC8C8C8, {128}, 0x646464, 0x979797},
        PixelCase{"translucent_128_16", 16, Op::translucent, 0xC8C8C8, {128}, 0x632C, 0x94B2},
        PixelCase{"translucent_1_32", 32, Op::translucent, 0xC8C8C8, {1}, 0x646464, 0x656565},
        PixelCase{
            "translucent_0_like_1_32", 32, Op::translucent, 0xC8C8C8, {0}, 0x646464, 0x656565},
        PixelCase{"translucent_1_16", 16, Op::translucent, 0xC8C8C8, {1}, 0x632C, 0x632C},
        PixelCase{"translucent_0_like_1_16", 16, Op::translucent, 0xC8C8C8, {0}, 0x632C, 0x632C},
        PixelCase{"translucent_255_32", 32, Op::translucent, 0xC8C8C8, {255}, 0x646464, 0xC8C8C8},
        PixelCase{"translucent_300_like_255_32",
                  32,
                  Op::translucent,
                  0xC8C8C8,
                  {300},
                  0x646464,
                  0xC8C8C8},
        PixelCase{"translucent_255_16", 16, Op::translucent, 0xC8C8C8, {255}, 0x632C, 0xCE59},
        PixelCase{
            "translucent_300_like_255_16", 16, Op::translucent, 0xC8C8C8, {300}, 0x632C, 0xCE59},
        PixelCase{
            "translucent_even_mix_32", 32, Op::translucent, 0xC8C8C8, {-1}, 0x646464, 0x969696},
        PixelCase{"translucent_even_mix_16", 16, Op::translucent, 0xC8C8C8, {-1}, 0x632C, 0x94B2},
        PixelCase{"translucent_white_saturates_32",
                  32,
                  Op::translucent,
                  0xFFFFFF,
                  {128},
                  0xFFFFFF,
                  0xFFFFFF},
        PixelCase{"translucent_black_is_transparent_32",
                  32,
                  Op::translucent,
                  0x000000,
                  {255},
                  0x646464,
                  0x646464},
        PixelCase{"brighten_32", 32, Op::brighten, 0, {10, 20, 30}, 0x646464, 0x6E7882},
        PixelCase{"brighten_16", 16, Op::brighten, 0, {10, 20, 30}, 0x632C, 0x6BCF},
        PixelCase{"brighten_white_16", 16, Op::brighten, 0, {255, 255, 255}, 0x0001, 0xFFFF},
        PixelCase{"brighten_top_byte_32", 32, Op::brighten, 0, {0, 0, 0}, 0xAB646464, 0x646464}),
    [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// Base of the cases that must hold on both 16 and 32 bits; expected values that differ between the
// two are picked by depth().
class FxDepth : public FxTest<testing::TestWithParam<int32_t>> {
  protected:
    int32_t depth() const { return GetParam(); }
    uint32_t white() const { return depth() == 16 ? 0xFFFF : 0xFFFFFF; }
};

INSTANTIATE_TEST_SUITE_P(Depths, FxDepth, testing::Values(16, 32),
                         [](const testing::TestParamInfo<int32_t>& i) {
                             return "bits" + std::to_string(i.param);
                         });

// The 0 sits between two set bytes, so code that handles several pixels at once has to decide for
// each of them separately.
TEST_P(FxDepth, ShadowLeavesTheNeighbourOfAZeroByte) {
    open_display(W, H, depth());
    load_mask(SLOT_MASK, 3, 1, {255, 0, 9});
    fill(back(), white());
    fx_shadow(SLOT_MASK, 10, 10);
    // On 16 bits the halves are 15, 31, 15. Shifting the whole word would give 0x7FFF instead,
    // with bits of one channel spilling into the next.
    const uint32_t half = depth() == 16 ? 0x7BEF : 0x7F7F7F;
    EXPECT_EQ(get(back(), 10, 10), half);
    EXPECT_EQ(get(back(), 11, 10), white());
    EXPECT_EQ(get(back(), 12, 10), half);
}

TEST_P(FxDepth, BrightenTheWholeScreenToWhite) {
    open_display(W, H, depth());
    fill(back(), depth() == 16 ? 0x1234 : 0x123456);
    set(back(), 639, 479, 0);
    // The last pixel was set to 0, so the additions must reach white from black as well, right up
    // to the final corner.
    fx_brighten_rect(0, 0, 640, 480, 255, 255, 255);
    // ASSERT rather than EXPECT, so that a failure stops at the first wrong pixel instead of
    // reporting thousands.
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) ASSERT_EQ(get(back(), x, y), white()) << x << "," << y;
}

TEST_P(FxDepth, BrightenClippedAtTheTopLeftCorner) {
    open_display(W, H, depth());
    fill(back(), 0);
    // Columns and rows -10 to 9 are asked for and 0 to 9 are on the screen, which leaves 10 x 10 =
    // 100 pixels. A rectangle moved inside instead of cut would change 400, all within the 30 x 30
    // area counted.
    fx_brighten_rect(-10, -10, 20, 20, 255, 255, 255);
    int32_t changed = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) changed += get(back(), x, y) != 0;
    EXPECT_EQ(changed, 100);
    EXPECT_EQ(get(back(), 9, 9), white());
    EXPECT_EQ(get(back(), 10, 0), 0u);
    EXPECT_EQ(get(back(), 0, 10), 0u);
}

TEST_P(FxDepth, NothingOutsideTheScreenAndNoEmptyRectangle) {
    open_display(W, H, depth());
    fill(back(), 0);
    const std::vector<uint8_t> before = snapshot(back());
    // Every byte is 200, which would lift black by 72, so any light that landed on the screen
    // would show.
    load_mask(SLOT_MASK, 8, 8, std::vector<uint32_t>(64, 200));
    // Each position lies just past one edge: 640 and 480 are the first column and row outside, and
    // 8 pixels from -8 end at -1.
    for (const auto& [x, y] : {std::pair{640, 0}, {0, 480}, {-8, 0}, {0, -8}}) {
        fx_light_map(SLOT_MASK, x, y);
        fx_brighten_rect(x, y, 8, 8, 255, 255, 255);
    }
    fx_brighten_rect(10, 10, 0, 5, 255, 255, 255);
    // A negative size counts as empty and is not turned round into a rectangle that ends at (10,
    // 10).
    fx_brighten_rect(10, 10, -5, -5, 255, 255, 255);
    EXPECT_EQ(snapshot(back()), before);
}

TEST_P(FxDepth, MaskClippedAtEveryEdge) {
    open_display(W, H, depth());
    fill(back(), 0);
    std::vector<uint32_t> bytes(7 * 5);
    // The bytes run from 1 to 35 with no 0 among them, so every mask pixel on the screen paints
    // and the count below is exact.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = 1 + static_cast<uint32_t>(i); // shape ids
    load_mask(SLOT_MASK, 7, 5, bytes);
    // Fill paints 0xFF0000 / 0xF800 wherever a mask byte lands on the screen.
    fx_fill_mask(SLOT_MASK, -3, -2, 255, 0, 0);
    // The first draw keeps mask columns 3 to 6 and rows 2 to 4, the second columns 0 to 3 and rows
    // 0 to 2, so each paints 4 x 3 = 12 pixels.
    fx_fill_mask(SLOT_MASK, 636, 477, 255, 0, 0);
    int32_t painted = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) painted += get(back(), x, y) != 0;
    EXPECT_EQ(painted, 4 * 3 + 4 * 3);
    // These pairs look at both sides of a border: (3, 2) is the last pixel of the first patch and
    // column 4 is past it; the second patch starts at column 636.
    EXPECT_NE(get(back(), 3, 2), 0u);
    EXPECT_EQ(get(back(), 4, 0), 0u);
    EXPECT_NE(get(back(), 639, 479), 0u);
    EXPECT_EQ(get(back(), 635, 479), 0u);
}

TEST_P(FxDepth, EmptySlotsAndTheWrongKindOfSpriteDoNothing) {
    open_display(W, H, depth());
    load_mask(SLOT_MASK, 4, 4, std::vector<uint32_t>(16, 255));
    load_sprite(SLOT_SPRITE, 4, 4, std::vector<uint32_t>(16, 0xFFFFFF));
    fill(back(), depth() == 16 ? 0x1234 : 0x123456);
    const std::vector<uint8_t> before = snapshot(back());
    const int32_t empty = 9;
    // The mask effects refuse a slot that holds a colour sprite, just as they refuse one with
    // nothing in it; the lines after the loop check the reverse for translucent.
    for (int32_t slot : {empty, SLOT_SPRITE}) {
        fx_shadow(slot, 0, 0);
        fx_fill_mask(slot, 0, 0, 255, 255, 255);
        fx_light_map(slot, 0, 0);
    }
    fx_translucent(empty, 0, 0, 128);
    fx_translucent(SLOT_MASK, 0, 0, 128);
    fx_translucent(99, 0, 0, 128); // outside the table
    EXPECT_EQ(snapshot(back()), before);
}

// An alpha of -1 sets half_blend and an ordinary alpha clears it again, so the flag follows the
// latest call.
TEST_P(FxDepth, HalfBlendRemembersTheLastOpacity) {
    open_display(W, H, depth());
    load_sprite(SLOT_SPRITE, 2, 2, std::vector<uint32_t>(4, 0x808080));
    fx_translucent(SLOT_SPRITE, 0, 0, -1);
    EXPECT_EQ(display_state().half_blend, 1);
    fx_translucent(SLOT_SPRITE, 0, 0, 128);
    EXPECT_EQ(display_state().half_blend, 0);
}

// Draws a little scene of every member over a patterned screen.
void draw_scene() {
    // The shapes overlap on purpose: the shadow and the first sprite fall on pixels the light has
    // already changed, so a member that read an outdated target would give another picture.
    fx_set_light_tint(10, -20, 30);
    fx_light_map(SLOT_MASK, 30, 20);
    fx_shadow(SLOT_MASK, 35, 22);
    fx_fill_mask(SLOT_MASK, 100, 50, 12, 200, 99);
    // This rectangle crosses the left edge, and the second sprite below, 29 x 17 at (620, 470),
    // crosses the right and bottom edges, so clipping is part of the scene.
    fx_brighten_rect(-5, 40, 60, 30, 40, 0, 80);
    fx_translucent(SLOT_SPRITE, 20, 25, 77);
    fx_translucent(SLOT_SPRITE, 620, 470, -1);
    fx_set_light_tint(0, 0, 0);
}

// Odd widths leave a remainder after blocks of any even number of pixels. The mask bytes vary and
// include 0, and every seventh colour is black, so skipped pixels are mixed in with drawn ones.
void load_scene_sprites() {
    std::vector<uint32_t> mask(37 * 21), colours(29 * 17);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = (i * 37 + i / 5) % 256;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = i % 7 == 0 ? 0 : static_cast<uint32_t>(i * 0x10305 + 0x406080) & 0xFFFFFF;
    load_mask(SLOT_MASK, 37, 21, mask);
    load_sprite(SLOT_SPRITE, 29, 17, colours);
}

// The unsigned products wrap and scatter the values, so neighbouring pixels differ and a shifted
// row or column shows. The mask keeps the top byte 0.
void pattern(Surface* s) {
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x)
            set(s, x, y, static_cast<uint32_t>(x * 2654435761u + y * 40503u) & 0xFFFFFF);
}

// Builds the expected picture by clipping each row here and running the scalar kernels on it, then
// compares it with what the drawing commands make of the same pattern.
TEST_P(FxDepth, ClippedBlocksMatchTheScalarReference) {
    open_display(W, H, depth());
    load_scene_sprites(); // a 37 x 21 mask and a 29 x 17 sprite, odd sizes
    const FxKernels& scalar = fx_kernels_scalar();
    const SpriteSlot& mask = *sprite_slot(SLOT_MASK);
    const SpriteSlot& sprite = *sprite_slot(SLOT_SPRITE);
    Surface* expected = surface_create(W, H, depth(), true);
    ASSERT_NE(expected, nullptr);
    // This tint and the blend of 99 must match the values given to the fx_ calls below, or the two
    // pictures differ for no fault of the effects.
    const FxOffsets tint = fx_offsets(-7, 60, 13);
    // In turn: cut at the top left, cut at the bottom right, fully inside, a single mask pixel
    // left in the corner, and a single column at the right. At (-36, -20) the smaller sprite is
    // wholly outside, so no row runs and the pattern must stay.
    for (const auto& [x, y] : {std::pair{-5, -3}, {620, 470}, {301, 200}, {-36, -20}, {639, 9}}) {
        for (int32_t member = 0; member < 3; ++member) {
            // Both surfaces start again from the same pattern for each member, so effects do not
            // pile up.
            pattern(back());
            surface_copy(expected, back());
            const SpriteSlot& shape = member == 2 ? sprite : mask;
            // The ranges leave out their end. For the mask at x = -5, x0 is 0 and x1 is 32, so 32
            // pixels are drawn, starting from mask column 5.
            const int32_t x0 = std::max(x, 0), x1 = std::min(x + shape.width, W);
            const int32_t y0 = std::max(y, 0), y1 = std::min(y + shape.height, H);
            for (int32_t row = y0; row < y1; ++row) {
                const int32_t n = x1 - x0;
                uint8_t* t = pixel_address(expected, x0, row);
                // A mask has one byte for each pixel, so the column is added to the address as it
                // is.
                const uint8_t* m =
                    mask.surface->pixels + (row - y) * mask.surface->pitch + (x0 - x);
                const uint8_t* s = pixel_address(sprite.surface, x0 - x, row - y);
                if (depth() == 16) {
                    auto* p = reinterpret_cast<uint16_t*>(t);
                    // The target row is passed as both source and destination: the kernels work in
                    // place here.
                    if (member == 0) scalar.light16(p, p, m, n, tint);
                    if (member == 1) scalar.shadow16(p, p, m, n);
                    if (member == 2)
                        scalar.translucent16(reinterpret_cast<const uint16_t*>(s), p, p, n,
                                             fx_blend(99));
                } else {
                    auto* p = reinterpret_cast<uint32_t*>(t);
                    if (member == 0) scalar.light32(p, p, m, n, tint);
                    if (member == 1) scalar.shadow32(p, p, m, n);
                    if (member == 2)
                        scalar.translucent32(reinterpret_cast<const uint32_t*>(s), p, p, n,
                                             fx_blend(99));
                }
            }
            fx_set_light_tint(-7, 60, 13);
            if (member == 0) fx_light_map(SLOT_MASK, x, y);
            if (member == 1) fx_shadow(SLOT_MASK, x, y);
            if (member == 2) fx_translucent(SLOT_SPRITE, x, y, 99);
            fx_set_light_tint(0, 0, 0);
            // Whole surfaces are compared, so a write outside the clipped area fails as well.
            EXPECT_EQ(snapshot(back()), snapshot(expected))
                << "member " << member << " at " << x << "," << y;
        }
    }
    surface_release(expected);
}

TEST_P(FxDepth, BufferedAndDirectDrawingGiveTheSameTarget) {
    open_display(W, H, depth());
    load_scene_sprites();

    pattern(back());
    draw_scene(); // direct: staged through the work surface and copied back
    const std::vector<uint8_t> direct = snapshot(back());

    pattern(back());
    // From here until fx_end_buffered the members draw into the work surface, and the back buffer
    // receives the result at the end.
    ASSERT_EQ(fx_begin_buffered(), 1);
    EXPECT_EQ(display_state().drawing_target, display_state().work_surface);
    surface_copy(display_state().work_surface, back()); // start from the same picture
    draw_scene();
    fx_end_buffered();
    EXPECT_EQ(display_state().drawing_target, back());
    EXPECT_EQ(snapshot(back()), direct);

    // After the end the flag stays on and members work on the back buffer directly.
    EXPECT_EQ(display_state().buffered, 1);
    pattern(back());
    draw_scene();
    EXPECT_EQ(snapshot(back()), direct);
}

TEST_P(FxDepth, DirectDrawingStagesChangedPixelsInTheWorkSurface) {
    open_display(W, H, depth());
    load_mask(SLOT_MASK, 3, 1, {0, 255, 0});
    ASSERT_EQ(fx_begin_buffered(), 1); // makes the work surface
    // Clearing it to 0 makes visible which of its pixels the shadow writes.
    fill(display_state().work_surface, 0);
    fx_end_buffered();
    // Ending buffered drawing leaves this flag set, so it is cleared by hand to get the staged
    // path back.
    display_state().buffered = 0;
    screen_flip();
    fill(back(), white());
    fx_shadow(SLOT_MASK, 50, 60);
    const Surface* work = display_state().work_surface;
    const uint32_t half = depth() == 16 ? 0x7BEF : 0x7F7F7F;
    EXPECT_EQ(get(work, 51, 60), half);
    EXPECT_EQ(get(work, 50, 60), 0u);
    EXPECT_EQ(get(work, 52, 60), 0u);
    EXPECT_EQ(get(back(), 51, 60), half);
    // The work surface holds 0 here, so white shows that only changed pixels are copied back, not
    // the mask's whole rectangle.
    EXPECT_EQ(get(back(), 50, 60), white());
}

// The flip alone must point drawing back at the back buffer, without a call to fx_end_buffered.
TEST_P(FxDepth, FlipEndsBufferedDrawing) {
    open_display(W, H, depth());
    ASSERT_EQ(fx_begin_buffered(), 1);
    screen_flip();
    EXPECT_EQ(display_state().drawing_target, back());
}

class FxWorkSurface : public FxTest<> {};

// The first begin makes a 64 x 48 work surface on 16 bits. Kept after the reopening, it would be
// too small and of the wrong pixel size, so the second begin has to replace it.
TEST_F(FxWorkSurface, MadeAnewForADisplayOfAnotherSize) {
    open_display(64, 48, 16);
    ASSERT_EQ(fx_begin_buffered(), 1);
    fx_end_buffered();
    screen_close();
    ASSERT_EQ(screen_open(128, 96, 32, "fx"), 1);
    ASSERT_EQ(fx_begin_buffered(), 1);
    const Surface* work = display_state().work_surface;
    EXPECT_EQ(work->width, 128);
    EXPECT_EQ(work->height, 96);
    EXPECT_EQ(work->depth, 32);
    // A member after the change stages through the new surface without leaving its bounds.
    fx_end_buffered();
    display_state().buffered = 0;
    // Clipped to 128 x 96, this covers 28 x 16 pixels, all of them beyond the bounds of the old 64
    // x 48 surface.
    fx_brighten_rect(100, 80, 40, 40, 1, 1, 1);
}

class FxOtherDepth : public FxTest<testing::TestWithParam<int32_t>> {};

INSTANTIATE_TEST_SUITE_P(Depths, FxOtherDepth, testing::Values(8, 24),
                         [](const testing::TestParamInfo<int32_t>& i) {
                             return "bits" + std::to_string(i.param);
                         });

TEST_P(FxOtherDepth, EveryMemberLeavesThePictureUnchanged) {
    const int32_t depth = GetParam();
    open_display(W, H, depth);
    load_mask(SLOT_MASK, 16, 16, std::vector<uint32_t>(256, 255));
    // On 8 bits a pixel is a single byte, so the sprite is filled with 7 instead of a 24-bit
    // colour.
    load_sprite(SLOT_SPRITE, 16, 16, std::vector<uint32_t>(256, depth == 8 ? 7 : 0x808080), depth);
    pattern(back());
    const std::vector<uint8_t> before = snapshot(back());
    fx_set_light_tint(50, 50, 50);
    // The second pass runs with the buffered flag raised by hand at the end of the first, so both
    // drawing paths are covered.
    for (int32_t buffered = 0; buffered < 2; ++buffered) {
        fx_light_map(SLOT_MASK, 3, 3);
        fx_shadow(SLOT_MASK, 3, 3);
        fx_fill_mask(SLOT_MASK, 3, 3, 255, 255, 255);
        fx_brighten_rect(0, 0, 640, 480, 255, 255, 255);
        fx_translucent(SLOT_SPRITE, 3, 3, 128);
        fx_translucent(SLOT_SPRITE, 3, 3, -1);
        display_state().buffered = 1;
    }
    display_state().buffered = 0;
    fx_set_light_tint(0, 0, 0);
    EXPECT_EQ(snapshot(back()), before);
}

} // namespace
