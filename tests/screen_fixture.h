// Shared pieces of the screen tests: BMP files of any depth written byte for byte, a headless
// display of a chosen size and depth, and pixel access to surfaces.
#pragma once

#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace screen_fixture {

// A BMP to write. `pixels` are top-down rows of `width` values: a byte at 8 bits, the raw
// 16-bit value at 16, 0xRRGGBB at 24, the raw 32-bit value at 32. Rows are padded to 4 bytes
// with `pad`, so a loader that takes padding for pixels shows it.
struct Bmp {
    int32_t width = 1, height = 1, bits = 24;
    std::vector<uint32_t> pixels;
    uint32_t compression = 0;
    uint8_t pad = 0xEE;
};

inline void put_le(std::vector<uint8_t>& out, uint32_t value, int32_t bytes) {
    for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void patch_u32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr size_t BMP_PIXEL_OFFSET_FIELD = 10, BMP_WIDTH_FIELD = 18, BMP_HEIGHT_FIELD = 22;

inline std::vector<uint8_t> bmp_bytes(const Bmp& bmp) {
    const uint32_t palette = bmp.bits == 8 ? 1024 : 0;
    const uint32_t offset = 54 + palette;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put_le(out, 0, 4); // file size: not read
    put_le(out, 0, 4);
    put_le(out, offset, 4);
    put_le(out, 40, 4);
    put_le(out, static_cast<uint32_t>(bmp.width), 4);
    put_le(out, static_cast<uint32_t>(bmp.height), 4);
    put_le(out, 1, 2);
    put_le(out, static_cast<uint32_t>(bmp.bits), 2);
    put_le(out, bmp.compression, 4);
    for (int32_t i = 0; i < 5; ++i) put_le(out, 0, 4);
    for (uint32_t i = 0; i < palette / 4; ++i) put_le(out, i * 0x010101, 4);
    const int32_t bytes_per_pixel = bmp.bits / 8;
    for (int32_t y = bmp.height - 1; y >= 0; --y) { // bottom row first
        const size_t start = out.size();
        for (int32_t x = 0; x < bmp.width; ++x) {
            const size_t i = static_cast<size_t>(y) * bmp.width + x;
            put_le(out, i < bmp.pixels.size() ? bmp.pixels[i] : 0, bytes_per_pixel);
        }
        while ((out.size() - start) % 4 != 0) out.push_back(bmp.pad);
    }
    return out;
}

// A name of this process's own: ctest runs test cases side by side in separate processes.
inline std::string temp_path(const std::string& name) {
    return testing::TempDir() + "screen_" + std::to_string(::getpid()) + "_" + name;
}

inline std::string write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

inline std::string write_bmp(const std::string& name, const Bmp& bmp) {
    return write_file(temp_path(name + ".bmp"), bmp_bytes(bmp));
}

// A 24-bit picture whose every pixel differs from its neighbours and none is black.
inline Bmp pattern_bmp(int32_t width, int32_t height) {
    Bmp bmp{width, height, 24, {}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bmp.pixels.push_back(
                static_cast<uint32_t>(((x * 8) & 0xFF) << 16 | ((y * 4) & 0xFF) << 8 | 0x80));
        }
    }
    return bmp;
}

// 0xRRGGBB as the loader stores it on a display of `depth` bits.
inline uint32_t packed(int32_t depth, uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    if (depth == 16) return ((r >> 3) << 11) + ((g >> 2) << 5) + (b >> 3);
    return rgb & 0xFFFFFF;
}

inline uint32_t get(const Surface* s, int32_t x, int32_t y) {
    const uint8_t* p = s->pixels + static_cast<size_t>(y) * s->pitch + x * (s->depth / 8);
    uint32_t v = 0;
    for (int32_t i = 0; i < s->depth / 8; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

inline void set(Surface* s, int32_t x, int32_t y, uint32_t v) {
    uint8_t* p = s->pixels + static_cast<size_t>(y) * s->pitch + x * (s->depth / 8);
    for (int32_t i = 0; i < s->depth / 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void fill(Surface* s, uint32_t v) {
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) set(s, x, y, v);
}

inline Surface* back() {
    return display_state().back_buffer;
}

inline const SpriteSlot& slot_of(int32_t slot) {
    return *sprite_slot(slot);
}

// A fresh headless host, a fresh sprite table and a display of that size and depth.
inline void open_display(int32_t width, int32_t height, int32_t depth, int32_t max_slot = 20) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    screen_close();
    ASSERT_NE(sprites_init(max_slot), 0); // each test's sprites were freed by its TearDown
    ASSERT_EQ(screen_open(width, height, depth, "screen test"), 1);
}

// Every test leaves the display closed and the sprites freed.
class ScreenTest : public testing::Test {
  protected:
    void TearDown() override {
        sprites_free_all();
        screen_close();
        platform_select("headless");
        headless_reset();
    }
};

} // namespace screen_fixture
