// The keyboard: a 256-byte snapshot of the scan codes, read from the host once per poll.
//
// The keyboard is read only while it is acquired, the display window has focus and no focus
// loss happened since the acquisition. A failed read acquires again and keeps the last snapshot,
// so keys are one poll late after focus returns.
#include "runtime/keyboard/keyboard.h"

#include "platform/platform.h"

#include <cstring>

namespace {

constexpr int32_t KEY_COUNT = PLATFORM_KEY_COUNT;

enum AttachState : int32_t {
    ATTACH_NONE = 0,     // no usable device
    ATTACH_CREATED = 1,  // device made, not yet attached to the display window
    ATTACH_ATTACHED = 2, // attached to the display window, acquisition requested
};

struct KeyboardState {
    int32_t attach;
    bool acquired;        // the last acquisition found the window in front
    uint32_t acquired_at; // the host's focus-loss count at that acquisition
    uint8_t key_state[KEY_COUNT];
};

KeyboardState keyboard = {ATTACH_NONE, false, 0, {}};

// Asks for the keyboard; it is granted only while the display window has focus.
void device_acquire() {
    keyboard.acquired = platform()->has_focus();
    keyboard.acquired_at = platform()->focus_losses();
}

// Reads all 256 keys into the snapshot; false (snapshot untouched) when the device has lost the
// keyboard since it was acquired.
bool device_read() {
    if (!keyboard.acquired) return false;
    if (!platform()->has_focus()) return false;
    if (platform()->focus_losses() != keyboard.acquired_at) return false;
    platform()->key_state(keyboard.key_state);
    return true;
}

} // namespace

int32_t keyboard_init() {
    keyboard.attach = ATTACH_CREATED;
    keyboard.acquired = false;
    return 1;
}

void keyboard_poll() {
    if (keyboard.attach == ATTACH_NONE) return;
    if (keyboard.attach == ATTACH_CREATED) {
        device_acquire();
        keyboard.attach = ATTACH_ATTACHED;
    }
    if (!device_read()) device_acquire();
}

int32_t key_down(int32_t scan_code) {
    if (scan_code < 0 || scan_code >= KEY_COUNT) return 0;
    return keyboard.key_state[scan_code] & 0x80;
}

void keyboard_release() {
    keyboard.attach = ATTACH_NONE;
    keyboard.acquired = false;
}

void keyboard_reset() {
    keyboard_release();
    std::memset(keyboard.key_state, 0, sizeof keyboard.key_state);
}
