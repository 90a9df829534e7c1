// Tests of the settings file: its text read line by line, a damaged or hostile file, the write
// that never leaves it half done, what a reported change writes, and the start-up around it.
#include "app/settings_file.h"
#include "app/startup.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr uint8_t KEY_W = 17, KEY_A = 30, KEY_S = 31, KEY_D = 32, KEY_NUMPAD8 = 72, KEY_UP = 200;

void set_arrows(PlatformSettings* s, uint8_t up, uint8_t left, uint8_t right, uint8_t down) {
    const uint8_t keys[PLATFORM_ARROW_COUNT] = {up, left, right, down};
    std::memcpy(s->arrow_keys, keys, sizeof keys);
}

bool same(const PlatformSettings& a, const PlatformSettings& b) {
    return app_format_settings(a) == app_format_settings(b);
}

struct ParseCase {
    const char* name;
    std::string text;
    std::function<void(PlatformSettings*)> expect; // the defaults changed as the text should
    int32_t bad_lines;
    const char* first; // a part of the first reason; "" when every line is good
};

TEST(AppSettings, ReadsEachSettingAndRefusesBadLinesOneByOne) {
    using S = PlatformSettings;
    const ParseCase cases[] = {
        {"empty", "", [](S*) {}, 0, ""},
        {"comments and blanks", "# a\n; b\n\n   \n\t# c\n", [](S*) {}, 0, ""},
        {"display window", "display = window\n", [](S* s) { s->start_mode = 1; }, 0, ""},
        {"display fullscreen, any case", "DISPLAY=FullScreen",
         [](S* s) { s->start_mode = PLATFORM_START_FULLSCREEN; }, 0, ""},
        {"scale", "scale = 3\r\n", [](S* s) { s->window_scale = 3; }, 0, ""},
        {"place", "place = -20 300", [](S* s) { s->window_x = -20, s->window_y = 300; }, 0, ""},
        {"place centred", "place = 5 5\nplace = centred", [](S*) {}, 0, ""},
        {"size", "size = 1000 700", [](S* s) { s->window_width = 1000, s->window_height = 700; }, 0,
         ""},
        {"size by the scale", "size = 1000 700\nsize = Scale", [](S*) {}, 0, ""},
        {"monitor", "monitor = 1", [](S* s) { s->window_display = 1; }, 0, ""},
        {"monitor first", "monitor = 2\nmonitor = first", [](S*) {}, 0, ""},
        {"size and monitor out of range",
         "size = 0 700\nsize = 1000\nsize = 99999 1\nmonitor = -1\nmonitor = 64", [](S*) {}, 5,
         "line 1: size"},
        {"picture integer", "picture = integer", [](S* s) { s->integer_scale = true; }, 0, ""},
        {"sound off", "sound = off", [](S* s) { s->no_sound = true; }, 0, ""},
        {"muted", "muted = yes", [](S* s) { s->muted = true; }, 0, ""},
        {"volume", "volume = 0", [](S* s) { s->volume = 0; }, 0, ""},
        {"host keys off", "host_keys = off", [](S* s) { s->extra_keys = false; }, 0, ""},
        {"arrows by short and long names", "arrows = w KeyA S numpad8",
         [](S* s) { set_arrows(s, KEY_W, KEY_A, KEY_S, KEY_NUMPAD8); }, 0, ""},
        {"arrows with a gap", "arrows = ArrowUp none none D",
         [](S* s) { set_arrows(s, KEY_UP, 0, 0, KEY_D); }, 0, ""},
        {"last line wins", "volume = 2\nvolume = 7", [](S* s) { s->volume = 7; }, 0, ""},
        {"bad values leave the good lines", "volume = 11\nscale = 2\nmuted = maybe\n",
         [](S* s) { s->window_scale = 2; }, 2, "line 1: volume"},
        {"number forms refused", "scale = +2\nscale = 2x\nscale = \nscale = -0\nscale=99999999999",
         [](S* s) { s->window_scale = 0; }, 4, "line 1: scale"},
        {"place out of range", "place = 1 2 3\nplace = 9999999 0\nplace = x", [](S*) {}, 3,
         "line 1: place"},
        {"arrows refused whole", "arrows = W A S\narrows = W A S Q2\narrows = none", [](S*) {}, 2,
         "line 1: arrows"},
        {"unknown setting", "colour = red\nvolume = 3", [](S* s) { s->volume = 3; }, 1,
         "no setting is called 'colour'"},
        {"no equals sign", "volume 3", [](S*) {}, 1, "no '='"},
        {"binary bytes", std::string("volume = 3\x01\x02\nmuted = yes\n\xff\x00\x7f=1", 27),
         [](S* s) { s->muted = true; }, 2, "not text"},
        {"a huge line", "volume = 1" + std::string(5000, ' ') + "\nscale = 4",
         [](S* s) { s->window_scale = 4; }, 1, "line 1: too long"},
        {"no end of line at the end", "muted = yes", [](S* s) { s->muted = true; }, 0, ""},
    };
    for (const ParseCase& c : cases) {
        PlatformSettings got = platform_default_settings();
        PlatformSettings want = platform_default_settings();
        c.expect(&want);
        const AppSettingsProblems problems = app_parse_settings(c.text.data(), c.text.size(), &got);
        EXPECT_TRUE(same(got, want)) << c.name << ":\n" << app_format_settings(got);
        EXPECT_EQ(problems.bad_lines, c.bad_lines) << c.name << ": " << problems.first;
        EXPECT_NE(problems.first.find(c.first), std::string::npos)
            << c.name << ": [" << problems.first << "] lacks [" << c.first << "]";
    }
}

