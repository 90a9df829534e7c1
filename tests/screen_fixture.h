// Shared pieces of the screen tests: BMP files of any depth written byte for byte, a headless
// display of a chosen size and depth, and pixel access to surfaces.
#pragma once

#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "tests/support/file_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace screen_fixture {

// BMP files to write; the tests call them Bmp.
using Bmp = BmpFile;

// A folder of this process's own (ctest runs test cases side by side in separate processes),
// removed when the process ends: thousands of cases' files left behind made every later program
// that lists the temporary folder slow. The pointer outlives the statics, for the exit handler.
inline std::string*& temp_folder_slot() {
    static std::string* folder = nullptr;
    return folder;
}

inline const std::string& temp_folder() {
    std::string*& folder = temp_folder_slot();
    if (!folder) {
        folder =
            new std::string(testing::TempDir() + "vellanor-screen-" + std::to_string(::getpid()));
        std::error_code error;
        std::filesystem::create_directories(*folder, error);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*temp_folder_slot(), ignored);
        });
    }
    return *folder;
}

inline std::string temp_path(const std::string& name) {
    return temp_folder() + "/" + name;
}

inline std::string write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(write_bytes(path, bytes)) << path;
    return path;
}

inline std::string write_bmp(const std::string& name, const Bmp& bmp) {
    return write_file(temp_path(name + ".bmp"), bmp_file_bytes(bmp));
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
