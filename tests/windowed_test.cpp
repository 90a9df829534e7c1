// The windowed display: the placement rectangle, opening into a caller's window, presenting,
// closing and failing without touching that window.
#include "fx_fixture.h"
#include "runtime/screen/windowed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace fx_fixture;

// Comparison and printing for the tests of this file only.
static bool operator==(const PlatformRect& a, const PlatformRect& b) {
    // Stands outside the unnamed namespace because EXPECT_EQ compares inside gtest's templates,
    // which find the operator through the argument's type.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// gtest calls this for a rectangle in a failed check, which then reads "(104, 123) to (424, 363)"
// instead of raw bytes.
static void PrintTo(const PlatformRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ") to (" << r.right << ", " << r.bottom << ")";
}

namespace {

// The rows below fill these fields by position, so a change of order here must be made in each row
// too.
struct PlacementCase {
    const char* name;
    PlatformRect window;
    int32_t x_offset, y_offset, width, height, stretch, right_margin, bottom_margin;
    PlatformRect want;
};

// Unscaled, the size is added to the offset corner: 100 + 4 + 320 = 424 and 100 + 23 + 240 = 363.
// Stretched, the right and bottom come from the window less its margins: 748 - 4 = 744 and 607 - 4
// = 603, whatever the picture size. The third row expects a rectangle larger than its window, so
// nothing is clipped, and the fourth passes 5 to show that stretch is a flag and not a factor.
TEST(WindowedDestination, WorkedPlacements) {
    const PlacementCase cases[] = {
        {"unscaled at the offsets",
         {100, 100, 748, 607},
         4,
         23,
         320,
         240,
         0,
         4,
         4,
         {104, 123, 424, 363}},
        {"stretched inside the margins",
         {100, 100, 748, 607},
         4,
         23,
         320,
         240,
         1,
         4,
         4,
         {104, 123, 744, 603}},
        {"unscaled ignores the margins",
         {0, 0, 50, 50},
         0,
         0,
         320,
         240,
         0,
         99,
         99,
         {0, 0, 320, 240}},
        {"stretched without a frame",
         {-20, 10, 620, 490},
         0,
         0,
         320,
         240,
         5,
         0,
         0,
         {-20, 10, 620, 490}},
    };
    // EXPECT lets the loop go on after a mismatch, and the name tells which row it was.
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(windowed_destination(c.window, c.x_offset, c.y_offset, c.width, c.height,
                                       c.stretch, c.right_margin, c.bottom_margin),
                  c.want)
            << c.name;
    }
}

// Filled by the present hook: one destination for each present, in order, but the image size and
// depth of the last one only.
struct Presented {
    std::vector<PlatformRect> destinations;
    int32_t width = 0, height = 0, depth = 0;
};

class Windowed : public testing::Test {
  protected:
    void SetUp() override {
        // Opened and closed again at once, so that a test starts with no display open and has to
        // open its own.
        open_display(64, 48, 16);
        screen_close();
        window = platform()->window_create("windowed", 640, 480);
        ASSERT_NE(window, nullptr);
        HeadlessHooks hooks{};
        // The lambda captures nothing and reaches the fixture through `user`. It copies the values
        // out during the call, so the checks don't depend on how long the image or rectangle
        // lives.
        hooks.present_windowed = [](const PlatformImage* image, const PlatformRect* destination,
                                    void* user) {
            auto* p = static_cast<Presented*>(user);
            p->destinations.push_back(*destination);
            p->width = image->width;
            p->height = image->height;
            p->depth = image->depth;
        };
        hooks.user = &presented;
        headless_set_hooks(hooks);
    }
    void TearDown() override {
        // The display goes before the window it may still be presenting into, and the hooks are
        // reset because they point at `presented`, which dies with the fixture.
        release_display();
        headless_set_hooks(HeadlessHooks{});
        platform()->window_destroy(window);
    }
    PlatformWindow* window = nullptr;
    Presented presented;
};

TEST_F(Windowed, OpensAtTheDesktopDepthAndPresentsAtTheOffsets) {
    headless_set_window_rect(window, {100, 100, 748, 607});
    ASSERT_EQ(screen_open_windowed(window, 4, 23, 320, 240, 0, 4, 4), 1);
    const DisplayState& d = display_state();
    EXPECT_EQ(d.windowed, 1);
    EXPECT_EQ(d.active, 1);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 240);
    // The open call takes no depth: the display has to adopt the window's, and the presented image
    // must have the same one.
    EXPECT_EQ(d.depth, platform()->window_depth(window));
    EXPECT_EQ(screen_window(), window);
    EXPECT_FALSE(headless_display_is_open()); // no display mode of its own
    ASSERT_NE(d.back_buffer, nullptr);
    EXPECT_EQ(d.drawing_target, d.back_buffer);

    screen_flip();
    ASSERT_EQ(presented.destinations.size(), 1u);
    // The window's corner plus the offsets, then the unscaled size: 104 + 320 = 424 across, 123 +
    // 240 = 363 down.
    EXPECT_EQ(presented.destinations[0], (PlatformRect{104, 123, 424, 363}));
    EXPECT_EQ(presented.width, 320);
    EXPECT_EQ(presented.height, 240);
    EXPECT_EQ(presented.depth, d.depth);
}

