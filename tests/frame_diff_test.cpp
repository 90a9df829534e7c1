// The rows of the picture that changed since the last present: only those are converted and
// sent, so a row missed here is a stale row on the screen.
#include "platform/frame_diff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 4, H = 50, PITCH = 12; // 16-bit rows of 8 bytes, padded to 12

struct Picture {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(PITCH * H, 0);
    PlatformImage image() const { return {bytes.data(), W, H, PITCH, 16}; }
    void touch(int32_t x, int32_t y) { ++bytes[static_cast<size_t>(y) * PITCH + x * 2]; }
};

// The bands as "first+count" words, for messages that show both sides.
std::string changed(ShownPicture& shown, const PlatformImage& image,
                    const PlatformGamma* gamma = nullptr) {
    RowBand bands[MAX_ROW_BANDS];
    const int32_t count = frame_diff_rows(shown, image, gamma, bands);
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
        if (!out.empty()) out += ' ';
        out += std::to_string(bands[i].first) + "+" + std::to_string(bands[i].count);
    }
    return out;
}

TEST(WindowFrameDiff, ReportsTheBandsOfRowsThatChanged) {
    ShownPicture shown{};
    Picture p;
    EXPECT_EQ(changed(shown, p.image()), "0+50") << "nothing shown yet";
    EXPECT_EQ(changed(shown, p.image()), "");
    p.touch(3, 5);
    EXPECT_EQ(changed(shown, p.image()), "5+1");
    EXPECT_EQ(changed(shown, p.image()), "") << "the copy follows the picture";
    // Two changes far apart are two bands; close ones join.
    p.touch(0, 3);
    p.touch(1, 20);
    p.touch(1, 22);
    EXPECT_EQ(changed(shown, p.image()), "3+1 20+3");
    // The padding past a row's pixels is not part of the picture.
    p.bytes[static_cast<size_t>(2) * PITCH + 10] = 0x55;
    EXPECT_EQ(changed(shown, p.image()), "");
    // Ten runs, more than there are bands: the last band takes the rest.
    for (int32_t y = 0; y < H; y += 5) p.touch(0, y);
    EXPECT_EQ(changed(shown, p.image()), "0+1 5+1 10+1 15+1 20+1 25+1 30+1 35+11");
}

TEST(WindowFrameDiff, EveryRowWhenWhatWasShownCannotBeCompared) {
    ShownPicture shown{};
    Picture p;
    changed(shown, p.image());
    frame_diff_forget(shown);
    EXPECT_EQ(changed(shown, p.image()), "0+50") << "forgotten";

    PlatformGamma dim{};
    for (int32_t v = 0; v < 256; ++v) {
        dim.red[v] = dim.green[v] = dim.blue[v] = static_cast<uint16_t>(v * 128);
    }
    EXPECT_EQ(changed(shown, p.image(), &dim), "0+50") << "another gamma ramp";
    EXPECT_EQ(changed(shown, p.image(), &dim), "");
    EXPECT_EQ(changed(shown, p.image()), "0+50") << "back to the identity";

    PlatformImage shorter = p.image();
    shorter.height = H - 1;
    EXPECT_EQ(changed(shown, shorter), "0+49") << "another size";
    const PlatformImage deeper{p.bytes.data(), W / 2, H, PITCH, 32};
    EXPECT_EQ(changed(shown, deeper), "0+50") << "another depth";
}

} // namespace
