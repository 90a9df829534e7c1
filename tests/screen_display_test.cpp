// The full-screen display on the headless host: open and close, the flip and its pump, focus,
// recovery from a lost display, frame pacing; and the surface layer beneath it.
#include "screen_fixture.h"

#include "runtime/screen/surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace screen_fixture;

namespace {

// What the headless host was shown.
struct Shown {
    // Counts the calls that carried an image. Calls without one are left out, so this can be lower
    // than the host's own headless_present_count().
    int32_t presents = 0;
    std::vector<uint32_t> first_row;
    int32_t depth = 0;
};

// Copies the top row of the presented image into the Shown passed as `user`. It reads two bytes
// per pixel whatever the image's depth, so first_row has a meaning on 16-bit displays alone; the
// tests that use it open one. The row is copied because nothing here keeps the image's memory
// valid after the call.
void on_present(int32_t, const PlatformImage* image, const PlatformGamma*, void* user) {
    auto* shown = static_cast<Shown*>(user);
    if (!image) return;
    ++shown->presents;
    shown->depth = image->depth;
    shown->first_row.clear();
    for (int32_t x = 0; x < image->width; ++x) {
        uint16_t p;
        std::memcpy(&p, image->pixels + x * 2, 2);
        shown->first_row.push_back(p);
    }
}

// The hooks keep the bare pointer, so `shown` has to stay alive for as long as the host may still
// present. Call this after open_display, whose headless_reset comes first.
void watch(Shown* shown) {
    HeadlessHooks hooks{};
    hooks.present = on_present;
    hooks.user = shown;
    headless_set_hooks(hooks);
}

TEST_F(ScreenTest, OpenMakesAnActiveDisplayAndCloseTakesItAway) {
    open_display(64, 48, 16);
    // A reference to the one shared state, not a copy: the checks after screen_close read what the
    // close left behind.
    const DisplayState& d = display_state();
    EXPECT_NE(screen_window(), nullptr);
    EXPECT_EQ(screen_active(), 1);
    EXPECT_TRUE(headless_display_is_open());
    ASSERT_NE(d.back_buffer, nullptr);
    EXPECT_EQ(d.drawing_target, d.back_buffer);
    EXPECT_EQ(d.back_buffer->width, 64);
    EXPECT_EQ(d.back_buffer->depth, 16);
    // The period at open is half a second's worth of ticks, the value that a frame rate of 1 gives
    // when the divisor is the rate plus one (see FrameRateSetsThePeriod).
    EXPECT_EQ(d.ticks_per_frame, HEADLESS_COUNTER_FREQUENCY / 2);
    EXPECT_EQ(d.last_counter, 0);
    screen_close();
    EXPECT_EQ(screen_window(), nullptr);
    EXPECT_EQ(d.primary, nullptr);
    EXPECT_EQ(d.back_buffer, nullptr);
    EXPECT_FALSE(headless_display_is_open());
    EXPECT_EQ(screen_active(), 1) << "active keeps its value after a close";
}

TEST_F(ScreenTest, OpenTakesTheLow16BitsOfItsSizes) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    ASSERT_NE(sprites_init(2), 0);
    // 0x10000 + 64 is 65600, whose low 16 bits are 64; in the same way 131120 becomes 48 and 65552
    // becomes 16. A size check made before the cut would refuse this call.
    ASSERT_EQ(screen_open(0x10000 + 64, 0x20000 + 48, 0x10000 + 16, "low bits"), 1);
    EXPECT_EQ(display_state().width, 64);
    EXPECT_EQ(display_state().height, 48);
    EXPECT_EQ(display_state().depth, 16);
}

TEST_F(ScreenTest, OpenFailsWithoutADisplayOrWithABadMode) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    ASSERT_NE(sprites_init(2), 0);
    // The mode asked for next is a good one, so the refusal can come from the missing display
    // alone. The display is then allowed again before the bad modes are tried, for the same
    // reason.
    headless_fail_display(true);
    EXPECT_EQ(screen_open(640, 480, 16, "no display"), 0);
    EXPECT_EQ(screen_window(), nullptr);
    EXPECT_EQ(display_state().back_buffer, nullptr);
    headless_fail_display(false);
    EXPECT_EQ(screen_open(640, 480, 12, "odd depth"), 0);
    EXPECT_EQ(screen_open(0, 480, 16, "no width"), 0);
    EXPECT_EQ(screen_window(), nullptr);
    // A good open after three refused ones shows that a failure leaves nothing behind that blocks
    // the next attempt.
    EXPECT_EQ(screen_open(640, 480, 16, "fine"), 1);
}

