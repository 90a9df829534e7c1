// The SDL host's window and picture placement: whole multiples that fit the desktop's usable
// area (frame included) and the window, centred, never off-screen.
#include "platform/sdl/sdl_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

static std::ostream& operator<<(std::ostream& out, const SdlArea& a) {
    return out << a.w << "x" << a.h << "+" << a.x << "+" << a.y;
}

namespace {

struct WindowCase {
    const char* name;
    SdlArea usable;
    SdlFrame frame;
    int32_t scale;
    SdlArea want;
};

class SdlFitWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(SdlFitWindow, LargestWholeMultipleThatFitsCentred) {
    const WindowCase& c = GetParam();
    EXPECT_EQ(sdl_fit_window(c.usable, c.frame, 640, 480, c.scale), c.want);
}

constexpr SdlFrame NO_FRAME{0, 0, 0, 0};
constexpr SdlFrame OPENBOX{20, 1, 5, 1};

INSTANTIATE_TEST_SUITE_P(
    Desktops, SdlFitWindow,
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

struct PictureCase {
    const char* name;
    int32_t out_w, out_h;
    SdlArea want;
};

class SdlFitPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(SdlFitPicture, CrispWhenItCanBeShrunkWhenItMust) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(sdl_fit_picture(c.out_w, c.out_h, 640, 480), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SdlFitPicture,
    testing::Values(PictureCase{"Exact_1x", 640, 480, {0, 0, 640, 480}},
                    PictureCase{"Wide_window", 1920, 1080, {320, 60, 1280, 960}},
                    PictureCase{"Just_under_2x", 1279, 959, {319, 239, 640, 480}},
                    PictureCase{"Uhd", 3840, 2160, {640, 120, 2560, 1920}},
                    PictureCase{"Smaller_than_1x", 320, 480, {0, 120, 320, 240}},
                    PictureCase{"Short_window", 640, 120, {240, 0, 160, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
