// Tests of the option parser, the options put over the settings, and the search for the data
// folder among its places.
#include "app/data_folder.h"
#include "app/options.h"
#include "platform/host_folders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Feeds app_parse_options tables of argument lists and compares its result code, its reason and
// the fields it fills. Two further tests carry the parsed AppOptions on into app_apply_options,
// which puts them over a PlatformSettings. The DataFolder tests build a real folder tree and pass
// the list from app_data_places to app_find_data, whose answer is an index into that list. Those
// tests move the working folder of the whole process, so they must not share a process with
// threads that use relative paths.
constexpr int32_t WINDOW = PLATFORM_START_WINDOW, FULL = PLATFORM_START_FULLSCREEN,
                  DEFAULT = PLATFORM_START_DEFAULT;
// The bits compared with AppOptions::given, ORed together for a row with several options. An
// option can set more than its own bit: `--scale 3` alone expects MODE | SCALE, since it also
// chooses a window.
constexpr uint32_t MODE = APP_GIVEN_START_MODE, SCALE = APP_GIVEN_SCALE,
                   INTEGER = APP_GIVEN_INTEGER, NOSOUND = APP_GIVEN_NO_SOUND;

// One row of the command-line table. A help or version row has only its result code compared, so
// its options and error are just filler.
struct ParseCase {
    const char* name;
    std::vector<const char*> arguments; // after the program name
    int32_t result;
    AppOptions options; // checked when result is APP_PARSE_RUN
    const char* error;  // a part of the reason, checked when result is APP_PARSE_ERROR
};

