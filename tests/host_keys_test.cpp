// The host's own keys, the arrow remapping, the output volume and the screenshot file.
#include "platform/host_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t DIK_W = 0x11, DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20;
constexpr int32_t DIK_P = 0x19, DIK_M = 0x32, DIK_SPACE = 57, DIK_ESCAPE = 1;
constexpr int32_t DIK_UP = 200, DIK_LEFT = 203, DIK_RIGHT = 205, DIK_DOWN = 208;

PlatformSettings wasd_settings() {
    PlatformSettings s = platform_default_settings();
    const uint8_t wasd[] = {DIK_W, DIK_A, DIK_D, DIK_S};
    std::memcpy(s.arrow_keys, wasd, sizeof wasd);
    return s;
}

struct ActionCase {
    const char* name;
    int32_t dik;
    bool extra_keys;
    bool remap_p; // P is remapped to an arrow
    HostKeyAction expected;
};

void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

class HostKeyActions : public testing::TestWithParam<ActionCase> {};

TEST_P(HostKeyActions, KeyGivesItsAction) {
    const ActionCase& c = GetParam();
    PlatformSettings s = platform_default_settings();
    s.extra_keys = c.extra_keys;
    if (c.remap_p) s.arrow_keys[0] = DIK_P;
    EXPECT_EQ(c.expected, host_key_action(s, c.dik));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostKeyActions,
    testing::Values(ActionCase{"M", DIK_M, true, false, HOST_KEY_MUTE},
                    ActionCase{"Minus", 0x0C, true, false, HOST_KEY_VOLUME_DOWN},
                    ActionCase{"Equals", 0x0D, true, false, HOST_KEY_VOLUME_UP},
                    ActionCase{"P", DIK_P, true, false, HOST_KEY_PAUSE},
                    ActionCase{"Pause", 0xC5, true, false, HOST_KEY_PAUSE},
                    ActionCase{"F12", 0x58, true, false, HOST_KEY_SCREENSHOT},
                    ActionCase{"TheGamesKeysAreLeftAlone", DIK_SPACE, true, false, HOST_KEY_NONE},
                    ActionCase{"EscapeToo", DIK_ESCAPE, true, false, HOST_KEY_NONE},
                    ActionCase{"ArrowsToo", DIK_UP, true, false, HOST_KEY_NONE},
                    ActionCase{"OffInTheSettings", DIK_M, false, false, HOST_KEY_NONE},
                    ActionCase{"ARemappedKeySteersInstead", DIK_P, true, true, HOST_KEY_NONE}),
    [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST(HostKeys, MuteTogglesAndVolumeStopsAtItsEnds) {
    PlatformSettings s = platform_default_settings();
    ASSERT_EQ(PLATFORM_VOLUME_MAX, s.volume);
    EXPECT_FALSE(host_key_apply_sound(&s, HOST_KEY_VOLUME_UP)) << "already at the top";
    EXPECT_TRUE(host_key_apply_sound(&s, HOST_KEY_MUTE));
    EXPECT_TRUE(s.muted);
    EXPECT_EQ(0, host_volume_gain(s));
    EXPECT_TRUE(host_key_apply_sound(&s, HOST_KEY_VOLUME_DOWN)) << "a volume key unmutes";
    EXPECT_FALSE(s.muted);
    EXPECT_EQ(PLATFORM_VOLUME_MAX - 1, s.volume);
    for (int32_t i = 0; i < 20; ++i) host_key_apply_sound(&s, HOST_KEY_VOLUME_DOWN);
    EXPECT_EQ(0, s.volume);
    EXPECT_FALSE(host_key_apply_sound(&s, HOST_KEY_VOLUME_DOWN));
    EXPECT_FALSE(host_key_apply_sound(&s, HOST_KEY_PAUSE)) << "not a sound key";
}

TEST(HostKeys, VolumeScalesTheOutput) {
    PlatformSettings s = platform_default_settings();
    int16_t full[] = {32767, -32768, 1000, -1};
    host_volume_apply(full, 4, host_volume_gain(s));
    EXPECT_EQ(32767, full[0]) << "full volume leaves the samples as mixed";
    EXPECT_EQ(-32768, full[1]);
    s.volume = 5;
    int16_t half[] = {32767, -32768, 1000, -1};
    host_volume_apply(half, 4, host_volume_gain(s));
    EXPECT_EQ(16383, half[0]);
    EXPECT_EQ(-16384, half[1]);
    EXPECT_EQ(500, half[2]);
    EXPECT_EQ(0, half[3]);
    s.muted = true;
    int16_t muted[] = {32767, -5};
    host_volume_apply(muted, 2, host_volume_gain(s));
    EXPECT_EQ(0, muted[0]);
    EXPECT_EQ(0, muted[1]);
}

TEST(HostKeys, RemappedKeysActAsTheArrowsAndStillReadAsThemselves) {
    const PlatformSettings s = wasd_settings();
    uint8_t state[PLATFORM_KEY_COUNT] = {};
    state[DIK_W] = PLATFORM_KEY_DOWN;
    state[DIK_D] = PLATFORM_KEY_DOWN;
    host_keys_remap_arrows(s, state);
    EXPECT_EQ(PLATFORM_KEY_DOWN, state[DIK_UP]);
    EXPECT_EQ(PLATFORM_KEY_DOWN, state[DIK_RIGHT]);
    EXPECT_EQ(0, state[DIK_LEFT]);
    EXPECT_EQ(0, state[DIK_DOWN]);
    EXPECT_EQ(PLATFORM_KEY_DOWN, state[DIK_W]);
    uint8_t arrows_only[PLATFORM_KEY_COUNT] = {};
    arrows_only[DIK_LEFT] = PLATFORM_KEY_DOWN;
    host_keys_remap_arrows(s, arrows_only);
    EXPECT_EQ(PLATFORM_KEY_DOWN, arrows_only[DIK_LEFT]) << "the arrows keep working";
    uint8_t left[PLATFORM_KEY_COUNT] = {};
    left[DIK_A] = PLATFORM_KEY_DOWN;
    host_keys_remap_arrows(s, left);
    EXPECT_EQ(PLATFORM_KEY_DOWN, left[DIK_LEFT]);
    EXPECT_EQ(0, left[DIK_UP]);
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The RGBA rows of a PNG made of stored deflate blocks (the only kind the writer makes).
std::vector<uint8_t> stored_png_rows(const std::vector<uint8_t>& png, uint32_t* w, uint32_t* h) {
    std::vector<uint8_t> zlib;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(png, at);
        const std::string type(png.begin() + static_cast<ptrdiff_t>(at) + 4,
                               png.begin() + static_cast<ptrdiff_t>(at) + 8);
        if (type == "IHDR") *w = be32(png, at + 8), *h = be32(png, at + 12);
        if (type == "IDAT")
            zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    std::vector<uint8_t> raw;
    for (size_t at = 2; at + 5 <= zlib.size();) {
        const bool last = zlib[at] & 1;
        const size_t len = zlib[at + 1] | zlib[at + 2] << 8;
        raw.insert(raw.end(), zlib.begin() + at + 5, zlib.begin() + at + 5 + len);
        at += 5 + len;
        if (last) break;
    }
    return raw;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

TEST(HostScreenshot, WritesTheShownPictureToTheNextFreeNumber) {
    // A 3 x 2 picture of 5-6-5 pixels: white, red, green / blue, black, a mid grey.
    const uint16_t pixels[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x8410};
    const PlatformImage picture{reinterpret_cast<const uint8_t*>(pixels), 3, 2, 6, 16};
    PlatformGamma dim;
    for (int32_t v = 0; v < 256; ++v) {
        dim.red[v] = dim.green[v] = dim.blue[v] = static_cast<uint16_t>(v / 2 * 256);
    }
    const std::string folder = testing::TempDir();
    std::remove((folder + "/vellanor-0001.png").c_str());
    std::remove((folder + "/vellanor-0002.png").c_str());
    const std::string first = host_screenshot_save(picture, nullptr, folder);
    const std::string second = host_screenshot_save(picture, &dim, folder);
    EXPECT_EQ(folder + "/vellanor-0001.png", first);
    ASSERT_EQ(folder + "/vellanor-0002.png", second);

    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> rows = stored_png_rows(read_bytes(first), &w, &h);
    EXPECT_EQ(3u, w);
    EXPECT_EQ(2u, h);
    const std::vector<uint8_t> expected = {0, 255, 255, 255, 255, 255, 0,   0,   255,
                                           0, 255, 0,   255, 0,   0,   0,   255, 255,
                                           0, 0,   0,   255, 132, 130, 132, 255};
    EXPECT_EQ(expected, rows);
    const std::vector<uint8_t> dimmed = stored_png_rows(read_bytes(second), &w, &h);
    ASSERT_EQ(expected.size(), dimmed.size());
    EXPECT_EQ(127, dimmed[1]) << "through the gamma ramp, as shown";
    std::remove(first.c_str());
    std::remove(second.c_str());
    EXPECT_EQ("", host_screenshot_save(picture, nullptr, folder + "/no such folder"));
}

} // namespace
