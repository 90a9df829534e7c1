// The rows of the picture that changed since the last present: only those are converted and
// sent, so a row missed here is a stale row on the screen.
#include "platform/sdl/sdl_frame_diff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t W = 4, H = 10, PITCH = 12; // 16-bit rows of 8 bytes, padded to 12

struct Picture {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(PITCH * H, 0);
    PlatformImage image() const { return {bytes.data(), W, H, PITCH, 16}; }
    void touch(int32_t x, int32_t y) { ++bytes[static_cast<size_t>(y) * PITCH + x * 2]; }
};

testing::AssertionResult band_is(const SdlRowBand& band, int32_t first, int32_t count) {
    if (band.count == count && (count == 0 || band.first == first)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "rows " << band.first << " +" << band.count << ", want " << first << " +" << count;
}

TEST(SdlFrameDiff, ReportsTheBandOfRowsThatChanged) {
    SdlShownPicture shown{};
    Picture p;
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 0, H)); // nothing shown yet
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 0, 0));
    p.touch(3, 5);
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 5, 1));
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 0, 0)) << "the copy follows";
    p.touch(0, 3);
    p.touch(1, 9);
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 3, 7));
    // The padding past a row's pixels is not part of the picture.
    p.bytes[static_cast<size_t>(2) * PITCH + 10] = 0x55;
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 0, 0));
}

TEST(SdlFrameDiff, EveryRowWhenWhatWasShownCannotBeCompared) {
    SdlShownPicture shown{};
    Picture p;
    sdl_rows_changed(shown, p.image(), nullptr);
    sdl_rows_forget(shown);
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 0, H)) << "forgotten";

    PlatformGamma dim{};
    for (int32_t v = 0; v < 256; ++v) {
        dim.red[v] = dim.green[v] = dim.blue[v] = static_cast<uint16_t>(v * 128);
    }
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), &dim), 0, H)) << "another gamma ramp";
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), &dim), 0, 0));
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, p.image(), nullptr), 0, H))
        << "back to the identity";

    PlatformImage shorter = p.image();
    shorter.height = H - 1;
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, shorter, nullptr), 0, H - 1)) << "another size";
    PlatformImage deeper{p.bytes.data(), W / 2, H, PITCH, 32};
    EXPECT_TRUE(band_is(sdl_rows_changed(shown, deeper, nullptr), 0, H)) << "another depth";
}

} // namespace
