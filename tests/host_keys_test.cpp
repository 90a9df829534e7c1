// The host's own keys, the arrow remapping, the output volume and the screenshot file.
#include "platform/host_keys.h"

#include "tests/support/png_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Checks what the host does beside the game: which keys it takes for itself, how they change the
// sound settings, how other keys stand in for the arrows, and how a picture becomes a numbered PNG
// file. The key and volume tests work on plain settings, key tables and samples. The screenshot
// tests each use a fresh temporary folder, because the number of a shot depends on the names
// already there and on the shots saved before. The threaded test gathers its reports in a shared
// vector and reads it only after host_screenshot_finish.
constexpr int32_t DIK_W = 0x11, DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20;
constexpr int32_t DIK_P = 0x19, DIK_M = 0x32, DIK_SPACE = 57, DIK_ESCAPE = 1;
constexpr int32_t DIK_UP = 200, DIK_LEFT = 203, DIK_RIGHT = 205, DIK_DOWN = 208;

PlatformSettings wasd_settings() {
    PlatformSettings s = platform_default_settings();
    // The order is up, left, right, down, so D comes before S; the remapping test relies on it.
    const uint8_t wasd[] = {DIK_W, DIK_A, DIK_D, DIK_S};
    std::memcpy(s.arrow_keys, wasd, sizeof wasd);
    return s;
}

struct ActionCase {
    // Also becomes part of the test's name, so it must be unique and hold no spaces or
    // punctuation.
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
    // A key that steers must not also act for the host, or each turn would pause the game.
    if (c.remap_p) s.arrow_keys[0] = DIK_P;
    EXPECT_EQ(c.expected, host_key_action(s, c.dik));
}

// The last two cases each change one thing against an earlier one, M without extra_keys and P used
// as an arrow, and both must then give no action.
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
    // The result says whether a setting changed: false at either end of the range and for a key
    // that has nothing to do with sound.
    EXPECT_FALSE(host_key_apply_sound(&s, HOST_KEY_VOLUME_UP)) << "already at the top";
    EXPECT_TRUE(host_key_apply_sound(&s, HOST_KEY_MUTE));
    EXPECT_TRUE(s.muted);
    EXPECT_EQ(0, host_volume_gain(s));
    // One press does both: it unmutes and takes the volume one step down from the maximum.
    EXPECT_TRUE(host_key_apply_sound(&s, HOST_KEY_VOLUME_DOWN)) << "a volume key unmutes";
    EXPECT_FALSE(s.muted);
    EXPECT_EQ(PLATFORM_VOLUME_MAX - 1, s.volume);
    // Enough presses to reach 0; those left over must not take the volume below it.
    for (int32_t i = 0; i < 20; ++i) host_key_apply_sound(&s, HOST_KEY_VOLUME_DOWN);
    EXPECT_EQ(0, s.volume);
    EXPECT_FALSE(host_key_apply_sound(&s, HOST_KEY_VOLUME_DOWN));
    EXPECT_FALSE(host_key_apply_sound(&s, HOST_KEY_PAUSE)) << "not a sound key";
}

TEST(HostKeys, VolumeScalesTheOutput) {
    PlatformSettings s = platform_default_settings();
    int16_t full[] = {32767, -32768, 1000, -1};
    // The count is in single samples, not in bytes.
    host_volume_apply(full, 4, host_volume_gain(s));
    EXPECT_EQ(32767, full[0]) << "full volume leaves the samples as mixed";
    EXPECT_EQ(-32768, full[1]);
    s.volume = 5;
    int16_t half[] = {32767, -32768, 1000, -1};
    host_volume_apply(half, 4, host_volume_gain(s));
    // Halves are cut toward zero: 32767 gives 16383, and -1 gives 0 where an arithmetic shift
    // would leave -1.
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
    // Works on the table in place and only adds to it: W also sets up and D also sets right, while
    // W itself stays down for a game that reads it.
    host_keys_remap_arrows(s, state);
    EXPECT_EQ(PLATFORM_KEY_DOWN, state[DIK_UP]);
    EXPECT_EQ(PLATFORM_KEY_DOWN, state[DIK_RIGHT]);
    EXPECT_EQ(0, state[DIK_LEFT]);
    EXPECT_EQ(0, state[DIK_DOWN]);
    EXPECT_EQ(PLATFORM_KEY_DOWN, state[DIK_W]);
    // No mapped key is down here, and that must not clear an arrow that is really held.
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

// A file that cannot be opened reads as empty, so an empty result alone does not show that the
// file exists.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // An int, so that EOF stays distinct from the byte 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

// A folder of the test's own, made empty.
std::string screenshot_folder(const char* what) {
    // The random number keeps test runs going on at the same time out of each other's folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vellanor-shots-" + std::string(what) + "-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Forward slashes on Windows too, so that names joined with "/" compare equal to the path the
    // saver returns.
    return folder.generic_string();
}

std::string shot_name(const std::string& folder, int32_t n) {
    char name[32];
    // %04d pads but does not cut: 1 gives 0001, while 10000 keeps its five digits.
    std::snprintf(name, sizeof name, "/vellanor-%04d.png", static_cast<int>(n));
    return folder + name;
}

// Returns void because ASSERT_NE needs it; a failure ends only this function, and the caller goes
// on.
void write_text(const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text, f);
    std::fclose(f);
}

