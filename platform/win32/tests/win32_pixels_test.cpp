// The Windows peer's copy into DirectDraw surfaces (pitch, 5-5-5, desktop depth, gamma) and its
// self-pacing schedule.
#include "platform/win32/win32_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies tiny 5-6-5 pictures into byte vectors that stand for locked surfaces, then reads single
// pixels back with `at16` and `at32`. Source and target rows have different pitches, and filler
// bytes show a write past the end of a row. Each copy takes a gamma ramp: `identity_ramp` spreads
// 0 to 255 over the full 16 bits (255 * 257 = 65535) and should change nothing, while a half ramp
// must darken the result.
PlatformGamma identity_ramp() {
    PlatformGamma g;
    for (int i = 0; i < 256; ++i) {
        g.red[i] = g.green[i] = g.blue[i] = static_cast<uint16_t>(i * 257);
    }
    return g;
}

// A 3 x 2 picture of 5-6-5 pixels, rows padded to 8 bytes.
struct Picture {
    // Declared before `image`, which takes its data pointer while it is being initialised. A
    // copied Picture would still point into the first one's bytes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(16, 0xEE);
    PlatformImage image{bytes.data(), 3, 2, 8, 16};
    void set(int x, int y, uint16_t v) { std::memcpy(&bytes[y * 8 + x * 2], &v, 2); }
};

// `pitch` is in bytes, not pixels; memcpy reads the value whatever its alignment.
uint16_t at16(const std::vector<uint8_t>& b, int pitch, int x, int y) {
    uint16_t v;
    std::memcpy(&v, &b[y * pitch + x * 2], 2);
    return v;
}

uint32_t at32(const std::vector<uint8_t>& b, int pitch, int x, int y) {
    uint32_t v;
    std::memcpy(&v, &b[y * pitch + x * 4], 4);
    return v;
}

TEST(Win32Pixels, LayoutFollowsTheSurfaceMasks) {
    // At equal depths the masks decide: both 16-bit surfaces differ only in red and green.
    struct Case {
        int32_t picture, surface;
        uint32_t r, g, b;
        Win32PixelLayout want;
    } cases[] = {
        {16, 16, 0xF800, 0x07E0, 0x001F, WIN32_PIXELS_SAME},
        {16, 16, 0x7C00, 0x03E0, 0x001F, WIN32_PIXELS_555},
        {16, 32, 0xFF0000, 0xFF00, 0xFF, WIN32_PIXELS_8888},
        {32, 32, 0xFF0000, 0xFF00, 0xFF, WIN32_PIXELS_SAME},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win32_pixel_layout(c.picture, c.surface, c.r, c.g, c.b), c.want)
            << "picture " << c.picture << " surface " << c.surface << " red mask " << c.r;
    }
}

TEST(Win32Pixels, CopyHonoursBothPitchesAndConvertsTo555) {
    Picture p;
    p.set(0, 0, 0xF800); // red
    p.set(1, 0, 0x07E0); // green
    p.set(2, 0, 0x001F); // blue
    p.set(0, 1, 0xFFFF); // white
    p.set(1, 1, 0x0020); // lowest green bit: lost in 5 bits
    p.set(2, 1, 0x0000);
    // Three pixels take 6 bytes, the picture's rows 8 and these rows 10, so a copy that used one
    // pitch for both sides would misplace the second row.
    const int pitch = 10;
    std::vector<uint8_t> same(pitch * 2, 0xAB), five(pitch * 2, 0xAB);
    PlatformGamma g = identity_ramp();
    win32_copy_picture(p.image, same.data(), pitch, WIN32_PIXELS_SAME, &g);
    win32_copy_picture(p.image, five.data(), pitch, WIN32_PIXELS_555, &g);
    EXPECT_EQ(at16(same, pitch, 0, 0), 0xF800);
    EXPECT_EQ(at16(same, pitch, 0, 1), 0xFFFF);
    // Green drops from 6 bits to 5 and red moves down one place: 0x07E0 (63) becomes 0x03E0 (31),
    // and white 0xFFFF becomes 0x7FFF.
    const uint16_t want555[2][3] = {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, 0x0000}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at16(five, pitch, x, y), want555[y][x]) << x << "," << y;
        EXPECT_EQ(same[y * pitch + 6], 0xAB) << "wrote past the row on line " << y;
        EXPECT_EQ(five[y * pitch + 6], 0xAB) << "wrote past the row on line " << y;
    }
}

TEST(Win32Pixels, DesktopCopyExpandsTo8BitsAndGammaDarkens) {
    Picture p;
    p.set(0, 0, 0xFFFF);
    p.set(1, 0, 0xF800);
    p.set(2, 0, 0x0000);
    std::vector<uint8_t> out(12 * 2, 0);
    PlatformGamma g = identity_ramp();
    win32_copy_picture(p.image, out.data(), 12, WIN32_PIXELS_8888, &g);
    EXPECT_EQ(at32(out, 12, 0, 0), 0xFFFFFFu & 0xFFFFFF);
    // Full 5-bit red must widen to 255; a plain shift by 3 would stop at 248.
    EXPECT_EQ(at32(out, 12, 1, 0), 0xFF0000u);
    // The top entry is 255 * 128 = 0x7F80, whose high byte 0x7F is what white becomes in 8 bits.
    for (int i = 0; i < 256; ++i)
        g.red[i] = g.green[i] = g.blue[i] = static_cast<uint16_t>(i * 128);
    EXPECT_FALSE(win32_gamma_is_identity(&g));
    win32_copy_picture(p.image, out.data(), 12, WIN32_PIXELS_8888, &g);
    EXPECT_EQ(at32(out, 12, 0, 0), 0x7F7F7Fu) << "half ramp on white";
    std::vector<uint8_t> same(8 * 2, 0);
    win32_copy_picture(p.image, same.data(), 8, WIN32_PIXELS_SAME, &g);
    // The ramp applies even where the layout needs no conversion: 0x7F cut to 5, 6 and 5 bits is
    // 15, 31 and 15, or 0x7BEF.
    EXPECT_EQ(at16(same, 8, 0, 0), ((0x7F >> 3) << 11) | ((0x7F >> 2) << 5) | (0x7F >> 3));
}

} // namespace