TEST_F(ScreenTest, FlipPresentsTheBackBuffer) {
    open_display(64, 48, 16);
    Shown shown;
    watch(&shown);
    screen_clear(255, 0, 0);
    screen_flip();
    EXPECT_EQ(shown.presents, 1);
    EXPECT_EQ(shown.depth, 16);
    ASSERT_EQ(shown.first_row.size(), 64u);
    // Red 255 keeps its top five bits: 255 >> 3 is 31, and 31 << 11 is 0xF800.
    EXPECT_EQ(shown.first_row[0], 0xF800u);
    EXPECT_EQ(display_state().last_result, SURFACE_OK);
}

// Follows two pages, A and B, with B as the first back buffer. Red goes into B and the flip makes
// black A the back buffer; green goes into A and the flip brings red B back. The third flip shows
// B again and leaves green A behind, 0x07E0 being 63 << 5.
TEST_F(ScreenTest, FlipSwapsPagesSoTheBackBufferHoldsTheFrameBeforeLast) {
    open_display(64, 48, 16);
    Shown shown;
    watch(&shown);
    EXPECT_EQ(get(back(), 0, 0), 0u) << "both pages are black at open";
    screen_clear(255, 0, 0);
    screen_flip();
    EXPECT_EQ(get(back(), 0, 0), 0u) << "after the first flip: the black page";
    screen_clear(0, 255, 0);
    screen_flip();
    EXPECT_EQ(get(back(), 0, 0), 0xF800u) << "after the second flip: the first frame";
    screen_flip(); // nothing drawn: the first frame is shown again
    EXPECT_EQ(shown.first_row[0], 0xF800u);
    EXPECT_EQ(get(back(), 0, 0), 0x07E0u);
    // The drawing target has to move along with the swap, or the next frame would be drawn into
    // the page that is being shown.
    EXPECT_EQ(display_state().drawing_target, back());

    headless_set_focus(false); // an inactive flip presents nothing and swaps nothing
    screen_flip();
    EXPECT_EQ(get(back(), 0, 0), 0x07E0u);
}

TEST_F(ScreenTest, InactiveFlipPresentsNothingAndFocusComesBack) {
    open_display(64, 48, 16);
    Shown shown;
    watch(&shown);
    // The new focus state takes effect inside the next flip. No image is presented even by the
    // first flip after the loss, so the flip must handle the focus change before it decides
    // whether to present. The return of focus shows the same order: one flip both activates the
    // display and presents.
    headless_set_focus(false);
    screen_flip();
    screen_flip();
    EXPECT_EQ(screen_active(), 0);
    EXPECT_EQ(shown.presents, 0);
    EXPECT_EQ(headless_present_count(), 2) << "the skipped frames still count";
    headless_set_focus(true);
    screen_flip();
    EXPECT_EQ(screen_active(), 1);
    EXPECT_EQ(shown.presents, 1);
}

// Uses one slot for each outcome of a recovery: a display sprite that is read again, a system
// memory sprite that is left alone, a display sprite whose file is gone, and a mask.
TEST_F(ScreenTest, LostDisplayIsRecoveredInOneFlip) {
    open_display(64, 48, 16);
    const std::string mode0 = write_bmp("lost_mode0", Bmp{1, 1, 24, {0xFF0000}});
    const std::string mode1 = write_bmp("lost_mode1", Bmp{1, 1, 24, {0xFF0000}});
    const std::string deleted = write_bmp("lost_deleted", Bmp{1, 1, 24, {0xFF0000}});
    const std::string mask = write_bmp("lost_mask", Bmp{1, 1, 8, {5}});
    ASSERT_EQ(sprite_load(1, SPRITE_MODE_DEFAULT, mode0.c_str()), 1);
    ASSERT_EQ(sprite_load(2, SPRITE_MODE_SYSMEM, mode1.c_str()), 1);
    ASSERT_EQ(sprite_load(3, SPRITE_MODE_DEFAULT, deleted.c_str()), 1);
    ASSERT_EQ(sprite_load(4, SPRITE_MODE_MASK, mask.c_str()), 1);
    // The mode-1 sprite's pixels were changed in memory; the files change on disk.
    set(slot_of(2).surface, 0, 0, 0x07E0);
    // The same name gives the same path within this process, so these calls overwrite the files
    // that the slots were loaded from.
    write_bmp("lost_mode0", Bmp{1, 1, 24, {0x0000FF}});
    write_bmp("lost_mode1", Bmp{1, 1, 24, {0x0000FF}});
    std::remove(deleted.c_str());

    headless_lose_display();
    screen_flip();
    // The flip reports the loss in last_result even though it has already repaired the surfaces by
    // the time it returns.
    EXPECT_EQ(display_state().last_result, DDERR_SURFACELOST);
    EXPECT_EQ(headless_restore_count(), 1);
    EXPECT_FALSE(back()->lost);
    ASSERT_NE(slot_of(1).surface, nullptr);
    EXPECT_EQ(get(slot_of(1).surface, 0, 0), 0x001Fu) << "mode 0 read again from its file";
    EXPECT_EQ(get(slot_of(2).surface, 0, 0), 0x07E0u) << "mode 1 keeps its pixels";
    EXPECT_EQ(slot_of(3).surface, nullptr) << "a deleted file leaves the slot empty";
    EXPECT_EQ(get(slot_of(4).surface, 0, 0), 5u);

    // The next frame is shown again.
    Shown shown;
    // Watching starts after the recovery, so the count covers the next flip alone.
    watch(&shown);
    sprite_show(1, 0, 0);
    screen_flip();
    EXPECT_EQ(display_state().last_result, SURFACE_OK);
    EXPECT_EQ(shown.presents, 1);
    EXPECT_EQ(shown.first_row[0], 0x001Fu);
}

