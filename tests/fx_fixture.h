// Shared pieces of the effects, windowed and gamma tests: BMP fixtures written on the fly, a
// headless display of a chosen depth, and pixel access to its back buffer.
#pragma once

#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fx_fixture {

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP file of `bits` 8 or 24 per pixel; `pixels` are top-down rows: one byte per pixel at 8
// bits, 0xRRGGBB values at 24 bits.
inline std::vector<uint8_t> bmp_bytes(int32_t width, int32_t height, int32_t bits,
                                      const std::vector<uint32_t>& pixels) {
    const int32_t palette = bits == 8 ? 1024 : 0;
    const int32_t row = (width * bits / 8 + 3) / 4 * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<uint32_t>(54 + palette + row * height));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(54 + palette));
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0); // uncompressed
    for (int32_t i = 0; i < 5; ++i) put32(out, 0);
    for (int32_t i = 0; i < palette / 4; ++i) put32(out, static_cast<uint32_t>(i * 0x010101));
    for (int32_t y = height - 1; y >= 0; --y) { // bottom row first
        size_t start = out.size();
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            if (bits == 8) {
                out.push_back(static_cast<uint8_t>(p));
            } else {
                out.push_back(static_cast<uint8_t>(p));       // blue
                out.push_back(static_cast<uint8_t>(p >> 8));  // green
                out.push_back(static_cast<uint8_t>(p >> 16)); // red
            }
        }
        while (out.size() - start < static_cast<size_t>(row)) out.push_back(0);
    }
    return out;
}

inline std::string write_bmp(const std::string& name, int32_t width, int32_t height, int32_t bits,
                             const std::vector<uint32_t>& pixels) {
    // Per process: ctest runs the cases of this binary in parallel processes.
    const std::string path = testing::TempDir() + "fx_" + std::to_string(getpid()) + "_" + name +
                             ".bmp";
    const std::vector<uint8_t> bytes = bmp_bytes(width, height, bits, pixels);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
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
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (depth == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return rgb & 0xFFFFFF;
}

inline uint8_t* pixel_address(const Surface* s, int32_t x, int32_t y) {
    return s->pixels + static_cast<int64_t>(y) * s->pitch + x * (s->depth / 8);
}

inline uint32_t get(const Surface* s, int32_t x, int32_t y) {
    const uint8_t* p = pixel_address(s, x, y);
    uint32_t v = 0;
    for (int32_t i = 0; i < s->depth / 8; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

inline void set(Surface* s, int32_t x, int32_t y, uint32_t v) {
    uint8_t* p = pixel_address(s, x, y);
    for (int32_t i = 0; i < s->depth / 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void fill(Surface* s, uint32_t v) {
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) set(s, x, y, v);
}

inline Surface* back() {
    return display_state().back_buffer;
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