TEST(HostScreenshot, WritesTheShownPictureToTheNextFreeNumber) {
    // A 3 x 2 picture of 5-6-5 pixels: white, red, green / blue, black, a mid grey.
    const uint16_t pixels[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0000, 0x8410};
    // Three pixels wide, two high and 6 bytes to a row, that is 3 pixels of 2 bytes with no
    // padding.
    const PlatformImage picture{reinterpret_cast<const uint8_t*>(pixels), 3, 2, 6, 16};
    PlatformGamma dim;
    for (int32_t v = 0; v < 256; ++v) {
        // Ramp entries are 16 bits wide: 255 gives 127 * 256 = 0x7F00, whose high byte is the 0x7F
        // expected of white in the second shot.
        dim.red[v] = dim.green[v] = dim.blue[v] = static_cast<uint16_t>(v / 2 * 256);
    }
    const std::string folder = screenshot_folder("numbers");
    const std::string first = host_screenshot_save(picture, nullptr, folder);
    const std::string second = host_screenshot_save(picture, &dim, folder);
    EXPECT_EQ(folder + "/vellanor-0001.png", first);
    ASSERT_EQ(folder + "/vellanor-0002.png", second);

    PngPicture shot;
    ASSERT_TRUE(png_read_rgba(read_bytes(first), &shot));
    EXPECT_EQ(3, shot.width);
    EXPECT_EQ(2, shot.height);
    // Alpha is in the top byte, then red, green, blue. The grey 0x8410 is 16, 32, 16 in 5-6-5;
    // widened by repeating the top bits, 16 gives 0x84 and 32 gives 0x82, so green differs
    // slightly.
    const std::vector<uint32_t> expected = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                                            0xFF0000FF, 0xFF000000, 0xFF848284};
    EXPECT_EQ(expected, shot.pixels);
    PngPicture dimmed;
    ASSERT_TRUE(png_read_rgba(read_bytes(second), &dimmed));
    ASSERT_EQ(expected.size(), dimmed.pixels.size());
    EXPECT_EQ(0xFF7F7F7Fu, dimmed.pixels[0]) << "through the gamma ramp, as shown";
    std::remove(first.c_str());
    std::remove(second.c_str());
    // An empty path is how a failed save is told.
    EXPECT_EQ("", host_screenshot_save(picture, nullptr, folder + "/no such folder"));
    std::filesystem::remove_all(folder);
}

// The picture below only points at this pixel, so both live for the whole run.
const uint16_t ONE_PIXEL[] = {0xFFFF};
const PlatformImage ONE_PIXEL_PICTURE{reinterpret_cast<const uint8_t*>(ONE_PIXEL), 1, 1, 2, 16};

