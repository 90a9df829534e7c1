// The picture's conversion to the screen: every depth through the gamma ramp, whole multiples
// exact, other sizes sharp (solid blocks of even size, only their edges blended), and a band of
// rows converted alone exactly as in the whole picture.
#include "platform/picture_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 640, H = 480;

std::vector<uint32_t> convert(const PlatformImage& image, int32_t width, int32_t height,
                              const PlatformGamma* gamma = nullptr) {
    // The fill makes an output pixel the conversion skipped stand out: converted pixels are
    // expected with a zero top byte, so 0xDEADBEEF matches none of them. The pitch passed next is
    // in bytes, four a pixel.
    std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0xDEADBEEF);
    picture_scale_image(image, gamma, out.data(), width * 4, width, height);
    return out;
}

TEST(PictureScale, EveryDepthToXrgb) {
    // Full fields must widen to 0xFF, not 0xF8 or 0xFC. The last value, 0x0821, has 1 in each
    // field: five-bit red and blue give 8, six-bit green gives 4, hence 0x080408.
    const uint16_t p16[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x0821};
    EXPECT_EQ(convert({reinterpret_cast<const uint8_t*>(p16), 6, 1, 12, 16}, 6, 1),
              (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0x080408}));
    // Bytes lie blue, green, red: 03 02 01 becomes 0x010203.
    const uint8_t p24[] = {0x03, 0x02, 0x01, 0xFF, 0x00, 0x80};
    EXPECT_EQ(convert({p24, 2, 1, 6, 24}, 2, 1), (std::vector<uint32_t>{0x010203, 0x8000FF}));
    // The top byte of a 32-bit pixel is dropped, so 0xFF000001 comes out as 0x000001.
    const uint32_t p32[] = {0x00123456, 0xFF000001};
    EXPECT_EQ(convert({reinterpret_cast<const uint8_t*>(p32), 2, 1, 8, 32}, 2, 1),
              (std::vector<uint32_t>{0x123456, 0x000001}));
    // An 8-bit value is spread over the three channels as a grey.
    const uint8_t p8[] = {0x00, 0x7F};
    EXPECT_EQ(convert({p8, 2, 1, 2, 8}, 2, 1), (std::vector<uint32_t>{0, 0x7F7F7F}));
}

TEST(PictureScale, WholeMultiplesRepeatPixelsAndHonourThePitch) {
    // 2 x 2 with a pitch of 3 pixels (the third never shown).
    const uint16_t p[] = {0xF800, 0x07E0, 0xFFFF, 0x001F, 0x0000, 0xFFFF};
    // The pitch is 6 bytes, so row 1 starts at the fourth value, 0x001F. The padding pixels are
    // white, a colour absent from the expected output, so stepping by width instead of pitch would
    // show.
    const PlatformImage image{reinterpret_cast<const uint8_t*>(p), 2, 2, 6, 16};
    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0;
    EXPECT_EQ(convert(image, 4, 4),
              (std::vector<uint32_t>{R, R, G, G, R, R, G, G, B, B, K, K, B, B, K, K}));
    // The multiples may differ by axis: here three across and one down.
    EXPECT_EQ(convert(image, 6, 2), (std::vector<uint32_t>{R, R, R, G, G, G, B, B, B, K, K, K}));
    const uint8_t p24[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(convert({p24, 2, 1, 6, 24}, 6, 1),
              (std::vector<uint32_t>{0x030201, 0x030201, 0x030201, 0x060504, 0x060504, 0x060504}));
}

TEST(PictureScale, GoesThroughTheGammaRamp) {
    PlatformGamma half;
    // Ramp entries are 16 bits wide and their high byte is what reaches the screen. Input 255
    // gives red 255 * 128 = 0x7F80, so 0x7F, and green 255 * 256 = 0xFF00, so 0xFF; blue is flat
    // 0.
    for (int32_t v = 0; v < 256; ++v) {
        half.red[v] = static_cast<uint16_t>(v * 128);
        half.green[v] = static_cast<uint16_t>(v * 256);
        half.blue[v] = 0;
    }
    const uint16_t p16[] = {0xFFFF};
    EXPECT_EQ(convert({reinterpret_cast<const uint8_t*>(p16), 1, 1, 2, 16}, 1, 1, &half),
              (std::vector<uint32_t>{0x7FFF00}));
    const uint32_t p32[] = {0x00FFFFFF};
    EXPECT_EQ(convert({reinterpret_cast<const uint8_t*>(p32), 1, 1, 4, 32}, 1, 1, &half),
              (std::vector<uint32_t>{0x7FFF00}));
    // Back to the identity: the tables follow the ramp.
    EXPECT_EQ(convert({reinterpret_cast<const uint8_t*>(p16), 1, 1, 2, 16}, 1, 1),
              (std::vector<uint32_t>{0xFFFFFF}));
}

// Columns alternate red full and none, rows green full and none: a blend shows as a red or a
// green between 0 and 255.
std::vector<uint16_t> stripes() {
    std::vector<uint16_t> p(static_cast<size_t>(W) * H);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            // Red depends on the column alone and green on the row alone, so blending on one axis
            // can be judged without the other. Pixel (1, 0) is 0xF800 and (1, 1) is 0xFFE0; blue
            // stays 0.
            const uint32_t red = x % 2 ? 0x1F : 0, green = y % 2 ? 0x3F : 0;
            p[static_cast<size_t>(y) * W + x] = static_cast<uint16_t>(red << 11 | green << 5);
        }
    }
    return p;
}