TEST_F(Windowed, StretchFollowsTheWindowAsItMoves) {
    headless_set_window_rect(window, {100, 100, 748, 607});
    ASSERT_EQ(screen_open_windowed(window, 4, 23, 320, 240, 1, 4, 4), 1);
    screen_flip();
    // The window moves and shrinks with no new open between the flips, so the second destination
    // is right only if the rectangle is read at each present: 408 - 4 = 404 and 267 - 4 = 263.
    headless_set_window_rect(window, {0, 0, 408, 267});
    screen_flip();
    ASSERT_EQ(presented.destinations.size(), 2u);
    EXPECT_EQ(presented.destinations[0], (PlatformRect{104, 123, 744, 603}));
    EXPECT_EQ(presented.destinations[1], (PlatformRect{4, 23, 404, 263}));
}

TEST_F(Windowed, PresentCopiesAndTheBackBufferKeepsWhatWasDrawn) {
    ASSERT_EQ(screen_open_windowed(window, 0, 0, 100, 80, 0, 0, 0), 1);
    fx_brighten_rect(10, 10, 5, 5, 255, 255, 255);
    // Read back before the flips instead of written as a constant, so the comparison holds at any
    // desktop depth. The rectangle covers 10 to 14 in both directions: x = 12 lies inside it, x =
    // 9 just outside.
    const uint32_t white = get(back(), 12, 12);
    screen_flip();
    screen_flip();
    EXPECT_EQ(get(back(), 12, 12), white);
    EXPECT_EQ(get(back(), 9, 12), 0u);
}

TEST_F(Windowed, EffectsAndDrawingWorkOnTheWindowedBackBuffer) {
    ASSERT_EQ(screen_open_windowed(window, 0, 0, 100, 80, 0, 0, 0), 1);
    fx_brighten_rect(10, 10, 5, 5, 255, 255, 255);
    // The depth follows the window, so the expected white does too: all 16 bits set, or 24 bits at
    // the other depths.
    const uint32_t white = display_state().depth == 16 ? 0xFFFF : 0xFFFFFF;
    EXPECT_EQ(get(back(), 12, 12), white);
    EXPECT_EQ(get(back(), 9, 12), 0u);
}

TEST_F(Windowed, CloseLeavesTheCallersWindow) {
    PlatformRect before{};
    // Taken before the open, so the comparison at the end shows that neither opening nor closing
    // moved or resized the window.
    ASSERT_TRUE(platform()->window_rect(window, &before));
    ASSERT_EQ(screen_open_windowed(window, 4, 23, 320, 240, 0, 4, 4), 1);
    screen_close();
    EXPECT_EQ(screen_window(), nullptr);
    EXPECT_EQ(display_state().windowed, 0);
    EXPECT_EQ(display_state().back_buffer, nullptr);
    PlatformRect after{};
    ASSERT_TRUE(platform()->window_rect(window, &after)); // still the caller's, still there
    EXPECT_EQ(after, before);
}

TEST_F(Windowed, NoWindowFailsAndClosesTheDisplayOpenBefore) {
    // A display must really be open first, or the checks below would hold without anything having
    // been closed. The failed call does not bring it back.
    ASSERT_EQ(screen_open(64, 48, 16, "full"), 1);
    EXPECT_EQ(screen_open_windowed(nullptr, 4, 23, 320, 240, 0, 4, 4), 0);
    const DisplayState& d = display_state();
    EXPECT_EQ(d.window, nullptr);
    EXPECT_EQ(d.primary, nullptr);
    EXPECT_EQ(d.back_buffer, nullptr);
    EXPECT_EQ(d.windowed, 0);
    EXPECT_FALSE(headless_display_is_open());
}

TEST_F(Windowed, AFailedOpenReleasesWhatItMadeAndLeavesTheWindow) {
    // A back buffer of no size cannot be made: the open fails after the primary surface.
    EXPECT_EQ(screen_open_windowed(window, 4, 23, 0, 240, 0, 4, 4), 0);
    const DisplayState& d = display_state();
    // The state has to forget the window without destroying it: the pointer is null here, while
    // the window_rect call below still succeeds.
    EXPECT_EQ(d.window, nullptr);
    EXPECT_EQ(d.primary, nullptr);
    EXPECT_EQ(d.back_buffer, nullptr);
    EXPECT_FALSE(d.clipper);
    EXPECT_EQ(d.windowed, 0);
    PlatformRect rect{};
    EXPECT_TRUE(platform()->window_rect(window, &rect));
    // And the same window opens afterwards.
    EXPECT_EQ(screen_open_windowed(window, 4, 23, 320, 240, 0, 4, 4), 1);
}

TEST_F(Windowed, OpeningOverAFullScreenDisplayClosesItFirst) {
    ASSERT_EQ(screen_open(64, 48, 16, "full"), 1);
    // Without this check the EXPECT_FALSE after the windowed open could pass on a display that had
    // never opened.
    ASSERT_TRUE(headless_display_is_open());
    ASSERT_EQ(screen_open_windowed(window, 4, 23, 320, 240, 0, 4, 4), 1);
    EXPECT_FALSE(headless_display_is_open());
    EXPECT_EQ(screen_window(), window);
}

} // namespace
