// The generated data folder: the same bytes on every run, every file loads through the runtime's
// own loaders on a 16-bit display, the sizes the screens need, the key rule, the sounds' level,
// offset, band and headroom.
// Built for POSIX hosts only: it runs the asset generator, a program of the build machine.
#include "game/asset_table.h"
#include "platform/headless/headless.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"
#include "runtime/sound/sound.h"
#include "vellanor_icon.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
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

constexpr double PI = 3.14159265358979323846;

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

    // Under CTest the two runs are made once for all the cases (the fixture assets.generate, in
    // VELLANOR_ASSET_RUNS); a process of its own makes them for its cases.
    static void SetUpTestSuite() {
        if (const char* made = std::getenv("VELLANOR_ASSET_RUNS")) {
            root = made;
            shared = true;
            for (const char* run : {"a", "b"}) {
                run_status[run[0] - 'a'] = fs::is_directory(root / run / "data") ? 0 : -1;
            }
            return;
        }
        root = fs::path(testing::TempDir()) / ("vellanor-assets-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        for (const char* run : {"a", "b"}) {
            std::string command =
                std::string("'") + GENERATOR + "' '" + (root / run / "data").string() + "' '" +
                (root / run / "sheet.bmp").string() + "' '" + (root / run / "icons").string() + "'";
            run_status[run[0] - 'a'] = std::system(command.c_str());
        }
    }
    static void TearDownTestSuite() {
        if (!shared) fs::remove_all(root);
    }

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
    static bool shared; // the runs are the fixture's, left for it to remove
};
fs::path Assets::root;
int Assets::run_status[2] = {-1, -1};
bool Assets::shared = false;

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
    for (const auto& entry : fs::directory_iterator(root / "a" / "icons")) {
        const fs::path name = entry.path().filename();
        EXPECT_TRUE(read_file(entry.path()) == read_file(root / "b" / "icons" / name))
            << name << " differs between two runs";
    }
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

double luminance(uint32_t rgb) {
    return 0.299 * (rgb >> 16 & 0xFF) + 0.587 * (rgb >> 8 & 0xFF) + 0.114 * (rgb & 0xFF);
}

