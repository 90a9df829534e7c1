// Tests of the settings file: its text read line by line, a damaged or hostile file, the write
// that never leaves it half done, what a reported change writes, and the start-up around it.
#include "app/settings_file.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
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
        {"recording off", "record = off", [](S* s) { s->record = false; }, 0, ""},
        {"recording yes is no value", "record = yes", [](S*) {}, 1, "record is on or off"},
        // The file's order is up, left, down, right, as players write W A S D.
        {"arrows as players write them", "arrows = W A S D",
         [](S* s) { set_arrows(s, KEY_W, KEY_A, KEY_D, KEY_S); }, 0, ""},
        {"arrows by short and long names", "arrows = w KeyA numpad8 S",
         [](S* s) { set_arrows(s, KEY_W, KEY_A, KEY_S, KEY_NUMPAD8); }, 0, ""},
        {"arrows with gaps, none twice", "arrows = ArrowUp none none D",
         [](S* s) { set_arrows(s, KEY_UP, 0, KEY_D, 0); }, 0, ""},
        {"arrows naming one key twice", "arrows = W A S D\narrows = W A S w\narrows = D A S D",
         [](S* s) { set_arrows(s, KEY_W, KEY_A, KEY_D, KEY_S); }, 2,
         "line 2: arrows names W twice"},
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
    // The file's bytes by the host's own reader, which the start-up reads the file with.
    std::string read_as_the_game_does() {
        PlatformFile* file = host_file_open(path.c_str());
        if (!file) return "(cannot be opened)";
        std::string text(static_cast<size_t>(std::max<int64_t>(host_file_size(file), 0)), '\0');
        const int64_t got = host_file_read(file, 0, text.data(), static_cast<int64_t>(text.size()));
        host_file_close(file);
        return got == static_cast<int64_t>(text.size()) ? text : "(cannot be read)";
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
    EXPECT_NE(read_text().find("arrows = W A S D\n"), std::string::npos) << read_text();
    // The defaults, written, read back as themselves too.
    ASSERT_TRUE(app_write_settings_file(path, platform_default_settings(), &error)) << error;
    got = changed_settings();
    app_read_settings_file(path, &got);
    EXPECT_TRUE(same(got, platform_default_settings())) << read_text();
}

