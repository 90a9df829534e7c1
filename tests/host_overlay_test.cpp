// The host's overlay: the notices' words and lifetime, the banner drawn into a copy in every
// depth while the game's picture stays as it was.
#include "platform/host_overlay.h"

#include "platform/pixel_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;

struct SoundCase {
    bool muted_before, muted_after;
    int32_t volume_before, volume_after;
    const char* expected; // "" when no notice shows
};

TEST(HostOverlay, SoundChangesNameWhatChanged) {
    const SoundCase cases[] = {
        {false, true, 10, 10, "SOUND OFF"},
        {true, false, 10, 10, "SOUND ON"},
        {false, false, 10, 9, "VOLUME 9/10"},
        {true, false, 3, 4, "VOLUME 4/10"},
        {false, false, 0, 0, ""}, // - at the bottom already
    };
    for (const SoundCase& c : cases) {
        HostOverlay overlay{};
        PlatformSettings before = platform_default_settings(), after = before;
        before.muted = c.muted_before, after.muted = c.muted_after;
        before.volume = c.volume_before, after.volume = c.volume_after;
        EXPECT_EQ(host_overlay_sound_notice(&overlay, before, after), *c.expected != '\0');
        EXPECT_STREQ(overlay.notice, c.expected);
        EXPECT_EQ(host_overlay_visible(overlay), *c.expected != '\0');
    }
}

TEST(HostOverlay, NoticeLastsItsTimeOnTheHostsClock) {
    HostOverlay overlay{};
    host_overlay_tick(&overlay, 5000);
    host_overlay_notice(&overlay, "SOUND ON");
    host_overlay_tick(&overlay, 5000 + HOST_NOTICE_MS - 1);
    EXPECT_TRUE(host_overlay_visible(overlay));
    host_overlay_tick(&overlay, 5000 + HOST_NOTICE_MS);
    EXPECT_FALSE(host_overlay_visible(overlay));
    EXPECT_EQ(host_overlay_ms(3 * 1000003 + 500, 1000003), 3000);
}

// A picture of one colour in `depth` bits, rows padded as a surface's are.
struct Picture {
    int32_t depth, pitch;
    std::vector<uint8_t> bytes;
    PlatformImage image() const { return {bytes.data(), W, H, pitch, depth}; }
};

Picture filled(int32_t depth, uint32_t pixel) {
    Picture p{depth, W * depth / 8 + 12, {}};
    p.bytes.resize(static_cast<size_t>(p.pitch) * H);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            std::memcpy(&p.bytes[static_cast<size_t>(y) * p.pitch + x * depth / 8], &pixel,
                        static_cast<size_t>(depth / 8));
        }
    }
    return p;
}

uint32_t pixel_at(const PlatformImage& image, int32_t x, int32_t y) {
    uint32_t v = 0;
    std::memcpy(&v, image.pixels + static_cast<ptrdiff_t>(y) * image.pitch + x * image.depth / 8,
                static_cast<size_t>(image.depth / 8));
    return v;
}

// Paused, every depth: the copy shows the band (the picture darkened to a quarter, lettering in
// it), the rows above it are the picture's, and the game's own picture is untouched.
TEST(HostOverlay, PausedBannerIsDrawnIntoACopyInEveryDepth) {
    struct DepthCase {
        int32_t depth;
        uint32_t pixel, darkened;
    };
    const DepthCase cases[] = {
        {8, 200, 50},
        {16, rgb565_pack(0, 0, 255), rgb565_pack(0, 0, 63)},
        {24, 0x0000FF, 0x00003F},
        {32, 0x0000FF, 0x00003F},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.depth);
        const Picture game = filled(c.depth, c.pixel);
        const std::vector<uint8_t> before = game.bytes;
        HostOverlay overlay{};
        EXPECT_EQ(host_overlay_apply(&overlay, game.image()).pixels, game.bytes.data())
            << "nothing to show: the game's picture itself";
        host_overlay_set_paused(&overlay, true);
        const PlatformImage shown = host_overlay_apply(&overlay, game.image());
        ASSERT_NE(shown.pixels, game.bytes.data());
        EXPECT_EQ(game.bytes, before);
        EXPECT_EQ(pixel_at(shown, 0, 0), c.pixel);
        EXPECT_EQ(pixel_at(shown, 0, H / 2), c.darkened) << "the band's left end";
        int32_t lettering = 0;
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t v = pixel_at(shown, x, H / 2 - 10);
            lettering += v != c.pixel && v != c.darkened;
        }
        EXPECT_GT(lettering, 40) << "PAUSED crosses the band";
    }
}

// The last picture presented comes back with the overlay as it stands now: with the banner
// while paused, and as it was once the pause ends.
TEST(HostOverlay, LastPictureComesBackWithTheOverlay) {
    HostOverlay overlay{};
    EXPECT_EQ(host_overlay_apply_last(&overlay).pixels, nullptr);
    Picture game = filled(16, rgb565_pack(0, 255, 0));
    host_overlay_apply(&overlay, game.image());
    std::memset(game.bytes.data(), 0, game.bytes.size()); // the game draws on
    host_overlay_set_paused(&overlay, true);
    host_overlay_notice(&overlay, "VOLUME 3/10");
    const PlatformImage paused = host_overlay_apply_last(&overlay);
    ASSERT_NE(paused.pixels, nullptr);
    EXPECT_EQ(pixel_at(paused, 0, 0), rgb565_pack(0, 255, 0));
    EXPECT_NE(pixel_at(paused, W / 2, H / 12 + 2), rgb565_pack(0, 255, 0)) << "the notice's box";
    host_overlay_set_paused(&overlay, false);
    host_overlay_tick(&overlay, HOST_NOTICE_MS);
    const PlatformImage again = host_overlay_apply_last(&overlay);
    EXPECT_EQ(pixel_at(again, W / 2, H / 2), rgb565_pack(0, 255, 0));
    EXPECT_EQ(pixel_at(again, W / 2, H / 12 + 2), rgb565_pack(0, 255, 0));
}

// The table's box: drawn in the middle, wider for a longer line, the picture's corners untouched.
TEST(HostOverlay, LinesDrawInABoxInTheMiddle) {
    std::vector<uint16_t> pixels(static_cast<size_t>(W) * H, 0x7BEF);
    const PlatformImage picture{reinterpret_cast<uint8_t*>(pixels.data()), W, H, W * 2, 16};
    const char* short_lines[] = {"BEST GAMES", "1  10"};
    host_overlay_draw_lines(picture, short_lines, 2);
    auto changed_columns = [&]() {
        int32_t first = W, last = -1;
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                if (pixels[static_cast<size_t>(y) * W + x] == 0x7BEF) continue;
                first = std::min(first, x), last = std::max(last, x);
            }
        }
        return std::pair{first, last};
    };
    const auto [first, last] = changed_columns();
    ASSERT_LE(first, last) << "nothing drawn";
    EXPECT_NEAR(first + last, W - 1, 2) << "centred";
    EXPECT_EQ(pixels[0], 0x7BEF);
    EXPECT_EQ(pixels.back(), 0x7BEF);
    std::fill(pixels.begin(), pixels.end(), 0x7BEF);
    const char* long_lines[] = {"BEST GAMES", "1  10  2027-01-03 21:45"};
    host_overlay_draw_lines(picture, long_lines, 2);
    EXPECT_LT(changed_columns().first, first) << "a longer line makes a wider box";
}

} // namespace
