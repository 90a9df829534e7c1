// Tests of the option parser and of the search for the data folder among its places.
#include "platform/data_folder.h"
#include "platform/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Command lines from a table go through platform_parse_options, and the result decides what is
// compared next: the options after a run, part of the reason after an error, nothing more after
// help or version. The data folder tests build a scratch tree, make its work folder the current
// one, and pass the list from platform_data_places to platform_find_data, which answers with the
// index of the first place holding a data folder, or -1. The final test asks for the real
// executable's folder instead.
struct ParseCase {
    const char* name;
    std::vector<const char*> arguments; // after the program name
    int32_t result;
    PlatformOptions options; // checked when result is PLATFORM_PARSE_RUN
    const char* error;       // a part of the reason, checked when result is PLATFORM_PARSE_ERROR
};

TEST(PlatformOptions, ParsesTheCommandLine) {
    const int32_t RUN = PLATFORM_PARSE_RUN, ERROR = PLATFORM_PARSE_ERROR;
    // Expected when no option is given; in the help, version and error cases it only fills the
    // field and isn't compared.
    const PlatformOptions plain = {PLATFORM_START_DEFAULT, 0, false};
    const ParseCase cases[] = {
        {"nothing", {}, RUN, plain, ""},
        {"window", {"--window"}, RUN, {PLATFORM_START_WINDOW, 0, false}, ""},
        {"short window", {"-w"}, RUN, {PLATFORM_START_WINDOW, 0, false}, ""},
        {"fullscreen", {"--fullscreen"}, RUN, {PLATFORM_START_FULLSCREEN, 0, false}, ""},
        {"last mode wins", {"-w", "-f"}, RUN, {PLATFORM_START_FULLSCREEN, 0, false}, ""},
        {"nosound", {"--nosound"}, RUN, {PLATFORM_START_DEFAULT, 0, true}, ""},
        {"scale", {"--scale", "3"}, RUN, {PLATFORM_START_DEFAULT, 3, false}, ""},
        {"scale joined", {"--scale=2"}, RUN, {PLATFORM_START_DEFAULT, 2, false}, ""},
        {"short scale", {"-s", "16"}, RUN, {PLATFORM_START_DEFAULT, 16, false}, ""},
        {"all of them",
         {"--nosound", "-w", "--scale", "1"},
         RUN,
         {PLATFORM_START_WINDOW, 1, true},
         ""},
        {"help", {"-w", "--help"}, PLATFORM_PARSE_HELP, plain, ""},
        {"help over an error", {"--bogus", "-h"}, PLATFORM_PARSE_HELP, plain, ""},
        {"version", {"--version"}, PLATFORM_PARSE_VERSION, plain, ""},
        {"version over an error", {"-x", "-V"}, PLATFORM_PARSE_VERSION, plain, ""},
        {"help over version", {"-V", "--help"}, PLATFORM_PARSE_HELP, plain, ""},
        {"unknown", {"--bogus"}, ERROR, plain, "unknown option '--bogus'"},
        {"single dash", {"-"}, ERROR, plain, "'-'"},
        {"other words left alone",
         {"level2", "-w", "x"},
         RUN,
         {PLATFORM_START_WINDOW, 0, false},
         ""},
        {"scale missing", {"--scale"}, ERROR, plain, "--scale needs a number"},
        {"scale zero", {"--scale", "0"}, ERROR, plain, "not '0'"},
        {"scale too big", {"--scale", "17"}, ERROR, plain, "not '17'"},
        {"scale huge", {"--scale=99999999999999999999"}, ERROR, plain, "from 1 to 16"},
        {"scale negative", {"-s", "-2"}, ERROR, plain, "not '-2'"},
        {"scale not a number", {"--scale", "2x"}, ERROR, plain, "not '2x'"},
        {"scale empty", {"--scale="}, ERROR, plain, "not ''"},
        {"first error kept", {"--a", "--b"}, ERROR, plain, "'--a'"},
        {"case matters", {"--Window"}, ERROR, plain, "'--Window'"},
    };
    for (const ParseCase& c : cases) {
        // The parser skips the program's name. No null pointer ends this list, unlike the one main
        // receives, so the parser must go by the count.
        std::vector<const char*> argv = {"vellanor"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // Starts with values the parser has to overwrite: with no arguments the scale must go from
        // -1 to 0 and no_sound from true to false.
        PlatformOptions got = {-1, -1, true};
        // A successful run must empty this text, not merely leave it alone.
        char error[200] = "untouched";
        int32_t result = platform_parse_options(static_cast<int>(argv.size()), argv.data(), &got,
                                                error, sizeof error);
        EXPECT_EQ(result, c.result) << c.name;
        if (result == RUN) {
            EXPECT_EQ(got.start_mode, c.options.start_mode) << c.name;
            EXPECT_EQ(got.window_scale, c.options.window_scale) << c.name;
            EXPECT_EQ(got.no_sound, c.options.no_sound) << c.name;
            EXPECT_STREQ(error, "") << c.name;
        }
        if (result == ERROR) {
            // Only a part is looked for, so the rest of the wording may change. Cases that expect
            // no error carry an empty part, which is found in any text; for them the result check
            // above does the work.
            EXPECT_NE(std::string(error).find(c.error), std::string::npos)
                << c.name << ": reason [" << error << "] lacks [" << c.error << "]";
        }
    }
}

TEST(PlatformOptions, ReasonIsCutToItsBuffer) {
    const char* argv[] = {"vellanor", "--a-very-long-option-name-indeed"};
    PlatformOptions got;
    // Room for seven letters and the ending null: the reason begins "unknown option" and is cut to
    // "unknown".
    char error[8];
    EXPECT_EQ(platform_parse_options(2, argv, &got, error, sizeof error), PLATFORM_PARSE_ERROR);
    EXPECT_STREQ(error, "unknown");
    // With no buffer at all the parser must still report the error, without writing a reason.
    EXPECT_EQ(platform_parse_options(2, argv, &got, nullptr, 0), PLATFORM_PARSE_ERROR);
}

// A scratch folder with the places of a search: the working folder, an executable's folder and
// an installed prefix, each made with or without its `data`.
class DataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random number keeps test processes running at the same time apart.
        // create_directories returns false for a folder that already exists, so a leftover one
        // stops the test instead of lending it its contents.
        root =
            fs::temp_directory_path() / ("vellanor-data-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(fs::create_directories(root)) << root;
        fs::create_directories(root / "work");
        fs::create_directories(root / "prefix/bin");
        fs::create_directories(root / "prefix/share/vellanor");
        // Saved before the switch, for TearDown. The switch is needed because the first place
        // searched is ".", the working folder.
        saved = fs::current_path();
        fs::current_path(root / "work");
    }
    void TearDown() override {
        // Leaves the scratch folder before deleting it, since some systems refuse to remove a
        // folder in use as the working one.
        fs::current_path(saved);
        fs::remove_all(root);
    }
    // Gives four places in order: the working folder, the executable's folder, the share folder
    // relative to it, and an absolute path that is expected not to exist. The indexes in the tests
    // below count in this list.
    std::vector<std::string> places() {
        return platform_data_places((root / "prefix/bin").string(), "../share/vellanor",
                                    "/nonexistent/share/vellanor");
    }
    fs::path root, saved;
};