// Every setting away from its default, as a player might leave them.
PlatformSettings changed_settings() {
    PlatformSettings s = platform_default_settings();
    s.start_mode = PLATFORM_START_WINDOW;
    s.window_scale = 2;
    s.window_x = -1600;
    s.window_y = 40;
    s.window_width = 1000;
    s.window_height = 700;
    s.window_display = 1;
    s.integer_scale = true;
    s.no_sound = true;
    s.muted = true;
    s.volume = 6;
    s.extra_keys = false;
    set_arrows(&s, KEY_W, KEY_A, KEY_D, KEY_S);
    return s;
}

// A scratch folder of the test's own.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vellanor-settings-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directories(root)) << root;
        path = (root / "vellanor" / "settings.ini").string();
    }
    void TearDown() override { fs::remove_all(root); }
    void write_text(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read_text() {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path root;
    std::string path;
};

TEST_F(SettingsFile, WrittenThenReadGivesTheSameSettings) {
    std::string error;
    ASSERT_TRUE(app_write_settings_file(path, changed_settings(), &error)) << error;
    PlatformSettings got = platform_default_settings();
    const AppSettingsProblems problems = app_read_settings_file(path, &got);
    EXPECT_EQ(problems.bad_lines, 0) << problems.first;
    EXPECT_TRUE(same(got, changed_settings())) << read_text();
    EXPECT_NE(read_text().find("arrows = W A D S\n"), std::string::npos) << read_text();
    // The defaults, written, read back as themselves too.
    ASSERT_TRUE(app_write_settings_file(path, platform_default_settings(), &error)) << error;
    got = changed_settings();
    app_read_settings_file(path, &got);
    EXPECT_TRUE(same(got, platform_default_settings())) << read_text();
}

// The new text goes to a file beside the old one that is renamed over it: a write that cannot
// finish leaves the old file whole, and a finished one leaves no temporary file.
TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    std::string error;
    ASSERT_TRUE(app_write_settings_file(path, changed_settings(), &error)) << error;
    const std::string before = read_text();
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(root / "vellanor"), {}),
              std::vector<fs::path>{fs::path(path)});

    fs::create_directory(path + ".new"); // the temporary file cannot be made
    EXPECT_FALSE(app_write_settings_file(path, platform_default_settings(), &error));
    EXPECT_NE(error.find("settings.ini.new"), std::string::npos) << error;
    EXPECT_EQ(read_text(), before);
    fs::remove(path + ".new");

    fs::remove(path);
    fs::create_directory(path); // a folder where the file goes: it cannot be replaced
    EXPECT_FALSE(app_write_settings_file(path, platform_default_settings(), &error));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(path + ".new")) << "the temporary file is removed";
}

TEST_F(SettingsFile, AMissingFileChangesNothing) {
    PlatformSettings got = changed_settings();
    const AppSettingsProblems problems = app_read_settings_file(path, &got);
    EXPECT_EQ(problems.bad_lines, 0);
    EXPECT_TRUE(same(got, changed_settings()));
}

