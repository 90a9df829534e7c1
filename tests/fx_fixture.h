// Shared pieces of the effects, windowed and gamma tests: BMP fixtures written on the fly, a
// headless display of a chosen depth, and pixel access to its back buffer.
#pragma once

#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fx_fixture {

// BMP fixtures and pixel access are the screen tests' own.
using screen_fixture::back;
using screen_fixture::fill;
using screen_fixture::get;
using screen_fixture::set;

// A BMP file of `bits` 8 or 24 per pixel; `pixels` are top-down rows: one byte per pixel at 8
// bits, 0xRRGGBB values at 24 bits.
inline std::string write_bmp(const std::string& name, int32_t width, int32_t height, int32_t bits,
                             const std::vector<uint32_t>& pixels) {
    return screen_fixture::write_bmp("fx_" + name, {width, height, bits, pixels, 0, 0});
}

// Loads a mask sprite (mode 2) of the given bytes into `slot`.
inline void load_mask(int32_t slot, int32_t width, int32_t height,
                      const std::vector<uint32_t>& bytes) {
    const std::string path = write_bmp("mask" + std::to_string(slot), width, height, 8, bytes);
    ASSERT_EQ(sprite_load(slot, SPRITE_MODE_MASK, path.c_str()), 1) << path;
}

// Loads a surface sprite (mode 0) of 0xRRGGBB colours into `slot`.
inline void load_sprite(int32_t slot, int32_t width, int32_t height,
                        const std::vector<uint32_t>& colours, int32_t bits = 24) {
    const std::string path =
        write_bmp("sprite" + std::to_string(slot), width, height, bits, colours);
    ASSERT_EQ(sprite_load(slot, SPRITE_MODE_DEFAULT, path.c_str()), 1) << path;
}

// A fresh headless host, the sprite table and a display of that size and depth.
inline void open_display(int32_t width, int32_t height, int32_t depth) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    screen_close();
    ASSERT_NE(sprites_init(20), 0);
    ASSERT_EQ(screen_open(width, height, depth, "fx"), 1);
}

// Frees the test's sprites and closes its display while the sprite table is still the one the
// test made (other suites destroy the private heap that tables live in).
inline void release_display() {
    sprites_free_all();
    screen_close();
}

template <typename Base = testing::Test> class FxTest : public Base {
  protected:
    void TearDown() override { release_display(); }
};

// The display's pixel value of a colour, as sprite loading packs it.
inline uint32_t pack(int32_t depth, uint32_t rgb) {
    return screen_fixture::packed(depth, rgb);
}

inline uint8_t* pixel_address(const Surface* s, int32_t x, int32_t y) {
    return s->pixels + static_cast<int64_t>(y) * s->pitch + x * (s->depth / 8);
}

// The whole back buffer's rows, for before-and-after comparisons.
inline std::vector<uint8_t> snapshot(const Surface* s) {
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < s->height; ++y) {
        const uint8_t* p = pixel_address(s, 0, y);
        rows.insert(rows.end(), p, p + s->width * (s->depth / 8));
    }
    return rows;
}

} // namespace fx_fixture