TEST_F(ScreenTest, DrawingIntoALostBackBufferReloadsTheSprite) {
    open_display(64, 48, 16);
    ASSERT_EQ(sprite_load(1, 0, write_bmp("lost_target", Bmp{1, 1, 24, {0xFFFFFF}}).c_str()), 1);
    // The file changes on disk: only a reload shows its new pixel. The allocator may hand the
    // reloaded sprite the freed surface's address, so the address proves nothing.
    write_bmp("lost_target", Bmp{1, 1, 24, {0x0000FF}});
    // Marks the back buffer and the mode 0 sprite as lost together, with no flip in between, so
    // sprite_show itself has to notice the loss and reload the sprite.
    surface_lose_all();
    sprite_show(1, 0, 0);
    EXPECT_EQ(display_state().last_result, DDERR_SURFACELOST);
    ASSERT_NE(slot_of(1).surface, nullptr);
    EXPECT_FALSE(slot_of(1).surface->lost);
    EXPECT_EQ(get(slot_of(1).surface, 0, 0), 0x001Fu) << "read again from its changed file";
}

TEST_F(ScreenTest, FrameRateSetsThePeriod) {
    open_display(64, 48, 16);
    DisplayState& d = display_state();
    EXPECT_EQ(screen_set_frame_rate(60), 1);
    // With the headless clock's 1,000,000 ticks a second, 1,000,000 / 61 is 16393 with the
    // fraction dropped: the divisor is the rate plus one. So rate 0 gives the whole frequency, and
    // rate -1 would divide by zero; it is refused and leaves the former rate in place.
    EXPECT_EQ(d.ticks_per_frame, 16393);
    EXPECT_EQ(d.frame_rate, 60);
    EXPECT_EQ(d.last_counter, 0);
    screen_flip(); // a virtual clock stands still between frames; the wait must end anyway
    EXPECT_EQ(d.last_counter, static_cast<int32_t>(headless_clock_us()));
    EXPECT_EQ(screen_set_frame_rate(0), 1);
    EXPECT_EQ(d.frame_rate, 0);
    EXPECT_EQ(d.ticks_per_frame, HEADLESS_COUNTER_FREQUENCY);
    EXPECT_EQ(screen_set_frame_rate(-1), 0) << "a period of f / 0 is refused";
    EXPECT_EQ(d.frame_rate, 0);
    screen_set_refresh_rate(75);
    EXPECT_EQ(d.refresh_rate, 75);
    screen_set_refresh_rate(0);
}

TEST_F(ScreenTest, PacingWaitsMoreThanOnePeriodOnARealCounter) {
    if (!platform_select("sdl")) GTEST_SKIP() << "no peer with a real counter in this build";
    ASSERT_NE(sprites_init(2), 0);
    screen_close(); // no display: the flip only pumps and waits
    // The divisor is 199 + 1, so a period is 1/200 second, or 5 ms: long enough to measure and
    // short enough for a quick test.
    ASSERT_EQ(screen_set_frame_rate(199), 1);
    const int64_t period = display_state().ticks_per_frame;
    screen_flip(); // the first wait starts the rhythm
    const int64_t start = platform()->counter();
    // Each flip waits for more than one period since the wait before it, so two flips take more
    // than two periods, 10 ms here. The check gives away 1% of a period for the time between the
    // end of the first wait and the reading of `start`.
    screen_flip();
    screen_flip();
    // Measured from a little after the first wait ended: allow for that moment.
    EXPECT_GT(platform()->counter() - start, 2 * period - period / 100);
    EXPECT_EQ(screen_set_frame_rate(0), 1);
}