// What is not a settings file is one problem and changes nothing; reading it never waits.
TEST_F(SettingsFile, AFileThatIsNoSettingsFileIsOneProblem) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* first;
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directories(path); }, "not a regular file"},
#ifndef _WIN32
        {"a FIFO with no writer",
         [&] {
             fs::create_directories(fs::path(path).parent_path());
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         },
         "not a regular file"},
#endif
        {"random bytes",
         [&] {
             std::string bytes(3000, 0);
             std::mt19937 random(7);
             for (char& c : bytes) c = static_cast<char>(random());
             write_text(bytes);
         },
         ""},
        {"more than the most read",
         [&] {
             std::string comments;
             while (comments.size() < APP_SETTINGS_FILE_MAX) comments += "# a comment\n";
             write_text("volume = 3\n" + comments + "muted = yes\n");
         },
         "longer than 64 KiB"},
    };
    for (const Case& c : cases) {
        fs::remove_all(path);
        c.make();
        PlatformSettings got = platform_default_settings();
        const AppSettingsProblems problems = app_read_settings_file(path, &got);
        EXPECT_GE(problems.bad_lines, 1) << c.name;
        EXPECT_NE(problems.first.find(c.first), std::string::npos)
            << c.name << ": " << problems.first;
        EXPECT_FALSE(got.muted) << c.name << ": nothing past the limit is read";
    }
}

// A setting is written as the player changed it in the game; the file keeps its own value of a
// setting the command line gave for this run while the game leaves it alone.
TEST(AppSettings, OnlyChangesInTheGameAreWrittenOverTheFile) {
    PlatformSettings file = platform_default_settings();
    file.start_mode = PLATFORM_START_FULLSCREEN;
    file.volume = 8;
    PlatformSettings started = file;
    started.start_mode = PLATFORM_START_WINDOW; // --window
    started.window_scale = 2;                   // --scale 2

    PlatformSettings reported = started;
    reported.volume = 4; // the player turned the volume down
    PlatformSettings saved = app_settings_to_save(file, started, reported);
    EXPECT_EQ(saved.volume, 4);
    EXPECT_EQ(saved.start_mode, PLATFORM_START_FULLSCREEN);
    EXPECT_EQ(saved.window_scale, 0);

    started = reported;
    reported.start_mode = PLATFORM_START_FULLSCREEN; // Alt+Enter
    reported.window_x = 10;
    saved = app_settings_to_save(saved, started, reported);
    EXPECT_EQ(saved.start_mode, PLATFORM_START_FULLSCREEN);
    EXPECT_EQ(saved.window_x, 10);

    started = reported;
    reported.start_mode = PLATFORM_START_WINDOW; // and back
    saved = app_settings_to_save(saved, started, reported);
    EXPECT_EQ(saved.start_mode, PLATFORM_START_WINDOW);
    EXPECT_EQ(saved.window_scale, 0) << "the scale was never changed in the game";
}

// The start-up on the headless host: the file's settings with the options over them reach the
// host, and a change the host reports is written to the file.
TEST_F(SettingsFile, TheStartUpHandsTheSettingsToTheHostAndKeepsItsChanges) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    headless_set_settings_folder(root.string().c_str());
    write_text("volume = 5\ndisplay = fullscreen\nvolume = loud\n");
    const std::string saved_root = platform_file_root();
    char* argv[] = {const_cast<char*>("vellanor"), const_cast<char*>("--window"), nullptr};
    int exit_code = -1;
    ASSERT_TRUE(app_start(2, argv, &exit_code));
    platform_set_file_root(saved_root.c_str());

    EXPECT_EQ(headless_settings().volume, 5);
    EXPECT_EQ(headless_settings().start_mode, PLATFORM_START_WINDOW);
    PlatformSettings changed = headless_settings();
    changed.muted = true;
    headless_change_settings(changed);
    PlatformSettings got = platform_default_settings();
    EXPECT_EQ(app_read_settings_file(path, &got).bad_lines, 0);
    EXPECT_TRUE(got.muted);
    EXPECT_EQ(got.volume, 5);
    EXPECT_EQ(got.start_mode, PLATFORM_START_FULLSCREEN) << "--window is not written back";
    headless_reset();
}

} // namespace
