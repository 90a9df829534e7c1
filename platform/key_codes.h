// Every key that has a DirectInput scan code, with the names hosts know it by: one table for all.
//
// A key is its position, not its character: `usb_usage` is the key's number on the USB keyboard
// page, which SDL's scancodes use (SDL's own numbers above 255 for the media keys), and
// `browser_code` is the browser's KeyboardEvent.code (null where the browser gives that position
// the name of another key, as it does for the ISO key beside Enter).
#pragma once

#include <cstdint>

struct KeyCode {
    uint16_t usb_usage;
    const char* browser_code;
    uint8_t dik;
};

// The table, in the order of the scan-code set, and its length.
const KeyCode* key_codes();
int32_t key_code_count();

// The scan codes the platform's own code and the start-up's recorder name (the host's keys, the
// gamepads' keys, Tab's table and the playback's F), each a position of the table above.
constexpr uint8_t SCAN_ESCAPE = 0x01;
constexpr uint8_t SCAN_MINUS = 0x0C;
constexpr uint8_t SCAN_EQUALS = 0x0D;
constexpr uint8_t SCAN_TAB = 0x0F;
constexpr uint8_t SCAN_P = 0x19;
constexpr uint8_t SCAN_F = 0x21;
constexpr uint8_t SCAN_M = 0x32;
constexpr uint8_t SCAN_SPACE = 0x39;
constexpr uint8_t SCAN_F12 = 0x58;
constexpr uint8_t SCAN_PAUSE = 0xC5;
constexpr uint8_t SCAN_UP = 0xC8;
constexpr uint8_t SCAN_LEFT = 0xCB;
constexpr uint8_t SCAN_RIGHT = 0xCD;
constexpr uint8_t SCAN_DOWN = 0xD0;
