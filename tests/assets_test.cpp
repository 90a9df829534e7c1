// The generated data folder: the same bytes on every run, every file loads through the runtime's
// own loaders on a 16-bit display, the sizes the screens need, the key rule and the sounds.
#include "game/asset_table.h"
#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"
#include "runtime/sound/sound.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* const GENERATOR = VELLANOR_BUILD_DIR "/tools/assetgen/vellanor-assetgen";

// What the game loads: slot, file and whether it is drawn keyed.
struct Expected {
    int32_t slot;
    std::string file;
    bool keyed;
};

// Opaque: the maze tiles, the background and the two banners; everything else is keyed.
bool drawn_keyed(int32_t slot) {
    return slot >= SLOT_LADY_LEFT && slot != SLOT_LEVEL_BANNER && slot != SLOT_GAME_OVER;
}

std::vector<Expected> expected_bitmaps() {
    std::vector<Expected> list;
    for (const AssetSprite& sprite : asset_sprites())
        list.push_back({sprite.slot, sprite.file, drawn_keyed(sprite.slot)});
    return list;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t u16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
uint32_t u32(const Bytes& b, size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// A 24-bit BMP as the test reads it, independently of the runtime: top row first, 0xRRGGBB.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Checks the header and the exact size, then reads the pixels.
testing::AssertionResult parse_bmp(const Bytes& b, Picture* picture) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return testing::AssertionFailure() << "no BM";
    if (u16(b, 28) != 24 || u32(b, 30) != 0)
        return testing::AssertionFailure() << "not uncompressed 24-bit: " << u16(b, 28);
    const int32_t width = static_cast<int32_t>(u32(b, 18)),
                  height = static_cast<int32_t>(u32(b, 22));
    if (width <= 0 || height <= 0)
        return testing::AssertionFailure() << "size " << width << "x" << height;
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4, offset = u32(b, 10);
    if (b.size() != offset + row * height)
        return testing::AssertionFailure()
               << "file is " << b.size() << " bytes, rows need " << offset + row * height;
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        const size_t start = offset + row * (height - 1 - y); // bottom row first
        for (int32_t x = 0; x < width; ++x) {
            const size_t p = start + 3 * x;
            picture->pixels[static_cast<size_t>(y) * width + x] =
                b[p + 2] << 16 | b[p + 1] << 8 | b[p];
        }
    }
    return testing::AssertionSuccess();
}

uint16_t pack565(uint32_t rgb) {
    return static_cast<uint16_t>((((rgb >> 16) & 0xFF) >> 3) << 11 |
                                 (((rgb >> 8) & 0xFF) >> 2) << 5 | ((rgb & 0xFF) >> 3));
}

class Assets : public testing::Test {
  protected:
    static fs::path root;

    static void SetUpTestSuite() {
        root = fs::path(testing::TempDir()) / ("vellanor-assets-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        for (const char* run : {"a", "b"}) {
            std::string command = std::string("'") + GENERATOR + "' '" +
                                  (root / run / "data").string() + "' '" +
                                  (root / run / "sheet.bmp").string() + "'";
            run_status[run[0] - 'a'] = std::system(command.c_str());
        }
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    void SetUp() override {
        ASSERT_TRUE(fs::exists(GENERATOR)) << "build vellanor-assetgen first: " << GENERATOR;
        ASSERT_EQ(run_status[0], 0) << "the generator failed";
        ASSERT_EQ(run_status[1], 0) << "the generator failed on its second run";
    }

    static fs::path data() { return root / "a" / "data"; }
    static Picture picture(const std::string& file) {
        Picture p;
        EXPECT_TRUE(parse_bmp(read_file(data() / file), &p)) << file;
        return p;
    }

    static int run_status[2];
};
fs::path Assets::root;
int Assets::run_status[2] = {-1, -1};

TEST_F(Assets, SameBytesOnEveryRunAndNothingElseInTheFolder) {
    std::set<std::string> wanted;
    for (const Expected& e : expected_bitmaps()) wanted.insert(e.file);
    for (const std::string& sound : asset_sound_files()) wanted.insert(sound);
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(data()))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, wanted);
    for (const std::string& file : wanted) {
        Bytes first = read_file(root / "a" / "data" / file),
              second = read_file(root / "b" / "data" / file);
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == second) << file << " differs between two runs";
    }
    Bytes sheet = read_file(root / "a" / "sheet.bmp");
    Picture p;
    EXPECT_TRUE(parse_bmp(sheet, &p)) << "the contact sheet";
    EXPECT_TRUE(sheet == read_file(root / "b" / "sheet.bmp")) << "the contact sheet differs";
}

