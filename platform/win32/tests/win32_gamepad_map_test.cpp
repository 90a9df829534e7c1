// The gamepad mapping: XInput's buttons and left stick as the keys the game reads, with the
// stick's hysteresis.
#include "platform/win32/win32_gamepad_map.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <xinput.h>

#include <set>

namespace {

// Checks the mapping in its two steps: `win32_pad_held` turns a reading and the mask held before
// it into a new mask, and `win32_pad_keys` marks that mask's keys in a key table. `keys_of` runs
// both on an empty table and returns the marked indexes as a set, so an extra key fails a test
// just as a missing one does. The caller carries the mask from one reading to the next, and the
// hysteresis depends on it. The constants are indexes into the key table.
constexpr int ESCAPE = 1, SPACE = 57, UP = 200, LEFT = 203, RIGHT = 205, DOWN = 208;

// The keys a reading holds, starting from nothing held.
std::set<int> keys_of(const Win32PadReading& pad, uint32_t held_before = 0) {
    uint8_t keys[PLATFORM_KEY_COUNT] = {};
    win32_pad_keys(win32_pad_held(pad, held_before), keys);
    std::set<int> down;
    for (int k = 0; k < PLATFORM_KEY_COUNT; ++k) {
        if (keys[k] == PLATFORM_KEY_DOWN) down.insert(k);
        // The set holds just the keys equal to PLATFORM_KEY_DOWN, so a stray value would go unseen
        // without this check.
        EXPECT_TRUE(keys[k] == 0 || keys[k] == PLATFORM_KEY_DOWN) << k;
    }
    return down;
}

struct Case {
    const char* what;
    Win32PadReading pad;
    std::set<int> keys;
};

TEST(Win32Gamepad, ButtonsAndStickMapToTheArrowsSpaceAndEscape) {
    // The stick values bracket the press threshold: 16000 must not press and 20000 must. -32768 is
    // tried because it has no positive counterpart in 16 bits.
    const Case cases[] = {
        {"nothing", {0, 0, 0}, {}},
        {"D-pad up", {XINPUT_GAMEPAD_DPAD_UP, 0, 0}, {UP}},
        {"D-pad down", {XINPUT_GAMEPAD_DPAD_DOWN, 0, 0}, {DOWN}},
        {"D-pad left", {XINPUT_GAMEPAD_DPAD_LEFT, 0, 0}, {LEFT}},
        {"D-pad right", {XINPUT_GAMEPAD_DPAD_RIGHT, 0, 0}, {RIGHT}},
        {"A", {XINPUT_GAMEPAD_A, 0, 0}, {SPACE}},
        {"Start", {XINPUT_GAMEPAD_START, 0, 0}, {SPACE}},
        {"B", {XINPUT_GAMEPAD_B, 0, 0}, {ESCAPE}},
        {"Back", {XINPUT_GAMEPAD_BACK, 0, 0}, {ESCAPE}},
        {"X, Y, shoulders, thumbs: nothing",
         {XINPUT_GAMEPAD_X | XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_LEFT_SHOULDER |
              XINPUT_GAMEPAD_RIGHT_SHOULDER | XINPUT_GAMEPAD_LEFT_THUMB |
              XINPUT_GAMEPAD_RIGHT_THUMB,
          0, 0},
         {}},
        {"D-pad up and A together", {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_A, 0, 0}, {UP, SPACE}},
        // XInput's stick: x grows to the right, y upwards.
        {"stick right", {0, 20000, 0}, {RIGHT}},
        {"stick left", {0, -20000, 0}, {LEFT}},
        {"stick up", {0, 0, 20000}, {UP}},
        {"stick down", {0, 0, -20000}, {DOWN}},
        {"stick at the ends", {0, 32767, -32768}, {RIGHT, DOWN}},
        {"stick within the press threshold", {0, 16000, -16000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keys_of(c.pad), c.keys);
    }
}

TEST(Win32Gamepad, TheStickLetsGoOnlyWellInsideWhereItPressed) {
    // The mask after a full press stands for the previous reading below. With it 12000 keeps the
    // key and 5000 drops it, so the release threshold lies between those two, under the press
    // threshold.
    const uint32_t right = win32_pad_held({0, 20000, 0}, 0);
    EXPECT_EQ(keys_of({0, 12000, 0}, right), std::set<int>{RIGHT}) << "held between the thresholds";
    EXPECT_EQ(keys_of({0, 12000, 0}, 0), std::set<int>{}) << "not pressed between them";
    EXPECT_EQ(keys_of({0, 5000, 0}, right), std::set<int>{}) << "let go near the centre";
    // Holding is kept for each direction: -12000 would be far enough to keep LEFT, but only RIGHT
    // was held, so neither key is down.
    EXPECT_EQ(keys_of({0, -12000, 0}, right), std::set<int>{}) << "the other side is not held";
    const uint32_t up = win32_pad_held({0, 0, 20000}, 0);
    EXPECT_EQ(keys_of({0, 0, 12000}, up), std::set<int>{UP});
}

// The pad's keys are added to a table the keyboard has already filled, so `win32_pad_keys` must
// not clear the keys that the pad does not hold.
TEST(Win32Gamepad, KeysTheKeyboardHoldsStay) {
    uint8_t keys[PLATFORM_KEY_COUNT] = {};
    keys[LEFT] = PLATFORM_KEY_DOWN;
    win32_pad_keys(win32_pad_held({XINPUT_GAMEPAD_A, 0, 0}, 0), keys);
    EXPECT_EQ(keys[LEFT], PLATFORM_KEY_DOWN);
    EXPECT_EQ(keys[SPACE], PLATFORM_KEY_DOWN);
}

} // namespace