// The new text goes to a file beside the old one that is renamed over it: a finished write
// leaves no temporary file, and one that cannot finish leaves none either.
TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    std::string error;
    ASSERT_TRUE(app_write_settings_file(path, changed_settings(), &error)) << error;
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(root / "vellanor"), {}),
              std::vector<fs::path>{fs::path(path)});

    const std::string blocked = (root / "a file" / "settings.ini").string();
    write_text("");
    fs::rename(path, root / "a file"); // the folder cannot be made: a file has its name
    EXPECT_FALSE(app_write_settings_file(blocked, platform_default_settings(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_NE(error.find("settings.ini."), std::string::npos) << error;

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

// Two games change their settings at once while a third reads the file: every text read is a
// whole file that one of them wrote (never an empty one, never one spliced from two), and every
// write goes through.
TEST_F(SettingsFile, TwoGamesWritingAtOnceLeaveOnlyWholeFiles) {
    std::string error;
    ASSERT_TRUE(app_write_settings_file(path, platform_default_settings(), &error)) << error;
#ifdef _WIN32
    // Windows refuses to replace a file while any handle has it open, and here the reader and
    // the other writer's merge have it open nearly all the time: such a write fails (the game
    // warns once) and leaves the old file whole; no read may see a part of one all the same.
    constexpr int32_t WRITES = 300;
#else
    constexpr int32_t WRITES = 1500;
#endif
    std::atomic<int32_t> writing{2}, failed{0};
    std::string first_error;
    auto game = [&](void (*change)(PlatformSettings*, int32_t)) {
        PlatformSettings now = platform_default_settings();
        for (int32_t i = 0; i < WRITES; ++i) {
            const PlatformSettings before = now;
            change(&now, i);
            std::string why;
            if (!app_write_settings_change(path, before, now, &why) && failed++ == 0) {
                first_error = why;
            }
        }
        --writing;
    };
    std::thread volume(game, [](PlatformSettings* s, int32_t i) { s->volume = i % 2 ? 3 : 4; });
    std::thread mute(game, [](PlatformSettings* s, int32_t) { s->muted = !s->muted; });
    int32_t reads = 0, empty = 0, broken = 0;
    std::string example;
    while (writing > 0) {
        const std::string text = read_as_the_game_does();
        PlatformSettings got = platform_default_settings();
        ++reads;
        if (text.empty()) {
            ++empty;
        } else if (app_parse_settings(text.data(), text.size(), &got).bad_lines != 0 ||
                   app_format_settings(got) != text) {
            if (broken++ == 0) example = text;
        }
    }
    volume.join();
    mute.join();
#ifdef _WIN32
    EXPECT_LT(failed, 2 * WRITES) << "no write went through: " << first_error;
#else
    EXPECT_EQ(failed, 0) << first_error;
#endif
    EXPECT_EQ(empty, 0) << "of " << reads << " reads";
    EXPECT_EQ(broken, 0) << "of " << reads << " reads, as:\n" << example;
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(root / "vellanor"), {}),
              std::vector<fs::path>{fs::path(path)})
        << "a temporary file is left";
}

// Each game writes only what the player changed in it, over what the file holds then: one
// game's volume change stays when the other mutes.
TEST_F(SettingsFile, TwoGamesKeepEachOthersChanges) {
    const PlatformSettings started = platform_default_settings(); // both games' start
    PlatformSettings quieter = started, muted = started;
    quieter.volume = 4;
    muted.muted = true;
    std::string error;
    ASSERT_TRUE(app_write_settings_change(path, started, quieter, &error)) << error;
    ASSERT_TRUE(app_write_settings_change(path, started, muted, &error)) << error;
    PlatformSettings got = platform_default_settings();
    app_read_settings_file(path, &got);
    EXPECT_EQ(got.volume, 4) << read_text();
    EXPECT_TRUE(got.muted) << read_text();
}

// The player's own file: comments, blank lines, settings this program does not know and the
// order stay; a changed setting is rewritten in its line, a new one added at the end.
TEST_F(SettingsFile, AChangeKeepsThePlayersLines) {
    const std::string own = "; mine\r\nvolume = 3\r\n\r\ncolour = red\r\n# the end";
    write_text(own);
    PlatformSettings before = platform_default_settings();
    before.volume = 3;
    PlatformSettings after = before;
    after.volume = 7;
    after.muted = true;
    std::string error;
    ASSERT_TRUE(app_write_settings_change(path, before, after, &error)) << error;
    EXPECT_EQ(read_text(),
              "; mine\r\nvolume = 7\r\n\r\ncolour = red\r\n# the end\r\nmuted = yes\r\n");
    // The value that counts is the last good line's; an earlier one and a bad one stay.
    write_text("volume = 1\nvolume = 2\nvolume = loud\n");
    after.volume = 5;
    ASSERT_TRUE(app_write_settings_change(path, before, after, &error)) << error;
    EXPECT_EQ(read_text(), "volume = 1\nvolume = 5\nvolume = loud\nmuted = yes\n");
}

// A read-only file is left as it is, and the start-up says once that the change is not kept.
TEST_F(SettingsFile, AReadOnlyFileIsLeftAlone) {
    write_text("volume = 3\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::perms perms = fs::status(path).permissions();
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    headless_set_settings_folder(root.string().c_str());
    const std::string saved_root = platform_file_root();
    char* argv[] = {const_cast<char*>("vellanor"), nullptr};
    int exit_code = -1;
    ASSERT_TRUE(app_start(1, argv, &exit_code));
    platform_set_file_root(saved_root.c_str());
    testing::internal::CaptureStderr();
    PlatformSettings changed = headless_settings();
    changed.muted = true;
    headless_change_settings(changed);
    changed.volume = 9;
    headless_change_settings(changed);
    const std::string warnings = testing::internal::GetCapturedStderr();
    headless_reset();
    EXPECT_EQ(read_text(), "volume = 3\n");
    EXPECT_EQ(fs::status(path).permissions(), perms);
    EXPECT_NE(warnings.find("settings.ini is read-only: the change is not kept\n"),
              std::string::npos)
        << warnings;
    EXPECT_EQ(warnings.find('\n'), warnings.size() - 1) << "one warning: " << warnings;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// A settings file that is a link (into a dotfiles folder) stays a link; the file it leads to
// takes the change, and its permissions stay.
TEST_F(SettingsFile, ALinkedFileIsWrittenWhereTheLinkLeads) {
    fs::create_directories(root / "dotfiles");
    fs::create_directories(fs::path(path).parent_path());
    const fs::path target = root / "dotfiles" / "vellanor.ini";
    std::ofstream(target, std::ios::binary) << "# kept\nvolume = 3\n";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("../dotfiles/vellanor.ini", path);
    PlatformSettings before = platform_default_settings(), after = before;
    after.muted = true;
    std::string error;
    ASSERT_TRUE(app_write_settings_change(path, before, after, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(read_text(), "# kept\nvolume = 3\nmuted = yes\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "dotfiles"), {}), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "vellanor"), {}), 1);
}
#endif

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
    EXPECT_EQ(app_read_settings_file(path, &got).bad_lines, 1) << "the player's own line stays";
    EXPECT_TRUE(got.muted);
    EXPECT_EQ(got.volume, 5);
    EXPECT_EQ(got.start_mode, PLATFORM_START_FULLSCREEN) << "--window is not written back";
    headless_reset();
}

} // namespace
