// The DirectInput scan code of an SDL scancode: SDL numbers keys by their USB usage, which the
// shared key table holds beside each scan code, so the lookup is that table turned around.
#include "platform/key_codes.h"
#include "platform/sdl/sdl_internal.h"

#include <array>
#include <cstdint>

namespace {

using DikTable = std::array<uint8_t, SDL_NUM_SCANCODES>;

DikTable build_dik_table() {
    DikTable table{};
    for (int32_t i = 0; i < key_code_count(); ++i) {
        const KeyCode& key = key_codes()[i];
        if (key.usb_usage < SDL_NUM_SCANCODES) table[key.usb_usage] = key.dik;
    }
    return table;
}

} // namespace

int32_t sdl_dik_from_scancode(int32_t sdl_scancode) {
    static const DikTable dik_of_scancode = build_dik_table();
    if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
    return dik_of_scancode[static_cast<size_t>(sdl_scancode)];
}
