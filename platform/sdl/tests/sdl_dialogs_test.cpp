// The SDL host's dialogs: the helper's reply records, and the requesters against stand-in
// helpers (their arguments, their replies, their failures).
#include "platform/gtk_dialogs/dialogs_helper.h"
#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs.h"
#include "runtime/dialogs/dialogs_logic.h"
#include "runtime/dialogs/dialogs_state.h"
#include "tests/dialogs_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A record is a key, a space, the value's length in bytes, a newline, exactly that many bytes and
// a closing newline. Lookup is by key, so the tests read the fields in a different order from the
// text.
TEST(DialogsReplyTest, RecordsByKey) {
    const std::string reply = std::string("face 11\nDejaVu Sans\nsize 3\n105\npath 4\na\nb\n\n") +
                              "custom 5\n1,2,3\nneg 2\n-7\nbad 2\n1x\n";
    DialogsHelperField field;
    ASSERT_TRUE(dialogs_helper_reply_field(reply.data(), reply.size(), "path", &field));
    // The length of 4 covers "a", "b" and both of their newlines; the third newline in the text
    // only closes the record.
    EXPECT_EQ(std::string(field.text, field.length), "a\nb\n"); // a value may hold newlines
    int32_t value = 0;
    EXPECT_TRUE(dialogs_helper_reply_number(reply.data(), reply.size(), "size", &value));
    EXPECT_EQ(value, 105);
    EXPECT_TRUE(dialogs_helper_reply_number(reply.data(), reply.size(), "neg", &value));
    EXPECT_EQ(value, -7);
    // "1x" starts with a digit but is refused, because the whole value has to be a number.
    EXPECT_FALSE(dialogs_helper_reply_number(reply.data(), reply.size(), "bad", &value));
    EXPECT_FALSE(dialogs_helper_reply_number(reply.data(), reply.size(), "missing", &value));
    int32_t three[3] = {};
    EXPECT_TRUE(dialogs_helper_reply_numbers(reply.data(), reply.size(), "custom", three, 3));
    EXPECT_EQ(three[2], 3);
    int32_t four[4] = {};
    // The count must match exactly: three stored numbers satisfy neither a request for four nor
    // one for two.
    EXPECT_FALSE(dialogs_helper_reply_numbers(reply.data(), reply.size(), "custom", four, 4));
    int32_t two[2] = {};
    EXPECT_FALSE(dialogs_helper_reply_numbers(reply.data(), reply.size(), "custom", two, 2));

    // Cut short, a wrong length or a bad header: nothing is read past the reply.
    const char* broken[] = {"path 10\nshort\n", "path 2\nabc\n", "path x\nab\n", "path 2"};
    // In turn: 10 bytes promised but fewer left, no newline after the 2 bytes counted, a length
    // that is not a number, and a header with no newline to end it.
    for (const char* text : broken) {
        EXPECT_FALSE(dialogs_helper_reply_field(text, std::strlen(text), "path", &field)) << text;
    }
    // The record is well formed (5 header bytes, 11 digits and a newline make 17), so the failure
    // comes from the value not fitting in an int32_t.
    EXPECT_FALSE(dialogs_helper_reply_number("n 11\n99999999999\n", 17, "n", &value));
}

// A stand-in for vellanor-dialogs: a script that records its arguments for each kind in
// args.KIND (one a line) and answers with reply.KIND and the status in status.KIND.
class DialogsHelperTest : public ::testing::Test {
  protected:
    // The process id and test name in the folder's name keep tests running in parallel from
    // reading each other's replies.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vellanor-dialogs-test-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string script = (folder / "helper").string();
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and run. With no reply file it prints nothing, and
        // with no status file it exits with 0.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "d='" << folder.string() << "'\n"
                              << "printf '%s\\n' \"$@\" > \"$d/args.$1\"\n"
                              << "[ -f \"$d/reply.$1\" ] && cat \"$d/reply.$1\"\n"
                              << "exit $(cat \"$d/status.$1\" 2>/dev/null || echo 0)\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("VELLANOR_DIALOGS", script.c_str(), 1);
        ASSERT_TRUE(platform_select("sdl"));
        // A fresh workspace and buffer: other suites in this process may have destroyed the heap.
        str_workspace_init();
        requesters_init();
    }
    // The variable must go along with the folder, or later tests in this process would be pointed
    // at a deleted script.
    void TearDown() override {
        unsetenv("VELLANOR_DIALOGS");
        fs::remove_all(folder);
    }

    // Both files stay until the next call for the same kind, so one reply can serve several
    // requests. The status is rewritten each time, so leaving it out clears an earlier failure.
    void reply(const std::string& kind, const std::string& text, int status = 0) {
        std::ofstream(folder / ("reply." + kind), std::ios::binary) << text;
        std::ofstream(folder / ("status." + kind)) << status;
    }
    // The length is counted from the value itself: record("path", "/x") gives "path 2", then "/x",
    // each ended by a newline.
    static std::string record(const std::string& key, const std::string& value) {
        return key + " " + std::to_string(value.size()) + "\n" + value + "\n";
    }
    // The arguments the helper got for `kind`, without the kind itself.
    std::vector<std::string> arguments(const std::string& kind) {
        // The script overwrites this file on each run, so only the latest call is seen. An empty
        // list means either no arguments or no run at all; ran() tells the two apart.
        std::ifstream in(folder / ("args." + kind));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }
    bool ran(const std::string& kind) { return fs::exists(folder / ("args." + kind)); }

    fs::path folder;
};

