// Gamepads through XInput, loaded at run time: without its library (or without a pad) the game
// plays on the keyboard alone. A pad found absent is looked at again only once a second, as
// asking for a missing pad is slow.
#include "platform/win32/win32_gamepad_map.h"
#include "platform/win32/win32_internal.h"

#include <xinput.h>

namespace {

constexpr DWORD PAD_COUNT = XUSER_MAX_COUNT;
constexpr DWORD ABSENT_RETRY_MS = 1000;
constexpr const char* LIBRARIES[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};

using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

struct Gamepads {
    bool loaded; // the library was looked for
    GetState get_state;
    uint32_t held[PAD_COUNT];
    bool present[PAD_COUNT];
    DWORD next_look[PAD_COUNT]; // tick count at which an absent pad is asked again
};

Gamepads pads{};

void load_library() {
    pads.loaded = true;
    for (const char* name : LIBRARIES) {
        HMODULE library = LoadLibraryA(name);
        if (!library) continue;
        pads.get_state = reinterpret_cast<GetState>(
            reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
        if (pads.get_state) return;
        FreeLibrary(library);
    }
}

void read_pad(DWORD index, DWORD now) {
    if (!pads.present[index] && static_cast<LONG>(now - pads.next_look[index]) < 0) return;
    XINPUT_STATE state{};
    pads.present[index] = pads.get_state(index, &state) == ERROR_SUCCESS;
    if (!pads.present[index]) {
        pads.held[index] = 0;
        pads.next_look[index] = now + ABSENT_RETRY_MS;
        return;
    }
    const Win32PadReading reading{state.Gamepad.wButtons, state.Gamepad.sThumbLX,
                                  state.Gamepad.sThumbLY};
    pads.held[index] = win32_pad_held(reading, pads.held[index]);
}

} // namespace

void win32_gamepad_poll(uint8_t keys[PLATFORM_KEY_COUNT]) {
    if (!pads.loaded) load_library();
    if (!pads.get_state) return;
    const DWORD now = GetTickCount();
    for (DWORD i = 0; i < PAD_COUNT; ++i) {
        read_pad(i, now);
        win32_pad_keys(pads.held[i], keys);
    }
}
