// Tests of the command-line rule, the private heap, array blocks, the process services and the
// shutdown sequence on the headless host.
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/arrays.h"
#include "runtime/core/heap.h"
#include "runtime/core/process.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A quoted program name ends at its closing quote and an unquoted one at the first space. The
// spaces after it are skipped, and what follows comes back unchanged.
TEST(CoreProcess, ArgumentTextSkipsTheProgramName) {
    struct Case {
        const char* command_line;
        const char* expected;
    };
    // "vellanor  a  b " gives "a  b ": the two spaces after the name go, while the inner pair and
    // the trailing space stay. A quote that is never closed gives back the whole line, quote
    // included.
    const Case cases[] = {
        {"\"C:\\My Games\\vellanor.exe\"   x", "x"},
        {"C:\\games\\vellanor.exe", ""},
        {"\"C:\\My Games\\vellanor.exe", "\"C:\\My Games\\vellanor.exe"},
        {"vellanor  a  b ", "a  b "},
        {"\"a b\"x y", "x y"},
        {"\"\"", ""},
        {"vellanor\tx", ""}, // only spaces end the name
        {"   x", "x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(process_argument_text(c.command_line), c.expected)
            << "command line [" << c.command_line << "]";
    }
}

TEST(CoreProcess, CommandLineIsRebuiltFromArgv) {
    struct Case {
        std::vector<std::string> argv;
        const char* expected;
        const char* arguments;
    };
    // The name is put in quotes when it holds a space, so that the argument text can be found
    // again. Arguments are joined without quotes, so "y z" can no longer be told from two
    // arguments.
    const Case cases[] = {
        {{"/usr/bin/vellanor"}, "/usr/bin/vellanor", ""},
        {{"/home/me/my games/vellanor", "-x", "y z"},
         "\"/home/me/my games/vellanor\" -x y z",
         "-x y z"},
        {{"./vellanor", "a"}, "./vellanor a", "a"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
        char line[128];
        process_command_line(static_cast<int>(argv.size()), argv.data(), line, sizeof line);
        EXPECT_STREQ(line, c.expected);
        // The rebuilt line must also be readable by the function that skips the name, so the two
        // are checked as a pair.
        EXPECT_STREQ(process_argument_text(line), c.arguments);
    }
}

TEST(CoreProcess, ArgumentTextIsSplitIntoOptionWords) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Spaces and tabs part the words. Quotes are dropped but do not end a word, so "a b"c becomes
    // the one word a bc. An empty pair of quotes still makes an empty word, and an open quote runs
    // to the end of the text.
    const Case cases[] = {
        {"", {}},
        {"-w", {"-w"}},
        {"  --scale\t3  ", {"--scale", "3"}},
        {"-s \"2\" \"a b\"c", {"-s", "2", "a bc"}},
        {"\"\"", {""}},
        {"\"open", {"open"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(process_argument_words(c.text), c.words) << "[" << c.text << "]";
    }
}

TEST(CoreProcess, OptionsAreArgvOnAHostWithoutACommandLine) {
    ASSERT_TRUE(platform_select("headless"));
    char name[] = "vellanor";
    char spaced[] = "a b";
    char* argv[] = {name, spaced};
    std::vector<std::string> storage;
    // Comparing vectors of char* compares addresses, so this demands the argv pointers themselves,
    // not equal copies. "a b" therefore stays one word.
    EXPECT_EQ(process_option_words(2, argv, &storage), (std::vector<char*>{name, spaced}));
    EXPECT_STREQ(process_arguments(2, argv), "a b");
}

TEST(CoreProcess, CommandLineIsCutToItsBuffer) {
    char name[] = "/my games/vellanor";
    char arg[] = "abc";
    char* argv[] = {name, arg};
    char line[8];
    std::memset(line, 'z', sizeof line);
    // A size of 6 leaves five characters and the terminator: the opening quote, "/my" and the
    // space. The 'z' fill makes a write beyond that visible.
    process_command_line(2, argv, line, 6);
    EXPECT_STREQ(line, "\"/my ");
    EXPECT_EQ(line[6], 'z') << "nothing written past the given size";
    process_command_line(2, argv, line, 1);
    EXPECT_STREQ(line, "");
}

class CoreHeap : public ::testing::Test {
  protected:
    void SetUp() override {
        // The failure hook and the heap are shared by the whole process, so both are put back
        // before each test. The byte counts below rely on starting from zero.
        heap_fail_after(-1);
        heap_destroy();
        heap_create(4000);
    }
    // Tests outside this fixture use the same heap and would fail if a failure count were left
    // set.
    void TearDown() override { heap_fail_after(-1); }
};

TEST_F(CoreHeap, BlocksAreCountedFreedAndDestroyedTogether) {
    EXPECT_EQ(heap_bytes_in_use(), 0u);
    uint64_t allocations = heap_allocation_count();
    uint8_t* zeroed = static_cast<uint8_t*>(heap_alloc(300, true));
    void* other = heap_alloc(20, false);
    // A block of zero bytes is still a real, non-null block. It raises the allocation count to
    // three but adds nothing to the 300 + 20 = 320 bytes in use.
    void* third = heap_alloc(0, false);
    ASSERT_NE(zeroed, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(heap_allocation_count(), allocations + 3);
    EXPECT_EQ(heap_bytes_in_use(), 320u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(zeroed[i], 0) << "byte " << i;
    heap_free(other);
    EXPECT_EQ(heap_bytes_in_use(), 300u);
    heap_free(nullptr);
    // The first and third blocks are still held here. Destroying the heap releases them, so their
    // pointers must not be used afterwards.
    heap_destroy();
    EXPECT_EQ(heap_bytes_in_use(), 0u);

    // A destroyed heap is made again by the next block.
    void* again = heap_alloc(8, false);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(heap_bytes_in_use(), 8u);
}

TEST_F(CoreHeap, FreedBlocksDoNotAccumulate) {
    for (int i = 0; i < 10000; ++i) heap_free(heap_alloc(64 + i % 32, false));
    EXPECT_EQ(heap_bytes_in_use(), 0u);
}

TEST_F(CoreHeap, FailureHookFailsLaterAllocations) {
    // The count is the number of allocations that still succeed. After those two, allocations fail
    // until -1 lifts the limit.
    heap_fail_after(2);
    EXPECT_NE(heap_alloc(4, false), nullptr);
    EXPECT_NE(heap_alloc(4, false), nullptr);
    EXPECT_EQ(heap_alloc(4, false), nullptr);
    EXPECT_EQ(heap_alloc(4, false), nullptr);
    heap_fail_after(-1);
    EXPECT_NE(heap_alloc(4, false), nullptr);
    // Three blocks of 4 bytes succeeded; the two failed requests must not be counted.
    EXPECT_EQ(heap_bytes_in_use(), 12u);
}

TEST_F(CoreHeap, OneDimensionalArrayBlock) {
    // The second argument is the highest index, not the number of elements, so 5 gives six
    // records.
    uint8_t* ladies = static_cast<uint8_t*>(array_alloc(16, 5, ARRAY_KIND_RECORD));
    ASSERT_NE(ladies, nullptr);
    // The pointer handed out is that of element 0. The two header words lie in the 8 bytes before
    // it, and they count towards the heap's bytes: 8 + 96 = 104.
    const int32_t* header = reinterpret_cast<const int32_t*>(ladies) - 2;
    EXPECT_EQ(header[0], 5) << "count word";
    EXPECT_EQ(header[1], ARRAY_KIND_RECORD) << "kind code";
    // Six records: index 5 is the block's last, index 6 lies outside it.
    EXPECT_EQ(heap_bytes_in_use(), 8u + 6 * 16);
    for (int i = 0; i < 6 * 16; ++i) ASSERT_EQ(ladies[i], 0) << "byte " << i;
    ladies[5 * 16 + 15] = 1;
}

TEST_F(CoreHeap, MultiDimensionalArrayBlock) {
    int32_t bounds[2] = {13, 14};
    // The bounds array is also an output: each size is replaced by the step of its index, which is
    // the product of the sizes after it. The last entry has none after it and is left alone.
    int32_t* grid = static_cast<int32_t*>(array_alloc_dims(4, bounds, 2, ARRAY_KIND_INT32));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(bounds[0], 14) << "stride of the first index";
    EXPECT_EQ(bounds[1], 14) << "the last keeps its size";
    EXPECT_EQ(grid[-2], 182);
    EXPECT_EQ(grid[-1], ARRAY_KIND_INT32);
    // The count word is the product 13 * 14 = 182, and one element more than that is allocated, as
    // in the one-dimensional block.
    EXPECT_EQ(heap_bytes_in_use(), 8u + 183 * 4) << "183 integers";
    for (int i = 0; i < 183; ++i) ASSERT_EQ(grid[i], 0) << "element " << i;
    EXPECT_EQ(12 * bounds[0] + 13, 181) << "element (12, 13)";

    int32_t cube[3] = {2, 3, 4};
    int32_t* block = static_cast<int32_t*>(array_alloc_dims(4, cube, 3, ARRAY_KIND_INT32));
    ASSERT_NE(block, nullptr);
    // For 2 x 3 x 4 the first index steps by 3 * 4 = 12 and the second by 4, while the count word
    // is the full product, 24.
    EXPECT_EQ(cube[0], 12);
    EXPECT_EQ(cube[1], 4);
    EXPECT_EQ(cube[2], 4);
    EXPECT_EQ(block[-2], 24);
}

TEST_F(CoreHeap, ArrayWithoutMemoryIsNull) {
    // The next allocation fails at once. The result must be a true null, not null moved on by the
    // 8 header bytes.
    heap_fail_after(0);
    EXPECT_EQ(array_alloc(4, 10, ARRAY_KIND_INT32), nullptr);
}

TEST_F(CoreHeap, PrologueMakesTheWorkspace) {
    heap_destroy();
    runtime_prologue();
    char* begin = str_workspace_begin();
    EXPECT_EQ(str_cursor(), begin);
    // At least the workspace size, so the test does not depend on other blocks the prologue may
    // take.
    EXPECT_GE(heap_bytes_in_use(), size_t{STR_WORKSPACE_SIZE});
    for (int32_t i = 0; i < STR_WORKSPACE_SIZE; ++i) ASSERT_EQ(begin[i], 0) << "byte " << i;
}

// The headless host, fresh, with an exit hook that reports what is left of the heap.
void report_exit(int32_t code, void*) {
    // Death tests match what the child process writes to stderr, so the report goes there.
    std::fprintf(stderr, "exit %d, heap %zu\n", code, heap_bytes_in_use());
}

void use_headless() {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    HeadlessHooks hooks = {};
    hooks.exit = report_exit;
    headless_set_hooks(hooks);
}

TEST(CoreProcessServices, MessageBoxAndSleepGoToTheHost) {
    use_headless();
    std::string seen;
    HeadlessHooks hooks = {};
    hooks.message = [](const char* caption, const char* text, void* user) {
        *static_cast<std::string*>(user) = std::string(caption) + "|" + text;
    };
    // The hook writes through this pointer to a local string, so it must not be called once the
    // test has ended.
    hooks.user = &seen;
    headless_set_hooks(hooks);
    EXPECT_EQ(message_box("Error", 0, "No display"), 1);
    EXPECT_EQ(seen, "Error|No display");

    int64_t before = headless_clock_us();
    sleep_ms(50);
    // The host's clock counts microseconds: 50 ms is 50 * 1000. The difference is checked, so its
    // starting value does not matter.
    EXPECT_EQ(headless_clock_us() - before, 50000);
    headless_reset();
}

using CoreProcessDeathTest = CoreHeap;

// The statement runs in a child process, so its exit and heap changes do not reach the parent. The
// 100 bytes are left unfreed on purpose: "heap 0" shows that the heap is gone before the host's
// exit hook runs.
TEST_F(CoreProcessDeathTest, GameExitDestroysTheHeapAndExitsWithZero) {
    EXPECT_EXIT(
        {
            use_headless();
            runtime_prologue();
            heap_alloc(100, false);
            game_exit();
        },
        ::testing::ExitedWithCode(0), "exit 0, heap 0\n");
}

// Returns without calling game_exit, so the exit line expected from it must come from
// process_entry.
void returning_body() {
    runtime_prologue();
    std::fprintf(stderr, "body ran\n");
}

void failing_start_body() {
    runtime_prologue();
    message_box("Error", 0, "Could not start");
    game_exit();
}

TEST_F(CoreProcessDeathTest, EntryRunsTheBodyAndEndsInTheShutdown) {
    char name[] = "/my games/vellanor";
    char* argv[] = {name, nullptr};
    EXPECT_EXIT(
        {
            use_headless();
            process_entry(1, argv, returning_body);
        },
        ::testing::ExitedWithCode(0), "body ran\nexit 0, heap 0\n");
    // This body leaves through game_exit and never returns to process_entry. With no message hook
    // set, the host writes the box to stderr as caption, colon and text.
    EXPECT_EXIT(
        {
            use_headless();
            process_entry(1, argv, failing_start_body);
        },
        ::testing::ExitedWithCode(0), "Error: Could not start\nexit 0, heap 0\n");
}

} // namespace
