// Tests of the string workspace, the string operations, string variables and memory access.
#include "runtime/core/heap.h"
#include "runtime/core/memory.h"
#include "runtime/core/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// A fresh private heap and workspace for every case.
class CoreStrings : public ::testing::Test {
  protected:
    // The order matters: the workspace is itself a heap block, so it must be made after the old
    // heap is destroyed and the new one created.
    void SetUp() override {
        heap_fail_after(-1);
        heap_destroy();
        heap_create(4000);
        str_workspace_init();
    }
    void TearDown() override { heap_fail_after(-1); }
};

std::string text(const char* s) {
    // Null gets a text of its own, so a comparison can tell a missing string from an empty one.
    return s ? std::string(s) : std::string("<none>");
}

// The text of the expression built since `mark`.
std::string since(char* mark) {
    // Operations append at the cursor, each starting on the terminator of the one before. Reading
    // from the mark thus gives the joined text up to the first zero byte.
    return std::string(mark);
}

TEST_F(CoreStrings, ValueWrapsByteDifferencesAndSums) {
    struct Case {
        const char* s;
        int32_t expected;
    };
    // Each byte less '0' is kept as an unsigned byte and added to ten times the sum. In "12a", 'a'
    // gives 97 - 48 = 49, so 120 + 49 = 169. In " 5", the space gives 32 - 48 = -16, which wraps
    // to 240, so 2400 + 5 = 2405. One leading minus negates the result; a second counts as a digit
    // of 253. The sum wraps at 32 bits, so 4294967296 gives 0.
    const Case cases[] = {
        {"12", 12},
        {"-42", -42},
        {"12a", 169},
        {" 5", 2405},
        {"+5", 2515},
        {"1.5", 2645},
        {"", 0},
        {"-", 0},
        {"2147483648", INT32_MIN},
        {"4294967296", 0},
        {"-2147483648", INT32_MIN},
        {"--1", -2531},
        {"0007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str_val(c.s), c.expected) << "str_val(\"" << c.s << "\")";
    }
    EXPECT_EQ(str_val(nullptr), 0);
}

TEST_F(CoreStrings, MidLeftRightCutToTheSource) {
    struct Case {
        const char* name;
        char* (*op)(const char*, int32_t, int32_t);
        const char* s;
        int32_t a, b;
        const char* expected;
    };
    // The wrappers give the three operations one signature so that they fit one table; left and
    // right ignore the last argument.
    auto mid = [](const char* s, int32_t a, int32_t b) { return str_mid(s, a, b); };
    auto left = [](const char* s, int32_t a, int32_t) { return str_left(s, a); };
    auto right = [](const char* s, int32_t a, int32_t) { return str_right(s, a); };
    // Positions count from 1. A start below 1 is moved to 1 without shortening the length, so -7
    // with length 1 still gives "A". A start past the end, or a length of zero or less, gives an
    // empty string, and so does a null source.
    const Case cases[] = {
        {"mid SCORE 2,3", mid, "SCORE", 2, 3, "COR"}, {"mid ABC 0,2", mid, "ABC", 0, 2, "AB"},
        {"mid ABC -7,1", mid, "ABC", -7, 1, "A"},     {"mid ABC 4,1", mid, "ABC", 4, 1, ""},
        {"mid ABC 9,1", mid, "ABC", 9, 1, ""},        {"mid ABC 1,0", mid, "ABC", 1, 0, ""},
        {"mid ABC 2,-1", mid, "ABC", 2, -1, ""},      {"mid ABC 3,5", mid, "ABC", 3, 5, "C"},
        {"mid none", mid, nullptr, 1, 3, ""},         {"left ABC 2", left, "ABC", 2, 0, "AB"},
        {"left ABC 9", left, "ABC", 9, 0, "ABC"},     {"left ABC 0", left, "ABC", 0, 0, ""},
        {"left none", left, nullptr, 2, 0, ""},       {"right ABC 2", right, "ABC", 2, 0, "BC"},
        {"right ABC 9", right, "ABC", 9, 0, "ABC"},   {"right ABC -1", right, "ABC", -1, 0, ""},
        {"right none", right, nullptr, 2, 0, ""},
    };
    for (const Case& c : cases) {
        char* before = str_cursor();
        char* result = c.op(c.s, c.a, c.b);
        EXPECT_EQ(result, before) << c.name << ": the result starts at the cursor";
        EXPECT_EQ(text(result), c.expected) << c.name;
        EXPECT_EQ(str_cursor(), result + std::strlen(c.expected))
            << c.name << ": the cursor ends on the terminator";
        // Putting the cursor back gives each case the same starting point.
        str_set_cursor(before);
    }
}

TEST_F(CoreStrings, FindPositions) {
    struct Case {
        const char* s;
        const char* pattern;
        int32_t start, expected;
    };
    // Results count from 1, and 0 means not found. A start of 0 searches from the first byte. An
    // empty pattern is found at the start itself, up to one past the last byte: in "ABC" a start
    // of 4 gives 4, but 5 gives 0.
    const Case cases[] = {
        {"ABCABC", "C", 4, 6}, {"ABCABC", "C", 1, 3}, {"ABCABC", "BC", 0, 2}, {"ABC", "", 2, 2},
        {"ABC", "", 4, 4},     {"ABC", "", 5, 0},     {"ABC", "c", 1, 0},     {"ABC", "ABCD", 1, 0},
        {"ABC", "C", 4, 0},    {"AAB", "AB", 1, 2},   {"", "", 1, 1},         {"", "A", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str_find(c.s, c.pattern, c.start), c.expected)
            << "str_find(\"" << c.s << "\", \"" << c.pattern << "\", " << c.start << ")";
    }
    EXPECT_EQ(str_find(nullptr, "A", 1), 0);
    EXPECT_EQ(str_find("A", nullptr, 1), 0);
}

TEST_F(CoreStrings, CaseMappingCoversTheWholeUpperRanges) {
    struct Case {
        const char* s;
        const char* lower;
        const char* upper;
    };
    // Mapping is by byte range: A-Z and C0-DF move up by 0x20 to lower case, a-z and E0-FF move
    // back down. There are no gaps in the upper ranges, so D7 and F7 map to each other although
    // they are not letters in Latin-1.
    const Case cases[] = {
        {"Hello, World 09", "hello, world 09", "HELLO, WORLD 09"},
        {"@[`{", "@[`{", "@[`{"}, // neighbours of the letter ranges
        {"\xBF\xC0\xDF", "\xBF\xE0\xFF", "\xBF\xC0\xDF"},
        {"\xD7\xF7", "\xF7\xF7", "\xD7\xD7"},
        {"\xFF\xE0", "\xFF\xE0", "\xDF\xC0"},
    };
    for (const Case& c : cases) {
        char* mark = str_cursor();
        EXPECT_EQ(text(str_lcase(c.s)), c.lower) << "lcase of " << c.s;
        EXPECT_EQ(text(str_ucase(c.s)), c.upper) << "ucase of " << c.s;
        str_set_cursor(mark);
    }
    EXPECT_EQ(text(str_lcase(nullptr)), "");
    EXPECT_EQ(text(str_ucase(nullptr)), "");
}

TEST_F(CoreStrings, TrimsRemoveSpacesOnly) {
    struct Case {
        const char* s;
        const char* left;
        const char* right;
    };
    // A tab is not a space here, so it stays and also stops the trimming. Text made of spaces
    // alone becomes empty from either side.
    const Case cases[] = {
        {"  a b  ", "a b  ", "  a b"}, {"    ", "", ""}, {"", "", ""},
        {"\ta\t", "\ta\t", "\ta\t"},   {"x", "x", "x"},
    };
    for (const Case& c : cases) {
        char* mark = str_cursor();
        EXPECT_EQ(text(str_ltrim(c.s)), c.left) << "ltrim of [" << c.s << "]";
        EXPECT_EQ(text(str_rtrim(c.s)), c.right) << "rtrim of [" << c.s << "]";
        str_set_cursor(mark);
    }
    EXPECT_EQ(text(str_ltrim(nullptr)), "");
    EXPECT_EQ(text(str_rtrim(nullptr)), "");
}

TEST_F(CoreStrings, NumbersToText) {
    struct Case {
        int32_t value;
        const char* decimal;
        const char* hex;
    };
    // Hex shows the 32-bit pattern as unsigned, in capitals and without leading zeros, so -5 is
    // FFFFFFFB. INT32_MIN is the decimal edge case, since its positive value does not fit in 32
    // bits.
    const Case cases[] = {
        {0, "0", "0"},
        {-5, "-5", "FFFFFFFB"},
        {255, "255", "FF"},
        {-1, "-1", "FFFFFFFF"},
        {INT32_MAX, "2147483647", "7FFFFFFF"},
        {INT32_MIN, "-2147483648", "80000000"},
        {48879, "48879", "BEEF"},
    };
    for (const Case& c : cases) {
        char* mark = str_cursor();
        EXPECT_EQ(text(str_of_int(c.value)), c.decimal) << c.value;
        EXPECT_EQ(text(hex_of_int(c.value)), c.hex) << c.value;
        // The second result starts on the first one's terminator, so -5 leaves "-5FFFFFFFB" at the
        // mark.
        EXPECT_EQ(since(mark), std::string(c.decimal) + c.hex) << "results append";
        str_set_cursor(mark);
    }
}

TEST_F(CoreStrings, AscAndChr) {
    // The first byte is read as unsigned: E9 is 233, not -23.
    EXPECT_EQ(str_asc("\xE9t\xE9"), 233);
    EXPECT_EQ(str_asc("A"), 65);
    EXPECT_EQ(str_asc(""), 0);
    EXPECT_EQ(str_asc(nullptr), 0);

    char* mark = str_cursor();
    // 321 is 256 + 65, so the low byte is 65, the letter A. The negative case agrees: -191 is -256
    // + 65.
    char* a = str_chr(321);
    EXPECT_EQ(text(a), "A");
    EXPECT_EQ(str_cursor(), mark + 1);
    EXPECT_EQ(text(str_chr(-191)), "A") << "only the low byte counts";
    str_set_cursor(mark);

    // A zero byte: empty, yet the cursor moves one byte, so later text lies behind it.
    char* zero = str_chr(256);
    EXPECT_EQ(zero, mark);
    EXPECT_EQ(str_len(zero), 0);
    EXPECT_EQ(str_cursor(), mark + 1);
    // The new text starts at mark + 1. The zero byte at the mark stays in front of it, so a reader
    // starting at the mark sees an empty string.
    str_append("xy");
    EXPECT_EQ(str_len(mark), 0) << "the expression's text ends at the zero byte";
    EXPECT_EQ(text(mark + 1), "xy");
}

TEST_F(CoreStrings, TheGamesFileNameExpression) {
    char* start = str_cursor();
    char* mark = str_cursor();
    str_append("data\\bee");
    str_of_int(20);
    str_append(".bmp");
    EXPECT_EQ(since(mark), "data\\bee20.bmp");
    // The text takes 8 + 2 + 4 = 14 bytes, so its terminator is at mark + 14. Moving one further
    // keeps that terminator from being overwritten, and the next result starts at mark + 15.
    str_set_cursor(str_cursor() + 1); // the argument step: work inside the call goes behind
    char* inside = str_of_int(7);
    EXPECT_EQ(inside, mark + 15);
    EXPECT_EQ(since(mark), "data\\bee20.bmp") << "work inside the call leaves the argument";
    str_set_cursor(mark);
    EXPECT_EQ(str_cursor(), start);
    // The old "data" text still lies here, so the zero byte checked below shows that the
    // terminator was really written.
    str_append(nullptr);
    EXPECT_EQ(str_cursor(), start) << "appending none writes a terminator only";
    EXPECT_EQ(*start, 0);
}

// Each operation applied to a source that ends exactly at the cursor gives the same text as
// for a copy of that source elsewhere.
TEST_F(CoreStrings, SourceEndingAtTheCursorIsReadAsItWas) {
    struct Case {
        const char* name;
        const char* source;
        char* (*op)(const char*);
        const char* expected;
    };
    // Each entry returns the start of its result. For append that is the cursor taken before the
    // call.
    const Case cases[] = {
        {"append", "abc",
         [](const char* s) {
             char* start = str_cursor();
             str_append(s);
             return start;
         },
         "abc"},
        {"ucase", "ab1", [](const char* s) { return str_ucase(s); }, "AB1"},
        {"lcase", "AB1", [](const char* s) { return str_lcase(s); }, "ab1"},
        {"ltrim", "  ab", [](const char* s) { return str_ltrim(s); }, "ab"},
        {"rtrim", "ab  ", [](const char* s) { return str_rtrim(s); }, "ab"},
        {"mid", "abcd", [](const char* s) { return str_mid(s, 2, 99); }, "bcd"},
        {"left", "abcd", [](const char* s) { return str_left(s, 99); }, "abcd"},
        {"right", "abcd", [](const char* s) { return str_right(s, 3); }, "bcd"},
        {"peek string", "abcd",
         [](const char* s) { return mem_peek_string(reinterpret_cast<intptr_t>(s)); }, "abcd"},
    };
    for (const Case& c : cases) {
        char* mark = str_cursor();
        EXPECT_EQ(text(c.op(c.source)), c.expected) << c.name << " of a text elsewhere";
        str_set_cursor(mark);
        str_append(c.source);
        // The source now lies at the mark and its terminator is at the cursor, where the result's
        // first byte goes. An operation must know the source's length before it writes; otherwise
        // it loses the end of the source and runs on into its own output.
        EXPECT_EQ(text(c.op(mark)), c.expected) << c.name << " of the text just built";
        EXPECT_EQ(since(mark), std::string(c.source) + c.expected)
            << c.name << ": the expression's text";
        str_set_cursor(mark);
    }
    // The case named by the game's own use: a number upper-cased in the same expression.
    char* mark = str_cursor();
    // The eight digits stay in place and their upper-case copy follows, which makes sixteen F's.
    // The inner result is not replaced.
    str_ucase(hex_of_int(-1));
    EXPECT_EQ(since(mark), "FFFFFFFFFFFFFFFF");
    str_set_cursor(mark);
    str_ltrim(str_of_int(42));
    EXPECT_EQ(since(mark), "4242");
}

TEST_F(CoreStrings, AssignStoresTheExpressionAndRestoresTheCursor) {
    char* variable = nullptr;
    char* mark = str_cursor();
    str_append("ab");
    str_of_int(3);
    str_assign(&variable, mark);
    EXPECT_EQ(text(variable), "ab3");
    EXPECT_EQ(str_cursor(), mark);
    // "ab3" takes 3 bytes and a terminator on top of the workspace block.
    EXPECT_EQ(heap_bytes_in_use(), size_t{STR_WORKSPACE_SIZE} + 4);

    // The variable's own old value in its new expression; the old block is given back.
    str_append(variable);
    str_append("-");
    str_append(variable);
    // The old value was copied into the workspace by the appends, so its block can be freed. The
    // count shows the new 7 + 1 = 8 bytes and no longer the old 4.
    str_assign(&variable, mark);
    EXPECT_EQ(text(variable), "ab3-ab3");
    EXPECT_EQ(heap_bytes_in_use(), size_t{STR_WORKSPACE_SIZE} + 8);

    // An empty expression gives an empty string, not none; so does one with no piece at all,
    // though older text still lies at the mark.
    str_append("");
    str_assign(&variable, mark);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(str_len(variable), 0);
    EXPECT_EQ(str_asc(variable), 0);
    str_append("stale");
    str_set_cursor(mark);
    // The cursor equals the mark, so the expression is empty even though "stale" can still be read
    // there. The assignment must go by the cursor and not by the bytes at the mark.
    str_assign(&variable, mark);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(str_len(variable), 0);
    EXPECT_EQ(str_asc(variable), 0);
    EXPECT_EQ(heap_bytes_in_use(), size_t{STR_WORKSPACE_SIZE} + 1);
}

TEST_F(CoreStrings, ParamCopyOwnsItsText) {
    char source[] = "letters";
    char* local = nullptr;
    str_param_copy(&local, source);
    // Changing the caller's text after the copy shows that the local does not share its storage.
    source[0] = 'X';
    EXPECT_EQ(text(local), "letters");
    EXPECT_NE(local, source);
    // Freeing also sets the pointer to null, and the byte count falls back to the workspace alone.
    str_param_free(&local);
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(heap_bytes_in_use(), size_t{STR_WORKSPACE_SIZE});

    str_param_copy(&local, nullptr);
    EXPECT_EQ(local, nullptr) << "none stays none";
}

TEST_F(CoreStrings, HeapFailureLeavesTheVariableNone) {
    char* variable = nullptr;
    char* mark = str_cursor();
    str_append("old");
    str_assign(&variable, mark);
    ASSERT_NE(variable, nullptr);

    // With the next allocation failing, the assignment still frees the old value and puts the
    // cursor back. The variable ends as null, not as a pointer to the freed block.
    heap_fail_after(0);
    str_append("new");
    str_assign(&variable, mark);
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(str_cursor(), mark);
    EXPECT_EQ(heap_bytes_in_use(), size_t{STR_WORKSPACE_SIZE}) << "the old block was freed";

    char* local = nullptr;
    str_param_copy(&local, "text");
    EXPECT_EQ(local, nullptr);
    heap_fail_after(-1);
    str_param_copy(&local, "text");
    EXPECT_EQ(text(local), "text");
}

// Text that does not fit is cut so that its terminator lands on the workspace's last byte.
TEST_F(CoreStrings, NothingIsWrittenPastTheWorkspace) {
    char* begin = str_workspace_begin();
    // The last usable byte is reserved for a terminator, so the workspace holds at most its size
    // less one byte of text.
    char* last = str_workspace_end() - 1;
    ASSERT_EQ(str_workspace_end() - begin, STR_WORKSPACE_SIZE);
    const std::string long_text(STR_WORKSPACE_SIZE + 100, 'q');

    str_append(long_text.c_str());
    EXPECT_EQ(str_cursor(), last);
    EXPECT_EQ(*last, 0);
    EXPECT_EQ(str_len(begin), STR_WORKSPACE_SIZE - 1);

    struct Case {
        const char* name;
        char* (*op)();
    };
    // The single character from chr just fits the one byte of room set up below; the other
    // operations produce more and must be cut.
    const Case cases[] = {
        {"append",
         [] {
             str_append("wxyz");
             return str_cursor();
         }},
        {"of_int", [] { return str_of_int(-123456); }},
        {"hex", [] { return hex_of_int(-1); }},
        {"chr", [] { return str_chr(65); }},
        {"mid", [] { return str_mid("wxyz", 1, 4); }},
        {"left", [] { return str_left("wxyz", 4); }},
        {"right", [] { return str_right("wxyz", 4); }},
        {"lcase", [] { return str_lcase("WXYZ"); }},
        {"ucase", [] { return str_ucase("wxyz"); }},
        {"ltrim", [] { return str_ltrim(" wxyz"); }},
        {"rtrim", [] { return str_rtrim("wxyz "); }},
        {"peek string", [] { return mem_peek_string(reinterpret_cast<intptr_t>("wxyz")); }},
    };
    for (const Case& c : cases) {
        // Two bytes of room: one byte of text, then the terminator on the last byte.
        str_set_cursor(last - 1);
        c.op();
        EXPECT_EQ(str_cursor(), last) << c.name;
        EXPECT_EQ(*last, 0) << c.name;
        EXPECT_EQ(str_len(last - 1), 1) << c.name;

        // A cursor already on the last byte writes the terminator only.
        str_set_cursor(last);
        // With no room left, the result is empty and the cursor must not move past the end.
        c.op();
        EXPECT_EQ(str_cursor(), last) << c.name;
        EXPECT_EQ(*last, 0) << c.name;
    }

    // Moving the cursor one past a terminator on the last byte keeps it on the last byte.
    str_set_cursor(last + 1);
    EXPECT_EQ(str_cursor(), last);

    // An expression cut at the end is still assigned whole as far as it went.
    char* variable = nullptr;
    // Going back to the start drops the earlier text, so the assignment must copy the full size
    // less one byte, the longest text an expression can hold.
    str_set_cursor(begin);
    str_append(long_text.c_str());
    str_assign(&variable, begin);
    EXPECT_EQ(str_len(variable), STR_WORKSPACE_SIZE - 1);
    str_param_free(&variable);
}

TEST_F(CoreStrings, WorkspaceStartsZeroFilledWithTheCursorAtItsStart) {
    char* begin = str_workspace_begin();
    EXPECT_EQ(str_cursor(), begin);
    // The assertion stops at the first wrong byte instead of reporting thousands.
    for (int32_t i = 0; i < STR_WORKSPACE_SIZE; ++i) {
        ASSERT_EQ(begin[i], 0) << "byte " << i;
    }
}

TEST_F(CoreStrings, MemoryPeeksAndPokes) {
    alignas(8) uint8_t bytes[16] = {};
    intptr_t at = reinterpret_cast<intptr_t>(bytes);

    // Only the low byte, FE, is stored. Read back as signed it is 254 - 256 = -2.
    mem_poke_byte(at, 0x1FE);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(mem_peek_byte(at), -2) << "bytes are sign-extended";
    // The low 16 bits are 8001, stored low byte first as 01 80. Read back as signed they give
    // 32769 - 65536 = -32767.
    mem_poke_word(at + 1, 0x18001); // unaligned on purpose
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 0x80);
    EXPECT_EQ(bytes[3], 0x00) << "only the low 16 bits are stored";
    EXPECT_EQ(mem_peek_word(at + 1), -32767);
    mem_poke_long(at + 5, INT32_MIN + 7);
    EXPECT_EQ(mem_peek_long(at + 5), INT32_MIN + 7);

    // The return value counts the text without its terminator. The text fills bytes 9 to 11 and
    // the terminator takes byte 12.
    EXPECT_EQ(mem_poke_string(at + 9, "hey"), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 9)), "hey");
    // This overwrites the terminator of "hey". The null poke must put a zero back, and the later
    // peek of "hey" relies on it.
    bytes[12] = 'x';
    EXPECT_EQ(mem_poke_string(at + 12, nullptr), 0);
    EXPECT_EQ(bytes[12], 0) << "none stores a terminator";

    char* mark = str_cursor();
    EXPECT_EQ(text(mem_peek_string(at + 9)), "hey");
    // Address 0 is treated as no string: it gives empty text, so the expression still reads "hey".
    EXPECT_EQ(text(mem_peek_string(0)), "");
    EXPECT_EQ(since(mark), "hey");
}

} // namespace