TEST(AppOptions, ParsesTheCommandLine) {
    const int32_t RUN = APP_PARSE_RUN, ERROR = APP_PARSE_ERROR;
    // What an empty command line must give. It is really compared only in the "nothing" row; in
    // the help, version and error rows it fills the column.
    const AppOptions plain = {DEFAULT, 0, false, false, 0};
    // Several rows pin down precedence: help beats version, both beat an error wherever they
    // stand, and among errors the first is reported. The parser therefore has to read on after a
    // bad option: `--bogus -h` is still help. Scales run from 1 to 16 inclusive, so 16 runs while
    // 0 and 17 are refused, and the twenty-digit number must be refused too instead of wrapping
    // into range.
    const ParseCase cases[] = {
        {"nothing", {}, RUN, plain, ""},
        {"window", {"--window"}, RUN, {WINDOW, 0, false, false, MODE}, ""},
        {"short window", {"-w"}, RUN, {WINDOW, 0, false, false, MODE}, ""},
        {"fullscreen", {"--fullscreen"}, RUN, {FULL, 0, false, false, MODE}, ""},
        {"last mode wins", {"-w", "-f"}, RUN, {FULL, 0, false, false, MODE}, ""},
        {"nosound", {"--nosound"}, RUN, {DEFAULT, 0, false, true, NOSOUND}, ""},
        {"integer", {"--integer"}, RUN, {DEFAULT, 0, true, false, INTEGER}, ""},
        {"scale implies a window",
         {"--scale", "3"},
         RUN,
         {WINDOW, 3, false, false, MODE | SCALE},
         ""},
        {"scale joined", {"--scale=2"}, RUN, {WINDOW, 2, false, false, MODE | SCALE}, ""},
        {"short scale", {"-s", "16"}, RUN, {WINDOW, 16, false, false, MODE | SCALE}, ""},
        {"short scale joined", {"-s2"}, RUN, {WINDOW, 2, false, false, MODE | SCALE}, ""},
        {"full screen asked for wins over the scale",
         {"-s2", "--fullscreen"},
         RUN,
         {FULL, 2, false, false, MODE | SCALE},
         ""},
        {"all of them",
         {"--nosound", "--integer", "-w", "--scale", "1"},
         RUN,
         {WINDOW, 1, true, true, MODE | SCALE | INTEGER | NOSOUND},
         ""},
        {"help", {"-w", "--help"}, APP_PARSE_HELP, plain, ""},
        {"help over an error", {"--bogus", "-h"}, APP_PARSE_HELP, plain, ""},
        {"version", {"--version"}, APP_PARSE_VERSION, plain, ""},
        {"version over an error", {"-x", "-V"}, APP_PARSE_VERSION, plain, ""},
        {"help over version", {"-V", "--help"}, APP_PARSE_HELP, plain, ""},
        {"unknown", {"--bogus"}, ERROR, plain, "unknown option '--bogus'"},
        {"single dash", {"-"}, ERROR, plain, "'-'"},
        {"other words left alone", {"level2", "-w", "x"}, RUN, {WINDOW, 0, false, false, MODE}, ""},
        {"scale missing", {"--scale"}, ERROR, plain, "--scale needs a number"},
        {"short scale missing", {"-w", "-s"}, ERROR, plain, "-s needs a number"},
        {"scale zero", {"--scale", "0"}, ERROR, plain, "not '0'"},
        {"scale too big", {"-s17"}, ERROR, plain, "not '17'"},
        {"scale huge", {"--scale=99999999999999999999"}, ERROR, plain, "from 1 to 16"},
        {"scale negative", {"-s", "-2"}, ERROR, plain, "not '-2'"},
        {"scale not a number", {"--scale", "2x"}, ERROR, plain, "not '2x'"},
        {"short scale not a number", {"-sx"}, ERROR, plain, "not 'x'"},
        {"scale empty", {"--scale="}, ERROR, plain, "not ''"},
        {"double-dash s is no scale", {"--s2"}, ERROR, plain, "unknown option '--s2'"},
        {"first error kept", {"--a", "--b"}, ERROR, plain, "'--a'"},
        {"case matters", {"--Window"}, ERROR, plain, "'--Window'"},
    };
    for (const ParseCase& c : cases) {
        // The first element stands for the program name, which the parser has to pass over. No
        // null pointer follows the last argument, so the parser must stop by the count; the rows
        // ending in a bare `--scale` or `-s` depend on that.
        std::vector<const char*> argv = {"vellanor"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // Starts from wrong values so that a field the parser leaves unwritten shows up: a plain
        // run must bring window_scale from -1 to 0 and given from 0xff to 0.
        AppOptions got = {-1, -1, true, true, 0xff};
        // Filled beforehand because a successful parse must clear the reason, not merely leave it
        // alone.
        char error[200] = "untouched";
        int32_t result = app_parse_options(static_cast<int>(argv.size()), argv.data(), &got, error,
                                           sizeof error);
        EXPECT_EQ(result, c.result) << c.name;
        if (result == RUN) {
            EXPECT_EQ(got.given, c.options.given) << c.name;
            EXPECT_EQ(got.start_mode, c.options.start_mode) << c.name;
            EXPECT_EQ(got.window_scale, c.options.window_scale) << c.name;
            EXPECT_EQ(got.integer_scale, c.options.integer_scale) << c.name;
            EXPECT_EQ(got.no_sound, c.options.no_sound) << c.name;
            EXPECT_STREQ(error, "") << c.name;
        }
        if (result == ERROR) {
            // Looks for a part of the text, so a row holds only the telling words and the rest of
            // the message can be reworded freely.
            EXPECT_NE(std::string(error).find(c.error), std::string::npos)
                << c.name << ": reason [" << error << "] lacks [" << c.error << "]";
        }
    }
}

TEST(AppOptions, TakesTheRecordingsOptions) {
    struct Case {
        std::vector<const char*> arguments;
        int32_t result;
        std::string record, play, verify_path; // "" for none
        bool no_record, scores, verify;
        const char* error;
    };
    const int32_t RUN = APP_PARSE_RUN, ERROR = APP_PARSE_ERROR;
    // A file name is taken as it stands, even with a leading dash: `--play -x.replay` plays
    // "-x.replay". Names are matched whole, so `--recording` is unknown and not `--record` with
    // something after it. `--verify` is refused without `--scores`, and `--play` cannot go with
    // `--record`.
    const Case cases[] = {
        {{"--record", "a.replay", "-w"}, RUN, "a.replay", "", "", false, false, false, ""},
        {{"--record=b c.replay"}, RUN, "b c.replay", "", "", false, false, false, ""},
        {{"--play", "-x.replay"}, RUN, "", "-x.replay", "", false, false, false, ""},
        {{"--no-record", "--scores", "--verify"}, RUN, "", "", "", true, true, true, ""},
        {{"--verify-recording", "r"}, RUN, "", "", "r", false, false, false, ""},
        {{"--record"}, ERROR, "", "", "", false, false, false, "--record needs a file"},
        {{"--play="}, ERROR, "", "", "", false, false, false, "--play needs a file"},
        {{"--verify"}, ERROR, "", "", "", false, false, false, "goes with --scores"},
        {{"--play", "a", "--record", "b"}, ERROR, "", "", "", false, false, false, "records"},
        {{"--recording"}, ERROR, "", "", "", false, false, false, "unknown option"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vellanor"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        AppOptions got;
        char error[200] = "untouched";
        const int32_t result = app_parse_options(static_cast<int>(argv.size()), argv.data(), &got,
                                                 error, sizeof error);
        // Rows are named in failures by their first argument, so two rows that start alike share a
        // label.
        const std::string name = argv.size() > 1 ? argv[1] : "";
        EXPECT_EQ(result, c.result) << name;
        if (result == ERROR) {
            EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
        }
        if (result != RUN) continue;
        // An option that was not given leaves a null pointer, which must become "" before it meets
        // a std::string. Null and an empty path therefore count as the same here.
        EXPECT_EQ(got.record_path ? got.record_path : "", c.record) << name;
        EXPECT_EQ(got.play_path ? got.play_path : "", c.play) << name;
        EXPECT_EQ(got.verify_path ? got.verify_path : "", c.verify_path) << name;
        EXPECT_EQ(got.no_record, c.no_record) << name;
        EXPECT_EQ(got.scores, c.scores) << name;
        EXPECT_EQ(got.verify, c.verify) << name;
    }
}

// --link FILE takes the page after it when one follows that is not an option.
TEST(AppOptions, TakesTheLinkOptionAndItsPage) {
    struct Case {
        std::vector<const char*> arguments;
        int32_t result;
        std::string link, page; // "" for none
    };
    // The page is optional, and a leading dash decides: after `--link a.replay`, the word `-w`
    // stays an option while a web address becomes the page. The joined form `--link=a.replay`
    // takes the next word by the same rule.
    const Case cases[] = {
        {{"--link", "a.replay"}, APP_PARSE_RUN, "a.replay", ""},
        {{"--link", "a.replay", "https://example.org/vellanor/"},
         APP_PARSE_RUN,
         "a.replay",
         "https://example.org/vellanor/"},
        {{"--link=a.replay", "p.html", "-w"}, APP_PARSE_RUN, "a.replay", "p.html"},
        {{"--link", "a.replay", "-w"}, APP_PARSE_RUN, "a.replay", ""},
        {{"--link"}, APP_PARSE_ERROR, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vellanor"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        AppOptions got;
        char error[200] = "";
        const int32_t result = app_parse_options(static_cast<int>(argv.size()), argv.data(), &got,
                                                 error, sizeof error);
        EXPECT_EQ(result, c.result) << argv[1];
        if (result == APP_PARSE_ERROR) {
            EXPECT_STREQ(error, "--link needs a file");
        }
        if (result != APP_PARSE_RUN) continue;
        EXPECT_EQ(got.link_path ? got.link_path : "", c.link) << argv[1];
        EXPECT_EQ(got.link_page ? got.link_page : "", c.page) << argv[1];
        // The expected mode is worked out from the row's last argument: the rows that run and end
        // in a dash word all end in `-w`, giving a window, and the others keep the default. A new
        // row ending in another option needs this changed.
        EXPECT_EQ(got.start_mode,
                  argv.back()[0] == '-' ? PLATFORM_START_WINDOW : PLATFORM_START_DEFAULT)
            << argv[1];
    }
}

TEST(AppOptions, ReasonIsCutToItsBuffer) {
    const char* argv[] = {"vellanor", "--a-very-long-option-name-indeed"};
    AppOptions got;
    // Eight bytes hold seven characters and the terminating zero, so "unknown option ..." is cut
    // to exactly "unknown".
    char error[8];
    EXPECT_EQ(app_parse_options(2, argv, &got, error, sizeof error), APP_PARSE_ERROR);
    EXPECT_STREQ(error, "unknown");
    // A caller that does not want the reason may pass null with size 0 and still gets the result
    // code.
    EXPECT_EQ(app_parse_options(2, argv, &got, nullptr, 0), APP_PARSE_ERROR);
}

// Only what the command line gave replaces a setting; the rest stays as the file had it.
TEST(AppOptions, OnlyGivenOptionsReplaceSettings) {
    PlatformSettings file = platform_default_settings();
    // Each value differs from what the command line below asks for, or is one it does not mention,
    // so both a missed replacement and an unwanted one are seen.
    file.start_mode = FULL;
    file.window_scale = 3;
    file.integer_scale = true;
    file.volume = 4;
    const char* argv[] = {"vellanor", "--nosound", "-w"};
    AppOptions options;
    ASSERT_EQ(app_parse_options(3, argv, &options, nullptr, 0), APP_PARSE_RUN);
    PlatformSettings settings = file;
    app_apply_options(options, &settings);
    EXPECT_EQ(settings.start_mode, WINDOW);
    EXPECT_TRUE(settings.no_sound);
    // `-w` chooses a window without touching the scale; only `--scale` and `-s` do that.
    EXPECT_EQ(settings.window_scale, 3);
    EXPECT_TRUE(settings.integer_scale);
    EXPECT_EQ(settings.volume, 4);
}

// A scale on the command line is the window's size for this run, over the size the file kept.
TEST(AppOptions, ScaleWinsOverTheKeptSize) {
    PlatformSettings file = platform_default_settings();
    file.window_width = 1000;
    file.window_height = 700;
    const char* argv[] = {"vellanor", "-s", "2"};
    AppOptions options;
    ASSERT_EQ(app_parse_options(3, argv, &options, nullptr, 0), APP_PARSE_RUN);
    PlatformSettings settings = file;
    app_apply_options(options, &settings);
    EXPECT_EQ(settings.window_scale, 2);
    // Both kept dimensions go to 0, so 1000 by 700 cannot compete with the scale of 2.
    EXPECT_EQ(settings.window_width, 0);
    EXPECT_EQ(settings.window_height, 0);
    const char* plain[] = {"vellanor", "-w"};
    // The same options object is parsed into again. The scale given by the first parse must be
    // gone, or the kept size would be cleared a second time.
    ASSERT_EQ(app_parse_options(2, plain, &options, nullptr, 0), APP_PARSE_RUN);
    // Starts again from the file's values, since the first apply has already zeroed the size in
    // this copy.
    settings = file;
    app_apply_options(options, &settings);
    EXPECT_EQ(settings.window_width, 1000) << "kept without a scale";
}

// A scratch folder with the places of a search: the working folder, an executable's folder and
// an installed prefix, each made with or without its `data`.
class DataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root =
            fs::temp_directory_path() / ("vellanor-data-" + std::to_string(std::random_device{}()));
        // create_directories returns true only when it made something new, so a folder left under
        // the same random name fails the test instead of mixing with it.
        ASSERT_TRUE(fs::create_directories(root)) << root;
        fs::create_directories(root / "work");
        fs::create_directories(root / "prefix/bin");
        fs::create_directories(root / "prefix/share/vellanor");
        saved = fs::current_path();
        // The place "." is resolved against the working folder, so this makes root/work the first
        // place searched.
        fs::current_path(root / "work");
    }
    void TearDown() override {
        // Leaves the scratch folder before deleting it, as Windows will not remove a process's
        // working folder.
        fs::current_path(saved);
        fs::remove_all(root);
    }
    // Four places, in search order: ".", prefix/bin, prefix/share/vellanor and an absolute path
    // that is not there. The relative third one is resolved against the executable's folder, so
    // the `..` steps from bin up to prefix.
    std::vector<std::string> places() {
        return app_data_places((root / "prefix/bin").string(), "../share/vellanor",
                               "/nonexistent/share/vellanor");
    }
    // A `data` folder in `place`, holding the marker file or not.
    void make_data(const fs::path& place, bool with_files) {
        fs::create_directories(place / "data");
        if (!with_files) return;
        // An empty file will do, because the search goes by the marker's presence and not its
        // content.
        std::FILE* f = std::fopen((place / "data" / MARKER).string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    static constexpr const char* MARKER = "bush1.bmp";
    fs::path root, saved;
};

TEST_F(DataFolder, PlacesAreInOrderWithoutRepeats) {
    std::vector<std::string> expected = {".", (root / "prefix/bin").string(),
                                         (root / "prefix" / "share" / "vellanor").string(),
                                         "/nonexistent/share/vellanor"};
    EXPECT_EQ(places(), expected);
    // Started in the executable's folder, the two first places are one.
    std::vector<std::string> same = app_data_places((root / "work").string(), "", "");
    EXPECT_EQ(same, std::vector<std::string>{"."});
    // Without an executable's folder the relative path has nothing to start from and is dropped,
    // while the absolute one stays.
    EXPECT_EQ(app_data_places("", "../share/vellanor", "/usr/share/vellanor"),
              (std::vector<std::string>{".", "/usr/share/vellanor"}));
}

// Fills the places from last to first, leaving the later ones filled. The index must move from -1
// to 2, 1 and 0, which shows that order decides and not which folder is the only one filled.
TEST_F(DataFolder, FirstPlaceWithTheFilesWins) {
    EXPECT_EQ(app_find_data(places(), MARKER).found, -1);
    make_data(root / "prefix/share/vellanor", true);
    EXPECT_EQ(app_find_data(places(), MARKER).found, 2);
    make_data(root / "prefix/bin", true);
    EXPECT_EQ(app_find_data(places(), MARKER).found, 1);
    make_data(root / "work", true);
    AppDataSearch search = app_find_data(places(), MARKER);
    EXPECT_EQ(search.found, 0);
    // Only places passed over before the winner are listed, so a hit at the first place leaves the
    // list empty.
    EXPECT_TRUE(search.skipped.empty());
}

// Someone else's `data` (a folder without the game's files, a file, the marker as a folder)
// is passed over and named.
TEST_F(DataFolder, ADataWithoutTheFilesIsSkippedAndNamed) {
    make_data(root / "work", false);
    fs::create_directories(root / "prefix/bin/data" / MARKER); // the marker is a folder here
    make_data(root / "prefix/share/vellanor", true);
    AppDataSearch search = app_find_data(places(), MARKER);
    EXPECT_EQ(search.found, 2);
    const std::string bin_data = app_data_folder_name((root / "prefix/bin").string());
    const std::string dot_data = (fs::path(".") / "data").string(); // .\data on Windows
    // Skipped folders come in search order, each named with its `data` part: the working folder's
    // empty one, then bin's, where the marker is a folder.
    EXPECT_EQ(search.skipped, (std::vector<std::string>{dot_data, bin_data}));

    // The folder has to go first, since fopen cannot create a file under a name a folder holds. A
    // plain file called `data` is passed over too but does not appear in skipped, which then lists
    // bin's folder alone.
    fs::remove_all(root / "work/data");
    std::FILE* f = std::fopen((root / "work/data").string().c_str(), "w"); // a file, not a folder
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    search = app_find_data(places(), MARKER);
    EXPECT_EQ(search.found, 2);
    EXPECT_EQ(search.skipped, std::vector<std::string>{bin_data});
}

TEST(AppDataFolder, ExecutableFolderHoldsTheTests) {
    char buffer[4096];
    ASSERT_GT(host_executable_folder(buffer, sizeof buffer), 0);
    // Copied out now because the next call is handed the same buffer.
    const std::string folder = buffer;
    // A size equal to the path's length has no room for the terminating zero: a path of 20
    // characters needs 21 bytes. The answer must be 0 and not a shortened path.
    EXPECT_EQ(host_executable_folder(buffer, static_cast<int32_t>(folder.size())), 0)
        << "a folder that does not fit is no answer";
    // Ties the test to the name of its own executable; renaming that target means changing both
    // forms here.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "vellanor_tests") ||
                fs::exists(fs::path(folder) / "vellanor_tests.exe"))
        << folder;
}

} // namespace