TEST_F(DataFolder, PlacesAreInOrderWithoutRepeats) {
    // The third place is expected with its ".." resolved: prefix/bin and ../share/vellanor give
    // prefix/share/vellanor.
    std::vector<std::string> expected = {".", (root / "prefix/bin").string(),
                                         (root / "prefix" / "share" / "vellanor").string(),
                                         "/nonexistent/share/vellanor"};
    EXPECT_EQ(places(), expected);
    // Started in the executable's folder, the two first places are one.
    std::vector<std::string> same = platform_data_places((root / "work").string(), "", "");
    EXPECT_EQ(same, std::vector<std::string>{"."});
    // Without an executable's folder the relative path has nothing to start from and is dropped,
    // while the absolute one stays.
    EXPECT_EQ(platform_data_places("", "../share/vellanor", "/usr/share/vellanor"),
              (std::vector<std::string>{".", "/usr/share/vellanor"}));
}

TEST_F(DataFolder, FirstPlaceWithDataWins) {
    // No place has a data folder yet. They are then made from the later places to the earlier, so
    // each new one must take over from the last: 2, 1, 0.
    EXPECT_EQ(platform_find_data(places()), -1);
    fs::create_directories(root / "prefix/share/vellanor/data");
    EXPECT_EQ(platform_find_data(places()), 2);
    fs::create_directories(root / "prefix/bin/data");
    EXPECT_EQ(platform_find_data(places()), 1);
    fs::create_directories(root / "work/data");
    EXPECT_EQ(platform_find_data(places()), 0);
}

TEST_F(DataFolder, AFileNamedDataIsNotTheFolder) {
    // A plain file in the first place: a search that tested only for existence would answer 0
    // instead of going on to the folder at 1.
    std::FILE* f = std::fopen((root / "work/data").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    fs::create_directories(root / "prefix/bin/data");
    EXPECT_EQ(platform_find_data(places()), 1);
}

// Needs no scratch tree, and has a suite name of its own because GoogleTest doesn't let TEST and
// TEST_F share one.
TEST(PlatformDataFolder, ExecutableFolderHoldsTheTests) {
    std::string folder = platform_executable_folder();
    // An empty answer must stop here, or the names below would be looked up in the working folder.
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::exists(fs::path(folder) / "vellanor_tests") ||
                fs::exists(fs::path(folder) / "vellanor_tests.exe"))
        << folder;
}

} // namespace
