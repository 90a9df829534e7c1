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