// Names made in the folder after the first picture (another program's file, a FIFO, a link
// that dangles out of the folder) are passed over without being opened: the FIFO cannot hold
// the game, the link writes nothing outside, the file keeps its bytes. The next number is
// counted on, not found again in the folder.
TEST(HostScreenshot, NeverOpensANameThatIsTaken) {
    const std::string folder = screenshot_folder("taken");
    ASSERT_EQ(shot_name(folder, 1), host_screenshot_save(ONE_PIXEL_PICTURE, nullptr, folder));
    write_text(shot_name(folder, 2), "another program's");
    int32_t expected = 3;
#ifndef _WIN32
    const std::string outside = folder + "-outside.png";
    // Opening a FIFO normally waits for its other end, so a save that tried this name would hang.
    ASSERT_EQ(mkfifo(shot_name(folder, 3).c_str(), 0600), 0);
    // The target does not exist: a check that follows links would take the name for free, and
    // writing through it would make the outside file.
    ASSERT_EQ(symlink(outside.c_str(), shot_name(folder, 4).c_str()), 0);
    expected = 5;
    // Should the save wait in opening the FIFO, a writer opened after the bound lets it go on.
    std::mutex lock;
    std::condition_variable ended;
    bool saved = false, rescued = false;
    std::thread rescue([&] {
        std::unique_lock<std::mutex> hold(lock);
        // Testing saved as well as waiting covers a save that ends before this thread gets here,
        // and wake-ups without a notice.
        if (ended.wait_for(hold, std::chrono::seconds(60), [&] { return saved; })) return;
        // Without a reader a non-blocking open for writing fails at once, so a descriptor here
        // means that something was waiting at the FIFO, and this thread cannot hang itself.
        const int fd = open(shot_name(folder, 3).c_str(), O_WRONLY | O_NONBLOCK);
        rescued = fd >= 0;
        if (fd >= 0) close(fd);
    });
#endif
    const std::string path = host_screenshot_save(ONE_PIXEL_PICTURE, nullptr, folder);
#ifndef _WIN32
    {
        // Set under the lock, so the change cannot slip in between the other thread's test and its
        // wait.
        std::lock_guard<std::mutex> hold(lock);
        saved = true;
    }
    ended.notify_one();
    // Must come before rescued is read and before the locals the thread uses go away. No ASSERT
    // stands between the thread's start and this line, since returning with it unjoined would end
    // the program.
    rescue.join();
    EXPECT_FALSE(rescued) << "the save waited on the FIFO";
    EXPECT_FALSE(std::filesystem::exists(outside)) << "the link was followed";
    EXPECT_TRUE(std::filesystem::is_symlink(shot_name(folder, 4)));
    std::filesystem::remove(outside);
#endif
    EXPECT_EQ(shot_name(folder, expected), path);
    EXPECT_EQ(read_bytes(shot_name(folder, 2)).size(), std::strlen("another program's"));

    // Frees number 1 and the number just saved. A new search of the folder would hand one of them
    // out again; counting on gives 6 where the last was 5.
    std::filesystem::remove(shot_name(folder, 1));
    std::filesystem::remove(path);
    EXPECT_EQ(shot_name(folder, expected + 1),
              host_screenshot_save(ONE_PIXEL_PICTURE, nullptr, folder))
        << "the next number is counted on";
    std::filesystem::remove_all(folder);
}

// With every number taken none is overwritten, and the reason says so; a folder first saved
// into takes the number after its highest.
TEST(HostScreenshot, PastTheLastNumberNoneIsSaved) {
    const std::string folder = screenshot_folder("full");
#ifdef _WIN32
    // Ten thousand files take long to make under Wine; the last alone is past the last number
    // too, the next one being the one after the highest.
    write_text(shot_name(folder, 10000), "");
#else
    // The files are empty, so any byte found in the last one later would show that it was written
    // over.
    for (int32_t n = 1; n <= 10000; ++n) write_text(shot_name(folder, n), "");
#endif
    std::string problem;
    EXPECT_EQ("", host_screenshot_save(ONE_PIXEL_PICTURE, nullptr, folder, &problem));
    EXPECT_NE(problem.find("every number up to 10000 is taken"), std::string::npos) << problem;
    EXPECT_TRUE(read_bytes(shot_name(folder, 10000)).empty()) << "the last one is overwritten";

    // The same path is made again with 41 alone in it. The save takes 42, from the highest name,
    // and not 1, the first gap.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    write_text(shot_name(folder, 41), "");
    EXPECT_EQ(shot_name(folder, 42), host_screenshot_save(ONE_PIXEL_PICTURE, nullptr, folder));
    std::filesystem::remove_all(folder);
}

// On a thread of its own: each shot is reported once written, in the order asked for, and the
// caller's picture may change as soon as the call returns.
std::vector<std::string> reported;

// An empty path marks a failure; the prefix keeps its reason from being mistaken for a path.
void note_report(const std::string& path, const std::string& problem) {
    reported.push_back(path.empty() ? "failed: " + problem : path);
}

TEST(HostScreenshot, SavedOnAThreadOfItsOwnInOrder) {
    const std::string folder = screenshot_folder("thread");
    uint16_t pixel = 0xFFFF;
    const PlatformImage picture{reinterpret_cast<const uint8_t*>(&pixel), 1, 1, 2, 16};
    reported.clear();
    host_screenshot_start(picture, nullptr, folder, note_report);
    // If the call kept only the pointer, the first file could come out black; the check on its
    // pixel at the end would catch that.
    pixel = 0x0000; // the next frame drawn over it
    host_screenshot_start(picture, nullptr, folder, note_report);
    // A failure must be reported in its turn as well, after the two shots asked for before it.
    host_screenshot_start(picture, nullptr, folder + "/no such folder", note_report);
    // Waits for the shots still under way; reported has no lock of its own and must not be read
    // earlier.
    host_screenshot_finish();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], shot_name(folder, 1));
    EXPECT_EQ(reported[1], shot_name(folder, 2));
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(reported[2].rfind("failed: cannot make", 0), 0u) << reported[2];
    PngPicture shot;
    ASSERT_TRUE(png_read_rgba(read_bytes(shot_name(folder, 1)), &shot));
    EXPECT_EQ(shot.pixels, (std::vector<uint32_t>{0xFFFFFFFF}))
        << "the picture as it was when F12 was pressed";
    std::filesystem::remove_all(folder);
}

} // namespace
