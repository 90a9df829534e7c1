// The PNG writer: the instructions screen, as a screenshot saves it, is small and decodes to the
// pixels shown; pictures that do not compress, and their transparency, come back as written.
#include "platform/png_writer.h"

#include "game/game_state.h"
#include "game/main_loop.h"
#include "platform/headless/headless.h"
#include "platform/pixel_format.h"
#include "runtime/core/heap.h"
#include "runtime/core/process.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/screen/screen.h"
#include "tests/support/png_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint8_t DIK_SPACE = 57;

// The last presented picture, as a screenshot takes it: 0xAARRGGBB, opaque.
struct Shown {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};

void keep_picture(int32_t, const PlatformImage* image, const PlatformGamma*, void* user) {
    auto* shown = static_cast<Shown*>(user);
    if (!image || image->depth != 16) return;
    shown->width = image->width;
    shown->height = image->height;
    shown->argb.clear();
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = image->pixels + static_cast<ptrdiff_t>(y) * image->pitch;
        for (int32_t x = 0; x < image->width; ++x) {
            uint16_t p;
            std::memcpy(&p, row + x * 2, 2);
            const Rgb888 c = rgb565_expand(p);
            shown->argb.push_back(0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
        }
    }
}

// The game's instructions screen drawn once from the built data folder on the headless host,
// with space held so that the screen ends after its first frame.
Shown instructions_screen() {
    Shown shown;
    platform_select("headless");
    headless_reset();
    headless_set_data_folder(VELLANOR_BUILD_DIR "/data");
    HeadlessHooks hooks{};
    hooks.present = keep_picture;
    hooks.user = &shown;
    headless_set_hooks(hooks);
    heap_destroy();
    runtime_prologue();
    if (sprites_init(SPRITE_MAX_SLOT) && keyboard_init() &&
        screen_open(640, 480, 16, "instructions") == 1) {
        load_assets();
        headless_hold_keys({DIK_SPACE});
        show_instructions();
    }
    sprites_free_all();
    screen_close();
    keyboard_release();
    heap_destroy();
    headless_reset();
    return shown;
}

TEST(PngWriter, TheInstructionsScreenIsSmallAndDecodesToThePixelsShown) {
    const Shown shown = instructions_screen();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    const uint32_t background = shown.argb[0];
    size_t other = 0;
    for (uint32_t p : shown.argb) other += p != background;
    ASSERT_GT(other, shown.argb.size() / 2) << "the screen was drawn from the data folder";

    const std::vector<uint8_t> png = png_encode_rgba(shown.width, shown.height, shown.argb);
    EXPECT_LT(png.size(), size_t{64} * 1024) << "deflated: 1.2 MB stored";
    PngPicture read;
    ASSERT_TRUE(png_read_rgba(png, &read));
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    EXPECT_TRUE(read.pixels == shown.argb) << "the decoded pixels differ from those shown";
}

TEST(PngWriter, PicturesThatDoNotCompressComeBackWithTheirTransparency) {
    std::mt19937 random(7);
    const struct { int32_t width, height; } sizes[] = {{1, 1}, {640, 480}, {3, 1000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::vector<uint32_t> argb(static_cast<size_t>(size.width) * size.height);
        for (uint32_t& p : argb) p = static_cast<uint32_t>(random());
        const std::vector<uint8_t> png = png_encode_rgba(size.width, size.height, argb);
        PngPicture read;
        ASSERT_TRUE(png_read_rgba(png, &read));
        EXPECT_EQ(read.width, size.width);
        EXPECT_EQ(read.height, size.height);
        EXPECT_TRUE(read.pixels == argb);
    }
}

} // namespace