// --- the surface layer ---

TEST(ScreenSurface, RejectsBadSizesAndDepths) {
    EXPECT_EQ(surface_create(0, 4, 16, false), nullptr);
    EXPECT_EQ(surface_create(4, -1, 16, false), nullptr);
    EXPECT_EQ(surface_create(4, 4, 15, false), nullptr);
    // The rows would need (2^31 - 1) * 4 * (2^31 - 1) bytes, just under 2^64 and past the range of
    // a signed 64-bit number, so the size must be bounded without trusting such a product.
    EXPECT_EQ(surface_create(0x7FFFFFFF, 0x7FFFFFFF, 32, false), nullptr);
}

// The blit clips nothing: a block that sticks out by one column is refused whole, as with 5 + 4 =
// 9 columns on a target of 8. Code that draws partly visible sprites has to cut the rectangle
// first. Surfaces of different depths are refused too, because the blit does not convert pixels.
TEST(ScreenSurface, BlitRefusesRectanglesOutsideEitherSurface) {
    Surface* target = surface_create(8, 8, 16, false);
    Surface* source = surface_create(4, 4, 16, false);
    Surface* other = surface_create(4, 4, 32, false);
    EXPECT_EQ(surface_blt_fast(target, 0, 0, source, {0, 0, 4, 4}, false), SURFACE_OK);
    EXPECT_EQ(surface_blt_fast(target, 5, 0, source, {0, 0, 4, 4}, false), SURFACE_ERROR);
    EXPECT_EQ(surface_blt_fast(target, -1, 0, source, {0, 0, 4, 4}, false), SURFACE_ERROR);
    EXPECT_EQ(surface_blt_fast(target, 0, 0, source, {0, 0, 5, 4}, false), SURFACE_ERROR);
    EXPECT_EQ(surface_blt_fast(target, 0, 0, source, {3, 0, 2, 4}, false), SURFACE_ERROR);
    EXPECT_EQ(surface_blt_fast(target, 0, 0, other, {0, 0, 4, 4}, false), SURFACE_ERROR);
    EXPECT_EQ(surface_blt_fast(target, 0, 0, nullptr, {0, 0, 4, 4}, false), SURFACE_ERROR);
    surface_release(target);
    surface_release(source);
    surface_release(other);
}

TEST(ScreenSurface, LossSparesSystemMemoryUntilRestored) {
    Surface* display = surface_create(4, 4, 16, false);
    Surface* system = surface_create(4, 4, 16, true);
    surface_lose_all();
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(surface_lock(display, &pixels, &pitch), DDERR_SURFACELOST);
    EXPECT_EQ(surface_fill(display, 1), DDERR_SURFACELOST);
    // The target is in system memory and still usable; a lost source is enough to fail the blit.
    EXPECT_EQ(surface_blt_fast(system, 0, 0, display, {0, 0, 1, 1}, false), DDERR_SURFACELOST);
    EXPECT_EQ(surface_lock(system, &pixels, &pitch), SURFACE_OK);
    EXPECT_EQ(pitch, 8);
    surface_restore_all();
    EXPECT_EQ(surface_lock(display, &pixels, &pitch), SURFACE_OK);
    surface_release(display);
    surface_release(system);
}

TEST(ScreenSurface, CopyAndFillEveryDepth) {
    for (int32_t depth : {8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        Surface* a = surface_create(5, 3, depth, false);
        Surface* b = surface_create(5, 3, depth, false);
        // Cuts the value to the depth: 0xD4, 0xC3D4, 0xB2C3D4, then all 32 bits. Depth 32 has its
        // own branch because shifting a 32-bit 1 by 32 is undefined.
        const uint32_t value = 0xA1B2C3D4u & (depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1);
        EXPECT_EQ(surface_fill(a, value), SURFACE_OK);
        EXPECT_EQ(surface_copy(b, a), SURFACE_OK);
        // The last pixel of the last row. At 24 bits a row of five pixels is 15 bytes, so a
        // mistake in pitch or pixel size would show here before it shows at (0, 0).
        EXPECT_EQ(get(b, 4, 2), value);
        EXPECT_EQ(get(b, 0, 0), value);
        surface_release(a);
        surface_release(b);
    }
}

} // namespace
