// The keyboard on DirectInput 7: the system keyboard in the standard keyboard format, exclusive
// while the display window is in front; a failed read re-acquires and keeps the last state. The
// device's buffered key events feed the tap latch, so a tap shorter than a frame is not lost.
// The gamepads' keys, and the arrows the settings remap, are added to what the game reads.
#include "platform/host_keys.h"
#include "platform/key_latch.h"
#include "platform/win32/win32_internal.h"

#include <cstring>

namespace {

constexpr DWORD EVENT_BUFFER = 64; // key events the device keeps between two reads

struct Win32Input {
    LPDIRECTINPUT7A input;               // created once, kept for the process
    LPDIRECTINPUTDEVICE7A device;        // the keyboard while a display is open
    KeyLatch latch;                      // the last good state, and the taps since the last poll
    uint8_t presses[PLATFORM_KEY_COUNT]; // keys gone down since the host's last look
};

Win32Input input_state{};

// The standard keyboard format, carried as data: 256 optional buttons of the key type, the
// state of key i at byte i.
DIOBJECTDATAFORMAT key_objects[PLATFORM_KEY_COUNT];
DIDATAFORMAT keyboard_format;

const DIDATAFORMAT* standard_keyboard_format() {
    if (keyboard_format.dwSize != 0) return &keyboard_format;
    for (DWORD i = 0; i < PLATFORM_KEY_COUNT; ++i) {
        key_objects[i].pguid = &GUID_Key;
        key_objects[i].dwOfs = i;
        key_objects[i].dwType = DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_MAKEINSTANCE(i);
        key_objects[i].dwFlags = 0;
    }
    keyboard_format.dwSize = sizeof(DIDATAFORMAT);
    keyboard_format.dwObjSize = sizeof(DIOBJECTDATAFORMAT);
    keyboard_format.dwFlags = DIDF_RELAXIS;
    keyboard_format.dwDataSize = PLATFORM_KEY_COUNT;
    keyboard_format.dwNumObjs = PLATFORM_KEY_COUNT;
    keyboard_format.rgodf = key_objects;
    return &keyboard_format;
}

bool ensure_input() {
    if (input_state.input) return true;
    void* object = nullptr;
    if (DirectInputCreateEx(GetModuleHandleA(nullptr), 0x0700, IID_IDirectInput7A, &object,
                            nullptr) != DI_OK) {
        return false;
    }
    input_state.input = static_cast<LPDIRECTINPUT7A>(object);
    return true;
}

} // namespace

bool win32_input_attach(HWND window) {
    win32_input_detach();
    if (!ensure_input()) return false;
    void* device = nullptr;
    if (input_state.input->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7A, &device,
                                          nullptr) != DI_OK) {
        return false;
    }
    input_state.device = static_cast<LPDIRECTINPUTDEVICE7A>(device);
    if (input_state.device->SetDataFormat(standard_keyboard_format()) != DI_OK) {
        win32_input_detach();
        return false;
    }
    DIPROPDWORD buffer{};
    buffer.diph.dwSize = sizeof buffer;
    buffer.diph.dwHeaderSize = sizeof buffer.diph;
    buffer.diph.dwHow = DIPH_DEVICE;
    buffer.dwData = EVENT_BUFFER;
    input_state.device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph); // without it: no taps
    input_state.device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    input_state.device->Acquire();
    return true;
}

void win32_input_detach() {
    if (!input_state.device) return;
    input_state.device->Unacquire();
    input_state.device->Release();
    input_state.device = nullptr;
    key_latch_release_all(input_state.latch);
    std::memset(input_state.presses, 0, sizeof input_state.presses);
}

void win32_input_hold(bool held) {
    if (!input_state.device) return;
    if (held) {
        input_state.device->Unacquire();
    } else {
        input_state.device->Acquire();
    }
}

const uint8_t* win32_input_update() {
    LPDIRECTINPUTDEVICE7A device = input_state.device;
    if (!device) return input_state.latch.down;
    DIDEVICEOBJECTDATA events[EVENT_BUFFER];
    DWORD count = EVENT_BUFFER;
    if (SUCCEEDED(device->GetDeviceData(sizeof events[0], events, &count, 0))) {
        for (DWORD i = 0; i < count; ++i) {
            const int32_t key = static_cast<int32_t>(events[i].dwOfs);
            const bool down = (events[i].dwData & PLATFORM_KEY_DOWN) != 0;
            key_latch_set(input_state.latch, key, down);
            if (down && key > 0 && key < PLATFORM_KEY_COUNT) {
                input_state.presses[key] = PLATFORM_KEY_DOWN;
            }
        }
    }
    uint8_t fresh[PLATFORM_KEY_COUNT];
    if (device->GetDeviceState(sizeof fresh, fresh) == DI_OK) {
        std::memcpy(input_state.latch.down, fresh, sizeof fresh);
    } else {
        device->Acquire(); // read again at the next poll
    }
    return input_state.latch.down;
}

void win32_input_take_presses(uint8_t presses[PLATFORM_KEY_COUNT]) {
    std::memcpy(presses, input_state.presses, sizeof input_state.presses);
    std::memset(input_state.presses, 0, sizeof input_state.presses);
}

void win32_input_state(uint8_t state[PLATFORM_KEY_COUNT]) {
    win32_input_update();
    key_latch_read(input_state.latch, state);
    win32_gamepad_poll(state);
    host_keys_remap_arrows(win32_display().settings, state);
}