struct SizeRule {
    const char* what;
    int32_t first_slot, last_slot;
    int32_t min_width, max_width, min_height, max_height;
};

TEST_F(Assets, SizesFitWhereTheScreensDrawThem) {
    const SizeRule rules[] = {
        {"maze tiles", 1, 3, 32, 32, 32, 32},         {"background", 4, 4, 640, 640, 480, 480},
        {"flower tile", 5, 5, 32, 32, 32, 32},        {"ladies", 6, 9, 32, 32, 32, 32},
        {"level banner", 10, 10, 372, 372, 90, 90},   {"game over", 11, 11, 372, 372, 200, 200},
        {"dizzy bee", 12, 14, 64, 64, 64, 64},        {"bee frames", 20, 59, 32, 32, 32, 32},
        {"digits, 30 apart", 60, 69, 20, 30, 28, 34}, {"letters, 16 apart", 70, 95, 12, 16, 16, 20},
    };
    for (const Expected& e : expected_bitmaps()) {
        Picture p = picture(e.file);
        for (const SizeRule& rule : rules) {
            if (e.slot < rule.first_slot || e.slot > rule.last_slot) continue;
            EXPECT_TRUE(p.width >= rule.min_width && p.width <= rule.max_width &&
                        p.height >= rule.min_height && p.height <= rule.max_height)
                << e.file << " (" << rule.what << ") is " << p.width << "x" << p.height;
        }
    }
}

TEST_F(Assets, KeyedSpritesAreBlackOnlyWhereTransparent) {
    for (const Expected& e : expected_bitmaps()) {
        if (!e.keyed) continue;
        Picture p = picture(e.file);
        int32_t clear = 0, vanishing = 0;
        for (uint32_t rgb : p.pixels) {
            if (rgb == 0)
                ++clear;
            else if (pack565(rgb) == 0)
                ++vanishing;
        }
        EXPECT_EQ(vanishing, 0) << e.file << ": colours a 16-bit display turns transparent";
        EXPECT_GT(clear, 0) << e.file << " has no transparent pixel";
        EXPECT_LT(clear, static_cast<int32_t>(p.pixels.size()) * 9 / 10)
            << e.file << " is nearly empty";
        EXPECT_EQ(p.pixels[0], 0u) << e.file << ": the corner should be transparent";
    }
}

TEST_F(Assets, HedgeAndPathTilesMeetWithoutSeams) {
    // Tiles that share their outer four pixels meet cleanly in any arrangement; the hedges'
    // shared rim is also one repeating pattern, so a hedge meets itself and the other variant.
    const int32_t band = 4;
    auto same_rim = [band](const Picture& a, const Picture& b) {
        int32_t differ = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                bool rim = x < band || y < band || x >= 32 - band || y >= 32 - band;
                if (rim && a.pixels[y * 32 + x] != b.pixels[y * 32 + x]) ++differ;
            }
        return differ;
    };
    Picture bush1 = picture("bush1.bmp"), bush2 = picture("bush2.bmp");
    Picture path = picture("black.bmp"), flower = picture("flower.bmp");
    EXPECT_EQ(same_rim(bush1, bush2), 0);
    EXPECT_EQ(same_rim(path, flower), 0);
    EXPECT_NE(bush1.pixels, bush2.pixels) << "the two hedge variants should differ inside";
    EXPECT_NE(path.pixels, flower.pixels);
}

