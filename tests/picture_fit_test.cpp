// The desktop hosts' window and picture placement: windows at whole multiples that fit the
// desktop's usable area (frame included), the picture filling its shape or at whole multiples.
#include "platform/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

static std::ostream& operator<<(std::ostream& out, const PictureArea& a) {
    return out << a.w << "x" << a.h << "+" << a.x << "+" << a.y;
}

namespace {

struct WindowCase {
    const char* name;
    PictureArea usable;
    WindowFrame frame;
    int32_t scale;
    PictureArea want;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFitWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(PictureFitWindow, LargestWholeMultipleThatFitsCentred) {
    const WindowCase& c = GetParam();
    EXPECT_EQ(picture_fit_window(c.usable, c.frame, 640, 480, c.scale), c.want);
}

constexpr WindowFrame NO_FRAME{0, 0, 0, 0};
constexpr WindowFrame OPENBOX{20, 1, 5, 1};

INSTANTIATE_TEST_SUITE_P(
    Desktops, PictureFitWindow,
    testing::Values(
        WindowCase{"Full_hd_bare", {0, 0, 1920, 1080}, NO_FRAME, 0, {320, 60, 1280, 960}},
        WindowCase{"Uhd", {0, 0, 3840, 2160}, NO_FRAME, 0, {640, 120, 2560, 1920}},
        // 2x is 1282 wide with its frame: one pixel too many.
        WindowCase{"Framed_1280x1024", {0, 0, 1280, 1024}, OPENBOX, 0, {320, 279, 640, 480}},
        WindowCase{"Framed_1920x1080", {0, 0, 1920, 1080}, OPENBOX, 0, {320, 67, 1280, 960}},
        // A panel at the top: the usable area starts lower, and 2x no longer fits 768 rows.
        WindowCase{"Laptop_with_panel", {0, 28, 1366, 740}, OPENBOX, 0, {363, 165, 640, 480}},
        WindowCase{"Scale_asked", {0, 0, 3840, 2160}, NO_FRAME, 2, {1280, 600, 1280, 960}},
        WindowCase{"Scale_too_large", {0, 0, 1920, 1080}, NO_FRAME, 5, {320, 60, 1280, 960}},
        WindowCase{"Second_monitor", {1920, 0, 1920, 1080}, NO_FRAME, 0, {2240, 60, 1280, 960}},
        // Not even 1x fits: the whole usable area, inside the frame.
        WindowCase{"Tiny_desktop", {0, 0, 600, 400}, OPENBOX, 0, {1, 20, 598, 375}}),
    [](const auto& info) { return std::string(info.param.name); });

// A size the player gave: kept where it fits, at least the picture, at most the usable area.
TEST(PictureFitWindowSize, KeptWithinTheDesktopCentred) {
    struct SizeCase {
        PictureArea usable;
        WindowFrame frame;
        int32_t size_w, size_h;
        PictureArea want;
    };
    const SizeCase cases[] = {
        {{0, 0, 1920, 1080}, NO_FRAME, 1000, 700, {460, 190, 1000, 700}},
        {{0, 28, 1366, 740}, OPENBOX, 1000, 730, {183, 48, 1000, 715}}, // the frame's room
        {{0, 0, 1920, 1080}, NO_FRAME, 500, 400, {640, 300, 640, 480}}, // below the picture
        {{0, 0, 1366, 768}, NO_FRAME, 3000, 2000, {0, 0, 1366, 768}},   // a larger desktop's
        {{0, 0, 600, 400}, NO_FRAME, 700, 300, {0, 0, 600, 400}},       // 1x does not fit
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(picture_fit_window_size(c.usable, c.frame, 640, 480, c.size_w, c.size_h), c.want)
            << c.size_w << "x" << c.size_h;
    }
}

// Two displays side by side: a window goes where its place is, else to the display it was
// last on while that one is there, else stays on its own.
TEST(PictureWindowDisplay, ThePlacesDisplayThenTheRememberedOne) {
    const PictureArea displays[] = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    struct DisplayCase {
        bool placed;
        int32_t x, y, remembered, current, want;
    };
    const DisplayCase cases[] = {
        {true, 2000, 100, 0, 0, 1},   // the place is on the second display
        {true, 100, 100, 1, 1, 0},    // the place wins over the display remembered
        {true, 9000, 9000, 1, 0, 1},  // a place on no display: the remembered one
        {true, 1920, -201, -1, 0, 0}, // just off the second: none, and none remembered
        {false, 2000, 100, 1, 0, 1},  // no place
        {false, 0, 0, 2, 1, 1},       // a display that is gone: where the window is
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(picture_window_display(displays, 2, c.placed, c.x, c.y, c.remembered, c.current),
                  c.want)
            << c.x << "," << c.y << " remembered " << c.remembered;
    }
}

// A scale that did not fit is said in one line, naming what the window is instead.
TEST(PictureScaleNote, SaysWhatAScaleTooLargeBecame) {
    const PictureArea full_hd{0, 0, 1920, 1080};
    char line[160];
    EXPECT_FALSE(picture_scale_note(640, 480, 2, full_hd, {320, 60, 1280, 960}, line, sizeof line));
    EXPECT_FALSE(picture_scale_note(640, 480, 0, full_hd, {320, 60, 1280, 960}, line, sizeof line));
    ASSERT_TRUE(picture_scale_note(640, 480, 3, full_hd, {320, 60, 1280, 960}, line, sizeof line));
    EXPECT_STREQ(line, "vellanor: scale 3 (1920 x 1440) does not fit the desktop's 1920 x 1080; "
                       "the window is 1280 x 960 (scale 2)");
    ASSERT_TRUE(
        picture_scale_note(640, 480, 1, {0, 0, 600, 400}, {0, 0, 600, 400}, line, sizeof line));
    EXPECT_STREQ(line, "vellanor: scale 1 (640 x 480) does not fit the desktop's 600 x 400; the "
                       "window is 600 x 400");
}

struct PictureCase {
    const char* name;
    int32_t out_w, out_h;
    bool whole_multiples;
    PictureArea want;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureFit : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureFit, CentredAtTheLargestSizeAsked) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(picture_fit(c.out_w, c.out_h, 640, 480, c.whole_multiples), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PictureFit,
    testing::Values(PictureCase{"Exact_1x", 640, 480, false, {0, 0, 640, 480}},
                    PictureCase{"Laptop_fill", 1366, 768, false, {171, 0, 1024, 768}},
                    PictureCase{"Laptop_whole", 1366, 768, true, {363, 144, 640, 480}},
                    PictureCase{"Full_hd_fill", 1920, 1080, false, {240, 0, 1440, 1080}},
                    PictureCase{"Full_hd_whole", 1920, 1080, true, {320, 60, 1280, 960}},
                    PictureCase{"Qhd_fill", 2560, 1440, false, {320, 0, 1920, 1440}},
                    PictureCase{"Uhd_fill", 3840, 2160, false, {480, 0, 2880, 2160}},
                    PictureCase{"Uhd_whole", 3840, 2160, true, {640, 120, 2560, 1920}},
                    PictureCase{"Tall_window_fill", 800, 1000, false, {0, 200, 800, 600}},
                    PictureCase{"Just_under_2x_whole", 1279, 959, true, {319, 239, 640, 480}},
                    PictureCase{"Smaller_than_1x_whole", 320, 480, true, {0, 120, 320, 240}},
                    PictureCase{"Short_window", 640, 120, false, {240, 0, 160, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
