// XInput's gamepad as the game's keys: the D-pad and left stick as the arrows, A and Start as
// space, B and Back as Escape, as on the other desktop peer. Pure, so it is tested on its own.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// One reading of a pad: XInput's button bits (wButtons) and its left stick (sThumbLX, sThumbLY;
// y grows upwards).
struct Win32PadReading {
    uint16_t buttons;
    int16_t thumb_x, thumb_y;
};

// What the pad holds now, as bits of sources (its buttons and the stick's four directions);
// `held_before` is the last answer, so that a stick near the threshold does not chatter.
uint32_t win32_pad_held(const Win32PadReading& pad, uint32_t held_before);

// Sets the keys that `held` holds to PLATFORM_KEY_DOWN, leaving the others as they are.
void win32_pad_keys(uint32_t held, uint8_t keys[PLATFORM_KEY_COUNT]);