TEST_F(Assets, TheBeeStandsOutOnThePathAndHedgesAreLitFromAbove) {
    // The bee's silhouette, every pixel next to a transparent one, against the path's mean.
    Picture path = picture("black.bmp");
    double ground = 0.0;
    for (uint32_t rgb : path.pixels) ground += luminance(rgb);
    ground /= static_cast<double>(path.pixels.size());
    for (const Expected& e : expected_bitmaps()) {
        if (!(e.slot >= 20 && e.slot <= 59) && !(e.slot >= 12 && e.slot <= 14)) continue;
        Picture p = picture(e.file);
        int32_t edge = 0, faint = 0;
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                uint32_t rgb = p.pixels[static_cast<size_t>(y) * p.width + x];
                if (rgb == 0) continue;
                bool touches = false;
                const int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int32_t k = 0; k < 4; ++k) {
                    int32_t nx = x + dx[k], ny = y + dy[k];
                    touches |= nx < 0 || ny < 0 || nx >= p.width || ny >= p.height ||
                               p.pixels[static_cast<size_t>(ny) * p.width + nx] == 0;
                }
                if (!touches) continue;
                ++edge;
                if (luminance(rgb) - ground < 80.0) ++faint;
            }
        EXPECT_GT(edge, 0) << e.file;
        EXPECT_EQ(faint, 0) << e.file << ": edge pixels that melt into the path (" << edge
                            << " at the edge)";
    }
    // A hedge tile: its top edge brightest, then its leafy top, then the front face, darkest
    // where it meets the path.
    for (const char* file : {"bush1.bmp", "bush2.bmp"}) {
        Picture p = picture(file);
        auto rows = [&p](int32_t from, int32_t to) {
            double sum = 0.0;
            for (int32_t y = from; y <= to; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    sum += luminance(p.pixels[static_cast<size_t>(y) * p.width + x]);
            return sum / ((to - from + 1) * p.width);
        };
        const double edge = rows(0, 1), top = rows(2, 20), face = rows(24, 30), base = rows(31, 31);
        EXPECT_GT(edge, top + 10.0) << file;
        EXPECT_GT(top, face + 10.0) << file;
        EXPECT_GT(face, base) << file;
    }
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

// Runs `command` and returns what it printed on stdout.
Bytes command_output(const std::string& command) {
    Bytes out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    uint8_t buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.insert(out.end(), buffer, buffer + count);
    ::pclose(pipe);
    return out;
}

TEST_F(Assets, IconsDecodeToTheBeeAtEverySizeWithTransparency) {
    if (std::system("identify -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    // The window's pixel table, from the build's own run of the generator, is the reference:
    // every PNG, decoded by ImageMagick, is it scaled with whole pixels.
    ASSERT_EQ(VELLANOR_ICON_SIZE, 64);
    int32_t clear = 0;
    for (uint32_t argb : vellanor_icon_64) {
        EXPECT_TRUE(argb >> 24 == 0 || argb >> 24 == 255) << std::hex << argb;
        clear += argb == 0;
    }
    EXPECT_GT(clear, 64 * 64 / 5) << "transparent around the bee";
    EXPECT_LT(clear, 64 * 64 * 4 / 5) << "the bee fills the icon";
    for (int32_t size : {32, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string png =
            (root / "a" / "icons" / ("vellanor-" + std::to_string(size) + ".png")).string();
        ASSERT_TRUE(fs::exists(png));
        Bytes described =
            command_output("identify -format '%m %w %h %[channels]' '" + png + "' 2>&1");
        const std::string wanted =
            "PNG " + std::to_string(size) + " " + std::to_string(size) + " srgba";
        EXPECT_EQ(std::string(described.begin(), described.end()), wanted);
        Bytes rgba = command_output("convert '" + png + "' RGBA:- 2>/dev/null");
        ASSERT_EQ(rgba.size(), static_cast<size_t>(size) * size * 4);
        int32_t differ = 0;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
                const uint32_t got =
                    static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2];
                uint32_t want = vellanor_icon_64[(y * 64 / size) * 64 + x * 64 / size];
                if (want >> 24 == 0) want = 0; // a clear pixel's colour does not matter
                if ((got >> 24 == 0 ? 0u : got) != want) ++differ;
            }
        EXPECT_EQ(differ, 0) << png << " differs from the window's icon table";
    }
}

// The sounds' sample rate (the mixer resamples them), and the top of the band they hold.
constexpr uint32_t SOUND_RATE = 22050;
constexpr double BAND_TOP_HZ = 11000.0;

struct SoundRule {
    const char* file;
    double min_seconds, max_seconds;
};

TEST_F(Assets, SoundsAreShortCanonicalAndClickFree) {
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
        EXPECT_EQ(u32(b, 24), SOUND_RATE);
        EXPECT_EQ(u32(b, 28), SOUND_RATE * 2 * channels);
        EXPECT_EQ(u16(b, 32), 2 * channels);
        EXPECT_EQ(u16(b, 34), 16u) << "16-bit samples: 8-bit ones leave grain in every fade";
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        ASSERT_EQ(u32(b, 40), b.size() - 44) << "canonical 44-byte header";
        std::vector<int16_t> s((b.size() - 44) / 2);
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(u16(b, 44 + 2 * i));
        const double seconds =
            static_cast<double>(s.size()) / channels / static_cast<double>(SOUND_RATE);
        EXPECT_GE(seconds, rule.min_seconds);
        EXPECT_LE(seconds, rule.max_seconds);
        int32_t peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
        EXPECT_GT(peak, 32768 / 20) << "audible: above -26 dBFS at its peak";
        // No click: silence at both ends, rising in and dying out over the first and last 2 ms.
        EXPECT_EQ(s.front(), 0);
        EXPECT_EQ(s.back(), 0);
        const size_t edge = SOUND_RATE / 500 * channels;
        for (size_t i = 0; i < edge; ++i) {
            EXPECT_LT(std::abs(s[i]), peak / 2) << "sample " << i;
            EXPECT_LT(std::abs(s[s.size() - 1 - i]), peak / 2) << "sample " << s.size() - 1 - i;
        }
    }
}

// A generated sound as numbers: mono samples scaled so that full scale is 1.
std::vector<double> sound_samples(const fs::path& path) {
    Bytes b = read_file(path);
    std::vector<double> out;
    for (size_t at = 44; at + 1 < b.size(); at += 2)
        out.push_back(static_cast<int16_t>(u16(b, at)) / 32768.0);
    return out;
}

double dbfs(double level) {
    return 20.0 * std::log10(std::max(level, 1e-12));
}

double rms_of(const std::vector<double>& s, size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) sum += s[i] * s[i];
    return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

double peak_of(const std::vector<double>& s, size_t from, size_t count) {
    double peak = 0.0;
    for (size_t i = from; i < from + count && i < s.size(); ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

// Magnitude spectrum of the whole sound under a Hann window, zero-padded to a power of two
// (radix-2 FFT); bin k is k * SOUND_RATE / size Hz.
std::vector<double> spectrum(const std::vector<double>& s) {
    size_t n = 1;
    while (n < s.size()) n *= 2;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < s.size(); ++i)
        a[i] = s[i] * (0.5 - 0.5 * std::cos(2.0 * PI * i / (s.size() - 1)));
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length *= 2) {
        const std::complex<double> step = std::polar(1.0, -2.0 * PI / length);
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step) {
                std::complex<double> even = a[start + k], odd = a[start + k + length / 2] * w;
                a[start + k] = even + odd;
                a[start + k + length / 2] = even - odd;
            }
        }
    }
    std::vector<double> magnitude(n / 2);
    for (size_t k = 0; k < n / 2; ++k) magnitude[k] = std::abs(a[k]);
    return magnitude;
}

