// The SDL key table: SDL scancodes (USB usage numbers) to DirectInput scan codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>

// From platform/sdl/sdl_internal.h, which needs SDL's headers; the values below are SDL's
// scancode numbers written out, so the table is checked against them independently.
int32_t sdl_dik_from_scancode(int32_t sdl_scancode);

namespace {

// One row of the table: the scancode passed in, the scan code expected back, and a name that
// serves as both the test's suffix and its printed form.
struct KeyCase {
    const char* name;
    int32_t sdl;
    int32_t dik;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the struct's raw bytes; it has to stay in KeyCase's namespace.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeys, MapsToTheScanCodeOfTheKeysPosition) {
    EXPECT_EQ(sdl_dik_from_scancode(GetParam().sdl), GetParam().dik);
}

// The generator's names become part of the test names, so each must be unique within its suite and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(GameKeys, SdlKeys,
                         testing::Values(KeyCase{"Escape", 41, 1}, KeyCase{"Space", 44, 57},
                                         KeyCase{"Up", 82, 200}, KeyCase{"Left", 80, 203},
                                         KeyCase{"Right", 79, 205}, KeyCase{"Down", 81, 208}),
                         [](const auto& info) { return std::string(info.param.name); });

// Several keys differ from a twin only by 128 in the scan code: left Ctrl is 29 and right Ctrl
// 157, Return 28 and keypad Enter 156.
INSTANTIATE_TEST_SUITE_P(
    OtherKeys, SdlKeys,
    testing::Values(
        KeyCase{"A", 4, 30}, KeyCase{"Q", 20, 16}, KeyCase{"M", 16, 50}, KeyCase{"Z", 29, 44},
        KeyCase{"Digit1", 30, 2}, KeyCase{"Digit0", 39, 11}, KeyCase{"Return", 40, 28},
        KeyCase{"Backspace", 42, 14}, KeyCase{"Tab", 43, 15}, KeyCase{"Minus", 45, 12},
        KeyCase{"Grave", 53, 41}, KeyCase{"Backslash", 49, 43}, KeyCase{"Slash", 56, 53},
        KeyCase{"Semicolon", 51, 39}, KeyCase{"CapsLock", 57, 58}, KeyCase{"F1", 58, 59},
        KeyCase{"F10", 67, 68}, KeyCase{"F11", 68, 87}, KeyCase{"F12", 69, 88},
        KeyCase{"F13", 104, 100}, KeyCase{"F15", 106, 102}, KeyCase{"PrintScreen", 70, 183},
        KeyCase{"ScrollLock", 71, 70}, KeyCase{"Pause", 72, 197}, KeyCase{"Insert", 73, 210},
        KeyCase{"Home", 74, 199}, KeyCase{"PageUp", 75, 201}, KeyCase{"Delete", 76, 211},
        KeyCase{"End", 77, 207}, KeyCase{"PageDown", 78, 209}, KeyCase{"NumLock", 83, 69},
        KeyCase{"KeypadDivide", 84, 181}, KeyCase{"KeypadMultiply", 85, 55},
        KeyCase{"KeypadMinus", 86, 74}, KeyCase{"KeypadPlus", 87, 78},
        KeyCase{"KeypadEnter", 88, 156}, KeyCase{"Keypad1", 89, 79}, KeyCase{"Keypad7", 95, 71},
        KeyCase{"Keypad0", 98, 82}, KeyCase{"KeypadPeriod", 99, 83},
        KeyCase{"IsoBackslash", 100, 86}, KeyCase{"Apps", 101, 221}, KeyCase{"LeftCtrl", 224, 29},
        KeyCase{"LeftShift", 225, 42}, KeyCase{"LeftAlt", 226, 56},
        KeyCase{"LeftWindows", 227, 219}, KeyCase{"RightCtrl", 228, 157},
        KeyCase{"RightShift", 229, 54}, KeyCase{"RightAlt", 230, 184},
        KeyCase{"RightWindows", 231, 220}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero is the answer for no code, both for a scancode in range without one (F16) and for numbers
// outside 0 to 511, which must not index past a table.
INSTANTIATE_TEST_SUITE_P(NoCode, SdlKeys,
                         testing::Values(KeyCase{"Unknown", 0, 0}, KeyCase{"F16", 107, 0},
                                         KeyCase{"Negative", -1, 0}, KeyCase{"PastTheEnd", 512, 0},
                                         KeyCase{"Huge", 1 << 30, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two keys share a scan code only where they are one key position under two names.
TEST(SdlKeyTable, EachCodeBelongsToOneKeyPosition) {
    // Each pair holds the lower scancode first, because the loop below climbs and looks up
    // {earlier, later}; a pair written the other way round would never match.
    const std::set<std::pair<int32_t, int32_t>> aliases = {
        {49, 50},   // backslash and the ISO hash key in its place
        {70, 154},  // PrintScreen and SysRq
        {127, 262}, // mute and the media mute key
    };
    std::map<int32_t, int32_t> first_of_code;
    int32_t mapped = 0;
    for (int32_t sdl = 0; sdl < 512; ++sdl) {
        int32_t dik = sdl_dik_from_scancode(sdl);
        ASSERT_GE(dik, 0);
        ASSERT_LT(dik, 256);
        // Many scancodes give 0, so without this skip they would be reported as sharing a code.
        if (dik == 0) continue;
        ++mapped;
        // emplace keeps an existing entry: 49 stores code 43, then 50 gives 43 again, fresh is
        // false and {49, 50} is looked up.
        auto [it, fresh] = first_of_code.emplace(dik, sdl);
        if (!fresh) {
            EXPECT_TRUE(aliases.count({it->second, sdl}))
                << "scancodes " << it->second << " and " << sdl << " both give " << dik;
        }
    }
    // A table of nothing but zeros would pass the loop, so this sets a floor. It counts scancodes,
    // so both halves of an alias count.
    EXPECT_GE(mapped, 104) << "a full keyboard's keys all have codes";
}

} // namespace
