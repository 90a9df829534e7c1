// The gamepad mapping: XInput's buttons and left stick to the arrows, space and Escape.
#include "platform/win32/win32_gamepad_map.h"

#include "platform/key_codes.h"

namespace {

// The stick counts as pushed beyond PRESS and as let go within RELEASE.
constexpr int32_t STICK_PRESS = 16384;
constexpr int32_t STICK_RELEASE = 8192;

enum PadSource : uint32_t {
    SOURCE_STICK_UP,
    SOURCE_STICK_DOWN,
    SOURCE_STICK_LEFT,
    SOURCE_STICK_RIGHT,
    SOURCE_BUTTONS, // then one source per button bit of XInput, bit b at SOURCE_BUTTONS + b
};

constexpr uint32_t BUTTON_BITS = 16;
constexpr uint32_t SOURCE_COUNT = SOURCE_BUTTONS + BUTTON_BITS;

// XInput's button bits.
constexpr uint32_t PAD_DPAD_UP = 0, PAD_DPAD_DOWN = 1, PAD_DPAD_LEFT = 2, PAD_DPAD_RIGHT = 3,
                   PAD_START = 4, PAD_BACK = 5, PAD_A = 12, PAD_B = 13;

struct SourceKey {
    uint32_t source;
    uint8_t key;
};

constexpr SourceKey KEY_OF_SOURCE[] = {
    {SOURCE_STICK_UP, SCAN_UP},
    {SOURCE_STICK_DOWN, SCAN_DOWN},
    {SOURCE_STICK_LEFT, SCAN_LEFT},
    {SOURCE_STICK_RIGHT, SCAN_RIGHT},
    {SOURCE_BUTTONS + PAD_DPAD_UP, SCAN_UP},
    {SOURCE_BUTTONS + PAD_DPAD_DOWN, SCAN_DOWN},
    {SOURCE_BUTTONS + PAD_DPAD_LEFT, SCAN_LEFT},
    {SOURCE_BUTTONS + PAD_DPAD_RIGHT, SCAN_RIGHT},
    {SOURCE_BUTTONS + PAD_A, SCAN_SPACE},
    {SOURCE_BUTTONS + PAD_START, SCAN_SPACE},
    {SOURCE_BUTTONS + PAD_B, SCAN_ESCAPE},
    {SOURCE_BUTTONS + PAD_BACK, SCAN_ESCAPE},
};

static_assert(SOURCE_COUNT <= 32, "the sources fit one word");

bool was(uint32_t held, uint32_t source) {
    return (held >> source) & 1u;
}

// One stick axis: the bits of its two directions.
uint32_t axis(int32_t value, uint32_t held_before, uint32_t negative, uint32_t positive) {
    const bool on_negative =
        value < -STICK_PRESS || (was(held_before, negative) && value < -STICK_RELEASE);
    const bool on_positive =
        value > STICK_PRESS || (was(held_before, positive) && value > STICK_RELEASE);
    return (on_negative ? 1u << negative : 0u) | (on_positive ? 1u << positive : 0u);
}

} // namespace

uint32_t win32_pad_held(const Win32PadReading& pad, uint32_t held_before) {
    uint32_t held = static_cast<uint32_t>(pad.buttons) << SOURCE_BUTTONS;
    held |= axis(pad.thumb_x, held_before, SOURCE_STICK_LEFT, SOURCE_STICK_RIGHT);
    held |= axis(pad.thumb_y, held_before, SOURCE_STICK_DOWN, SOURCE_STICK_UP);
    return held;
}

void win32_pad_keys(uint32_t held, uint8_t keys[PLATFORM_KEY_COUNT]) {
    for (const SourceKey& s : KEY_OF_SOURCE) {
        if (was(held, s.source)) keys[s.key] = PLATFORM_KEY_DOWN;
    }
}