// Loads every file through the runtime on a headless 16-bit display and its sound slots.
TEST_F(Assets, EveryFileLoadsThroughTheRuntimeOnA16BitDisplay) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    sprites_free_all();
    screen_close();
    ASSERT_NE(sprites_init(99), 0);
    ASSERT_EQ(screen_open(640, 480, 16, "t"), 1);
    for (const Expected& e : expected_bitmaps()) {
        const std::string path = (data() / e.file).string();
        ASSERT_EQ(sprite_load(e.slot, 0, path.c_str()), 1) << e.file;
        Picture p = picture(e.file);
        EXPECT_EQ(sprite_width(e.slot), p.width) << e.file;
        EXPECT_EQ(sprite_height(e.slot), p.height) << e.file;
        EXPECT_EQ(sprite_depth(e.slot), 24) << e.file;
        // What the runtime made of it: transparent exactly where the file is pure black.
        const SpriteSlot* slot = sprite_slot(e.slot);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->surface, nullptr) << e.file;
        const Surface* s = slot->surface;
        ASSERT_EQ(s->depth, 16);
        int32_t mismatched = 0;
        for (int32_t y = 0; y < s->height; ++y)
            for (int32_t x = 0; x < s->width; ++x) {
                const uint8_t* q = s->pixels + static_cast<size_t>(y) * s->pitch + 2 * x;
                const uint16_t value = static_cast<uint16_t>(q[0] | q[1] << 8);
                if (value != pack565(p.pixels[static_cast<size_t>(y) * p.width + x])) ++mismatched;
            }
        EXPECT_EQ(mismatched, 0) << e.file << " loaded with other pixel values";
    }
    sprites_free_all();
    screen_close();

    sounds_reset();
    ASSERT_EQ(sounds_init(10), 1);
    for (const SoundFile& sound : named_sounds) {
        const std::string file = sound.path + sizeof ASSET_FOLDER - 1;
        EXPECT_EQ(sound_load(sound.slot, (data() / file).string().c_str()), 1) << file;
    }
    sounds_free_all();
    sounds_reset();
    headless_reset();
}

struct SoundRule {
    const char* file;
    double min_seconds, max_seconds;
};

TEST_F(Assets, SoundsAreShortCleanAndLevelled) {
    const SoundRule rules[] = {{"blip.wav", 0.05, 0.15},
                               {"catch.wav", 0.6, 1.0},
                               {"level.wav", 0.8, 2.99},
                               {"intro.wav", 1.6, 2.4}};
    for (const SoundRule& rule : rules) {
        SCOPED_TRACE(rule.file);
        Bytes b = read_file(data() / rule.file);
        ASSERT_GE(b.size(), 46u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(u32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32(b, 16), 16u);
        EXPECT_EQ(u16(b, 20), 1u) << "PCM";
        const uint32_t channels = u16(b, 22);
        EXPECT_TRUE(channels == 1 || channels == 2);
        EXPECT_EQ(u32(b, 24), 44100u);
        EXPECT_EQ(u32(b, 28), 44100u * 2 * channels);
        EXPECT_EQ(u16(b, 32), 2 * channels);
        EXPECT_EQ(u16(b, 34), 16u);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        ASSERT_EQ(u32(b, 40), b.size() - 44) << "canonical 44-byte header";
        std::vector<int16_t> s((b.size() - 44) / 2);
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(u16(b, 44 + 2 * i));
        const double seconds = static_cast<double>(s.size()) / channels / 44100.0;
        EXPECT_GE(seconds, rule.min_seconds);
        EXPECT_LE(seconds, rule.max_seconds);
        int32_t peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
        const double peak_dbfs = 20.0 * std::log10(peak / 32768.0);
        EXPECT_NEAR(peak_dbfs, -3.0, 0.5);
        // No click: silence at both ends, rising in and dying out over the first and last 2 ms.
        EXPECT_EQ(s.front(), 0);
        EXPECT_EQ(s.back(), 0);
        const size_t edge = 88 * channels;
        for (size_t i = 0; i < edge; ++i) {
            EXPECT_LT(std::abs(s[i]), peak / 2) << "sample " << i;
            EXPECT_LT(std::abs(s[s.size() - 1 - i]), peak / 2) << "sample " << s.size() - 1 - i;
        }
    }
}

} // namespace