TEST_F(Assets, SoundsHaveNoOffsetAndNothingNearTheNyquistFrequency) {
    // A naive pulse wave carries its mean as an offset and harmonics right up to the Nyquist
    // frequency (and folded back below it); band-limited waves have neither.
    for (const std::string& file : asset_sound_files()) {
        SCOPED_TRACE(file);
        std::vector<double> s = sound_samples(data() / file);
        ASSERT_FALSE(s.empty());
        double sum = 0.0;
        for (double v : s) sum += v;
        EXPECT_LT(std::fabs(sum / s.size()), 0.005) << "DC offset, as a fraction of full scale";
        std::vector<double> m = spectrum(s);
        const size_t from = static_cast<size_t>(BAND_TOP_HZ * 2 * m.size() / SOUND_RATE);
        const double strongest = *std::max_element(m.begin(), m.end());
        const double high = *std::max_element(m.begin() + from, m.end());
        // A naive wave's harmonics lie about 30 dB down there, 8-bit samples' rounding about
        // 50 dB, 16-bit samples' below 90 dB.
        EXPECT_LT(dbfs(high / strongest), -60.0)
            << "the strongest component above 11 kHz, relative to the strongest of all";
    }
}

TEST_F(Assets, TheBlipIsTheQuietestAndTheOtherSoundsMatchInLoudness) {
    // Loudness by RMS over the whole sound. The blip plays almost four times a second while the
    // bee eats: it must sit clearly below the rest, which should sound about equally loud.
    std::vector<double> rms;
    for (const std::string& file : asset_sound_files()) {
        std::vector<double> s = sound_samples(data() / file);
        rms.push_back(dbfs(rms_of(s, 0, s.size())));
    }
    const double loudest = *std::max_element(rms.begin() + 1, rms.end());
    const double quietest = *std::min_element(rms.begin() + 1, rms.end());
    EXPECT_LT(loudest - quietest, 3.0)
        << "catch, level and intro differ: " << quietest << " to " << loudest << " dBFS RMS";
    EXPECT_LT(rms[0], quietest - 4.0) << "blip at " << rms[0] << " dBFS RMS";
    EXPECT_GT(rms[0], -36.0) << "blip still audible";
}

TEST_F(Assets, TheLevelSoundsChordLandsNoLouderThanTheRunBeforeIt) {
    // The rising run fills the first half second, the held chord follows. Compared by the peak
    // and the RMS of their loudest 20 ms.
    std::vector<double> s = sound_samples(data() / "level.wav");
    const size_t window = SOUND_RATE / 50, split = SOUND_RATE / 2;
    ASSERT_GT(s.size(), 2 * split);
    double run_peak = 0.0, run_rms = 0.0, chord_peak = 0.0, chord_rms = 0.0;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double& peak = at < split ? run_peak : chord_peak;
        double& rms = at < split ? run_rms : chord_rms;
        peak = std::max(peak, peak_of(s, at, window));
        rms = std::max(rms, rms_of(s, at, window));
    }
    EXPECT_LT(dbfs(chord_peak) - dbfs(run_peak), 1.0)
        << "peaks: run " << run_peak << ", chord " << chord_peak;
    EXPECT_LT(dbfs(chord_rms) - dbfs(run_rms), 1.0)
        << "RMS: run " << dbfs(run_rms) << " dBFS, chord " << dbfs(chord_rms) << " dBFS";
}

// Plays `sound` through the runtime's mixer with four blips over it, one every 16 frames (the
// pace of a bee eating a flower per tile), the first `offset` frames in; returns the loudest
// output sample and counts the samples at full scale.
int32_t loudest_with_blips(int32_t sound, int32_t offset, int32_t* at_full_scale) {
    headless_clear_audio();
    sound_play(sound);
    for (int32_t frame = 0; frame < 150; ++frame) {
        if (frame >= offset && (frame - offset) % 16 == 0 && frame < offset + 64) sound_play(1);
        platform()->frame_skipped();
    }
    int32_t loudest = 0;
    for (int16_t v : headless_audio()) {
        loudest = std::max(loudest, std::abs(static_cast<int32_t>(v)));
        if (v >= 32767 || v <= -32767) ++*at_full_scale;
    }
    return loudest;
}

TEST_F(Assets, BlipsOverAnyOtherSoundStayBelowFullScale) {
    // The mixer adds the voices and saturates; every sound leaves room for the blip, whichever
    // frame the first flower is picked in.
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    headless_capture_audio(true);
    sounds_reset();
    ASSERT_EQ(sounds_init(10), 1);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_EQ(sound_load(i + 1, (data() / asset_sound_files()[i]).string().c_str()), 1)
            << asset_sound_files()[i];
    for (int32_t sound = 2; sound <= 4; ++sound) {
        int32_t loudest = 0, at_full_scale = 0;
        for (int32_t offset = 0; offset < 16; ++offset)
            loudest = std::max(loudest, loudest_with_blips(sound, offset, &at_full_scale));
        EXPECT_EQ(at_full_scale, 0)
            << asset_sound_files()[sound - 1] << " with blips, loudest " << loudest;
        EXPECT_LT(loudest, 32767 * 9 / 10)
            << asset_sound_files()[sound - 1] << ": 1 dB of headroom left";
    }
    sounds_free_all();
    sounds_reset();
    headless_reset();
}

} // namespace