// Which source pixel an output pixel shows most of.
int32_t dominant(const PictureAxis& axis, int32_t i) {
    const auto at = static_cast<size_t>(i);
    // share is the weight of the pixel after source, and from 128 up that next pixel counts as
    // dominant: source 4 with share 128 gives 5, with share 127 gives 4.
    return axis.source[at] + (axis.share[at] >= 128 ? 1 : 0);
}

struct ScreenCase {
    const char* name;
    int32_t out_w, out_h; // the box the picture fills on that screen
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureScaleScreens : public testing::TestWithParam<ScreenCase> {};

// Checks the prepared maps first, each axis on its own, then draws the stripes through the same
// maps and compares the pixels with what the maps promise.
TEST_P(PictureScaleScreens, EverySourcePixelIsABlockOfEvenSizeWithOnlyItsEdgesBlended) {
    const ScreenCase& c = GetParam();
    PictureScale scale{};
    picture_scale_prepare(&scale, W, H, c.out_w, c.out_h);
    for (const auto& [axis, n, m] :
         {std::tuple{&scale.columns, W, c.out_w}, std::tuple{&scale.rows, H, c.out_h}}) {
        std::vector<int32_t> block(static_cast<size_t>(n), 0);
        int32_t blended = 0;
        for (int32_t i = 0; i < m; ++i) {
            // Tallies how many output pixels each source pixel dominates. At 640 -> 1024, a ratio
            // of 1.6, the blocks must be 1 or 2 wide.
            ++block[static_cast<size_t>(dominant(*axis, i))];
            if (axis->share[static_cast<size_t>(i)] != 0) ++blended;
            if (i > 0) {
                ASSERT_GE(dominant(*axis, i), dominant(*axis, i - 1)) << "in order";
            }
        }
        // Scaled up, every source pixel keeps a block; scaled down (a desktop smaller than the
        // picture) some must give way, but the picture is still whole and only blends.
        if (m >= n) {
            const auto [least, most] = std::minmax_element(block.begin(), block.end());
            EXPECT_GE(*least, 1) << "no source pixel lost, " << n << " -> " << m;
            EXPECT_LE(*most - *least, 1) << "blocks within one pixel, " << n << " -> " << m;
            // n source pixels have n - 1 edges between them, so 640 columns allow at most 639
            // blended outputs.
            EXPECT_LE(blended, n - 1) << "at most one blended pixel per edge, " << n << " -> " << m;
        }
        // The last output is either source n - 1 unblended, or n - 2 blended into n - 1. With 640
        // columns that is 639 with share 0, or 638 with a share, so the neighbour a blend reads
        // stays inside the picture.
        EXPECT_EQ(axis->source.back(), n - 1 - (axis->share.back() ? 1 : 0)) << "reaches the end";
        // Holds both ways: 640 -> 1280 may have no blend, while 640 -> 1440 leaves a remainder of
        // 160 and must have some. Scaling down to 600 must blend too.
        EXPECT_EQ(m % n == 0, blended == 0) << n << " -> " << m;
    }

    const std::vector<uint16_t> source = stripes();
    const PlatformImage image{reinterpret_cast<const uint8_t*>(source.data()), W, H, W * 2, 16};
    std::vector<uint32_t> out(static_cast<size_t>(c.out_w) * c.out_h);
    picture_scale_rows(&scale, image, nullptr, out.data(), c.out_w * 4, 0, c.out_h);
    int32_t faults = 0;
    // Stops at five faults, so a broken conversion doesn't flood the log with a message per pixel.
    for (int32_t y = 0; y < c.out_h && faults < 5; ++y) {
        const auto row = static_cast<size_t>(y);
        for (int32_t x = 0; x < c.out_w && faults < 5; ++x) {
            const uint32_t v = out[row * c.out_w + x];
            const int32_t red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF;
            const bool pure_x = scale.columns.share[static_cast<size_t>(x)] == 0;
            const bool pure_y = scale.rows.share[row] == 0;
            const int32_t sx = scale.columns.source[static_cast<size_t>(x)];
            const int32_t sy = scale.rows.source[row];
            // A pure pixel is its source's colour; a blend lies between the two neighbours'.
            const int32_t want_red = sx % 2 ? 255 : 0, want_green = sy % 2 ? 255 : 0;
            // Neighbouring stripes are 0 and 255, so a real blend lies strictly between them;
            // reaching either end would mean one neighbour was ignored.
            const bool ok = (pure_x ? red == want_red : red > 0 && red < 255) &&
                            (pure_y ? green == want_green : green > 0 && green < 255) &&
                            (v & 0xFF) == 0;
            if (!ok) {
                ++faults;
                ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << std::hex << v;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureScaleScreens,
                         testing::Values(ScreenCase{"Laptop_1366x768", 1024, 768},
                                         ScreenCase{"Full_hd_1920x1080", 1440, 1080},
                                         ScreenCase{"Qhd_2560x1440", 1920, 1440},
                                         ScreenCase{"Uhd_3840x2160", 2880, 2160},
                                         ScreenCase{"Whole_2x", 1280, 960},
                                         ScreenCase{"Smaller_desktop_600x450", 600, 450}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureScale, ABandOfRowsConvertsAsInTheWholePictureAndNothingElse) {
    const std::vector<uint16_t> source = stripes();
    const PlatformImage image{reinterpret_cast<const uint8_t*>(source.data()), W, H, W * 2, 16};
    // Ratios 2.25, 2 and 4.5: two sizes with blended edges and one whole multiple.
    for (const auto& [out_w, out_h] :
         {std::pair{1440, 1080}, std::pair{1280, 960}, std::pair{2880, 2160}}) {
        PictureScale scale{};
        picture_scale_prepare(&scale, W, H, out_w, out_h);
        std::vector<uint32_t> whole(static_cast<size_t>(out_w) * out_h);
        picture_scale_rows(&scale, image, nullptr, whole.data(), out_w * 4, 0, out_h);
        // Source rows 100..109 changed: the output rows they reach, and only those, are drawn.
        int32_t first = 0, count = 0;
        picture_scale_rows_of(scale, 100, 10, &first, &count);
        ASSERT_GT(count, 0);
        // The band may open with a row blended from 99 into 100, and may close with one blended
        // from 108 into 109, so the bounds are 100 and 108 rather than 100 and 109.
        EXPECT_LE(scale.rows.source[static_cast<size_t>(first)], 100);
        EXPECT_GE(scale.rows.source[static_cast<size_t>(first + count - 1)], 108);
        if (first > 0) {
            const auto above = static_cast<size_t>(first - 1);
            // The row just above the band must not draw on source row 100 even through its blend,
            // or it would be left stale. A source of 99 passes only with share 0.
            EXPECT_LT(scale.rows.source[above] + (scale.rows.share[above] ? 1 : 0), 100);
        }
        // The runs across give what the pixel-by-pixel map gives.
        std::vector<uint32_t> mapped(whole.size());
        // A copy, so that turning runs off leaves scale as it was for the band drawn below.
        PictureScale by_pixel = scale;
        by_pixel.columns.runs = false;
        picture_scale_rows(&by_pixel, image, nullptr, mapped.data(), out_w * 4, 0, out_h);
        EXPECT_EQ(whole, mapped) << out_w << " x " << out_h;
        std::vector<uint32_t> band(whole.size(), 0xDEADBEEF);
        // The buffer passed is the whole picture's, and row first lands at its own place in it,
        // not at the top; hence the same offset serves both whole and band.
        picture_scale_rows(&scale, image, nullptr, band.data(), out_w * 4, first, count);
        for (int32_t y = 0; y < out_h; ++y) {
            const bool drawn = y >= first && y < first + count;
            const auto at = static_cast<size_t>(y) * out_w;
            // Compares the two end pixels of each row, enough to tell whether the row was drawn;
            // pixels between them are not looked at here.
            EXPECT_EQ(drawn ? whole[at] : 0xDEADBEEF, band[at]) << out_w << ": row " << y;
            EXPECT_EQ(drawn ? whole[at + out_w - 1] : 0xDEADBEEF, band[at + out_w - 1]);
        }
    }
}

} // namespace