using Args = std::vector<std::string>;

TEST_F(DialogsHelperTest, OpenFilePassesPresetsAndReturnsThePathAtTheCursor) {
    reply("open", record("path", "/home/me/chosen.txt"));
    char* start = str_cursor();
    size_t heap_before = heap_bytes_in_use();
    char* result = request_open_file("Pick", "/home/me/name.txt", "Text|*.txt|All|*.*", 2);
    EXPECT_EQ(result, start);
    EXPECT_STREQ(result, "/home/me/chosen.txt");
    // The cursor stops on the terminating zero, not after it, so text written next would join on
    // to the path.
    EXPECT_EQ(str_cursor(), start + std::strlen("/home/me/chosen.txt"));
    EXPECT_EQ(heap_bytes_in_use(), heap_before); // the filter and path copies are freed
    // The default path is split at its last slash into folder and name, and the pattern is read as
    // pairs of label and mask, one --filter for each pair.
    EXPECT_EQ(arguments("open"),
              (Args{"--title", "Pick", "--folder", "/home/me", "--name", "name.txt", "--filter",
                    "Text", "*.txt", "--filter", "All", "*.*", "--filter-index", "2"}));
}

// A bare name gives no --folder, and neither does a slash in first place, where "/name.txt" stays
// whole as the name. A null or empty pattern drops --filter but still sends the index.
TEST_F(DialogsHelperTest, OpenFilePresetsWithoutFolder) {
    struct Case {
        const char* default_path;
        const char* pattern;
        Args args;
    } cases[] = {
        {"name.txt", nullptr, {"--name", "name.txt", "--filter-index", "1"}},
        {"/name.txt", "", {"--name", "/name.txt", "--filter-index", "1"}},
        {nullptr, "Text|*.txt", {"--filter", "Text", "*.txt", "--filter-index", "1"}},
    };
    reply("open", "", 1);
    for (const Case& c : cases) {
        EXPECT_STREQ(request_open_file(nullptr, c.default_path, c.pattern, 1), "");
        EXPECT_EQ(arguments("open"), c.args) << (c.default_path ? c.default_path : "none");
    }
}

TEST_F(DialogsHelperTest, SaveFileUsesTheSaveDialogAndCutsTheDefaultAt999Bytes) {
    std::string long_name(1200, 'n');
    reply("save", record("path", "/tmp/new-file.txt"));
    EXPECT_STREQ(request_save_file("Save", long_name.c_str(), "All|*.*", 1), "/tmp/new-file.txt");
    Args args = arguments("save");
    // Title, name and index take two arguments each and the one filter takes three, which makes
    // nine; the name's value is therefore at index 3.
    ASSERT_EQ(args.size(), 9u);
    EXPECT_EQ(args[3], std::string(999, 'n'));
}

TEST_F(DialogsHelperTest, CallerTextStaysOneArgument) {
    fs::path marker = folder / "marker";
    std::string title = "$(touch " + marker.string() + "); `touch " + marker.string() + "` --name";
    reply("open", "", 1);
    request_open_file(title.c_str(), nullptr, "a;b|*", 1);
    Args args = arguments("open");
    ASSERT_GE(args.size(), 2u);
    // The title holds shell syntax and an option's name, yet must arrive unchanged as one
    // argument. Had a shell expanded it on the way, the marker file would exist.
    EXPECT_EQ(args[1], title);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(DialogsHelperTest, FileResultsThatCannotBeTakenAreEmpty) {
    struct Case {
        const char* name;
        std::string reply;
        int status;
    } cases[] = {
        {"cancelled", "", 1},
        {"failed", record("path", "/x"), 2},
        {"no path record", record("other", "/x"), 0},
        {"path beyond 999 bytes", record("path", "/" + std::string(999, 'p')), 0},
        {"empty path", record("path", ""), 0},
    };
    for (const Case& c : cases) {
        // A non-zero status outweighs the reply: the "failed" case carries a usable path that must
        // still be ignored.
        reply("open", c.reply, c.status);
        char* start = str_cursor();
        EXPECT_EQ(request_open_file(nullptr, nullptr, nullptr, 0), start) << c.name;
        EXPECT_STREQ(start, "") << c.name;
        // A failed request writes only the terminating zero, so the cursor must not move and the
        // next case starts at the same place.
        EXPECT_EQ(str_cursor(), start) << c.name;
    }
    // One slash and 998 letters make 999 bytes, the longest path taken; the case above with 1000
    // bytes is refused outright, not cut.
    reply("open", record("path", "/" + std::string(998, 'p')));
    EXPECT_EQ(std::strlen(request_open_file(nullptr, nullptr, nullptr, 0)), 999u);
}

TEST_F(DialogsHelperTest, NoMemoryForTheFilterListIsEmptyWithoutADialog) {
    reply("open", record("path", "/x"));
    // From here the next allocation fails. The -1 after the request turns this off again, which
    // has to happen before anything else needs the heap.
    heap_fail_after(0);
    char* result = request_open_file("T", "/a/b", "Text|*.txt", 1);
    heap_fail_after(-1);
    EXPECT_STREQ(result, "");
    EXPECT_FALSE(ran("open"));
}

TEST_F(DialogsHelperTest, ResultIsCutAtTheWorkspaceEnd) {
    char* last = str_workspace_end() - 1;
    // Nine characters fit before the last byte, which is kept for the terminating zero, so the
    // path is cut to "/a/very/l".
    str_set_cursor(last - 9);
    reply("open", record("path", "/a/very/long/path/name.txt"));
    char* result = request_open_file(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(result, last - 9);
    EXPECT_STREQ(result, "/a/very/l");
    EXPECT_EQ(str_cursor(), last);

    reply("folder", record("path", "/tmp/abcdefgh"));
    // The folder's 13 characters fill the space exactly and the zero takes the last byte, so the
    // separator is dropped and the path stays whole.
    str_set_cursor(last - 13);
    EXPECT_STREQ(request_folder(nullptr, nullptr), "/tmp/abcdefgh"); // no room for the '/'
    EXPECT_EQ(str_cursor(), last);
}

TEST_F(DialogsHelperTest, FolderEndsWithOneSeparator) {
    struct Case {
        std::string chosen;
        const char* result;
    } cases[] = {{"/", "/"}, {"/tmp/dir", "/tmp/dir/"}, {"/tmp/dir/", "/tmp/dir/"}, {"", ""}};
    // The separator is added only where it is missing, and an empty choice stays empty instead of
    // turning into the root folder.
    for (const Case& c : cases) {
        reply("folder", record("path", c.chosen));
        EXPECT_STREQ(request_folder("Where", "/tmp"), c.result) << c.chosen;
    }
    EXPECT_EQ(arguments("folder"), (Args{"--title", "Where", "--folder", "/tmp"}));
    reply("folder", record("path", "/tmp"), 1);
    EXPECT_STREQ(request_folder(nullptr, nullptr), "");
    EXPECT_EQ(arguments("folder"), Args{});
}

TEST_F(DialogsHelperTest, ColourPresetAndCustomColoursKeptForLaterDialogs) {
    const std::string zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    const std::string chosen = "255,7,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    reply("colour", record("colour", "255") + record("custom", chosen));
    EXPECT_EQ(request_colour(), 255);
    EXPECT_EQ(arguments("colour"), (Args{"--initial", "1", "--custom", zeros}));

    reply("colour", "", 1);
    // Cancelling gives -1, which no colour can equal. The arguments checked next show that the
    // custom colours from the first reply were sent again, while --initial is still 1 and not the
    // 255 chosen before.
    EXPECT_EQ(request_colour(), -1);
    EXPECT_EQ(arguments("colour"), (Args{"--initial", "1", "--custom", chosen}));

    // A reply without a valid colour is a failure; one without custom colours keeps them.
    reply("colour", record("colour", "16777216"));
    // 16777216 is 0x1000000, one above the largest 24-bit colour.
    EXPECT_EQ(request_colour(), -1);
    reply("colour", record("colour", "65280"));
    EXPECT_EQ(request_colour(), 0xFF00);
    // Arguments are sent before the reply is read, so this shows that the cancelled and the
    // refused reply both left the custom colours alone.
    EXPECT_EQ(arguments("colour")[3], chosen);
}

TEST_F(DialogsHelperTest, FontPresetFromPointSizeAndChoiceRead) {
    reply("resolution", record("resolution", "120"));
    reply("font",
          record("face", "DejaVu Sans") + record("size", "105") + record("weight", "700") +
              record("italic", "0") + record("colour", "255"),
          1);
    // Status 1 cancels, so the full reply is ignored and the preset remains: the face cut to 31
    // characters, and a height of 12 * 120 / 72 = 20, stored as negative. The helper takes sizes
    // in tenths of a point, hence "120".
    EXPECT_EQ(request_font("An Exceedingly Long Font Face Name Indeed", 12, CF_EFFECTS), 0);
    EXPECT_EQ(dialogs_font_state_height(), -20); // 12 pt at 120 dpi
    EXPECT_EQ(arguments("font"),
              (Args{"--face", "An Exceedingly Long Font Face N", "--size", "120", "--effects"}));
    EXPECT_STREQ(requested_font_name(), "An Exceedingly Long Font Face N");
    EXPECT_EQ(requested_font_size(), 0);

    reply("font", record("face", "DejaVu Sans") + record("size", "105") + record("colour", "255"));
    // The reply has no weight or italic record and is still accepted. Its size of 105 tenths is
    // reported as 10 whole points, but the height uses the full 10.5: 17.5 rounds to 18.
    EXPECT_EQ(request_font("Arial", 10, CF_EFFECTS), 1);
    EXPECT_STREQ(requested_font_name(), "DejaVu Sans");
    EXPECT_EQ(requested_font_size(), 10);
    EXPECT_EQ(requested_font_colour(), 255);
    EXPECT_EQ(dialogs_font_state_height(), -18); // 10.5 pt at 120 dpi

    // Without the effects flag no colour is asked for or kept.
    EXPECT_EQ(request_font(nullptr, 0, 0), 1);
    EXPECT_EQ(arguments("font"), Args{});
    // The same reply with colour 255 is still in place, so the 0 comes from the missing flag.
    EXPECT_EQ(requested_font_colour(), 0);
}

TEST_F(DialogsHelperTest, FontResolutionDefaultsTo96) {
    reply("resolution", "", 2);
    reply("font", "", 1);
    EXPECT_EQ(request_font("Arial", 10, 0), 0);
    // 10 * 96 / 72 is 13.3, rounded to 13. The height is set from the preset even though the font
    // dialog itself is cancelled.
    EXPECT_EQ(dialogs_font_state_height(), -13);
    EXPECT_EQ(arguments("font"), (Args{"--face", "Arial", "--size", "100"}));
}

TEST_F(DialogsHelperTest, PrinterPrintsTheCopyCount) {
    reply("printer", record("copies", "3"));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(request_printer(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Hello 3\n");

    // The copy count is valid here too, but the status cancels the request, so nothing may be
    // printed.
    reply("printer", record("copies", "3"), 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(request_printer(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(DialogsCancelTest, MissingHelperCancelsEverything) {
    ASSERT_TRUE(platform_select("sdl"));
    setenv("VELLANOR_DIALOGS", "/nonexistent/vellanor-dialogs", 1);
    std::string found;
    // A path given in the variable is final: when it does not exist, the search does not go on to
    // other places.
    EXPECT_FALSE(dialogs_helper_find_helper(&found));
    expect_all_cancelled("missing helper");
    unsetenv("VELLANOR_DIALOGS");
}

TEST(DialogsCancelTest, NoDisplayCancelsEverything) {
    std::string helper = std::string(VELLANOR_BUILD_DIR) + "/vellanor-dialogs";
    if (access(helper.c_str(), X_OK) != 0) GTEST_SKIP() << "the helper is not built";
    ASSERT_TRUE(platform_select("sdl"));
    setenv("VELLANOR_DIALOGS", helper.c_str(), 1);
    // The values are copied into strings because the pointers from getenv may not outlive the
    // unsetenv calls below.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    expect_all_cancelled("no display");
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    unsetenv("VELLANOR_DIALOGS");
}

TEST(DialogsCancelTest, HelperFoundBesideTheExecutableOrOnThePath) {
    // The variable would decide the result by itself, so it must be unset for the search to be
    // tested.
    unsetenv("VELLANOR_DIALOGS");
    fs::path folder = fs::temp_directory_path() / ("vellanor-path-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path helper = folder / "vellanor-dialogs";
    std::ofstream(helper) << "#!/bin/sh\nexit 1\n";
    fs::permissions(helper, fs::perms::owner_all);
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The search has to get past a missing folder and an empty entry. The test's folder stands
    // before the old path so that an installed helper is not found first.
    setenv("PATH", ("/nonexistent::" + folder.string() + ":" + old_path).c_str(), 1);
    // One beside the running executable comes first; without it the search path's is found.
    fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "vellanor-dialogs";
    // Which one is expected depends on whether the real helper has been built next to this test
    // program.
    std::string expected = access(beside.c_str(), X_OK) == 0 ? beside.string() : helper.string();
    std::string found;
    EXPECT_TRUE(dialogs_helper_find_helper(&found));
    EXPECT_EQ(found, expected);
    setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(folder);
}

} // namespace
