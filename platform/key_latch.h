// The key-down state a peer builds from its key events, with quick taps held until read.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Indexed by DirectInput scan code, PLATFORM_KEY_DOWN when down. A key pressed and let go between
// two reads still reads as down once, so a tap shorter than a frame is not lost.
struct KeyLatch {
    uint8_t down[PLATFORM_KEY_COUNT];
    uint8_t tapped[PLATFORM_KEY_COUNT]; // went down since the last read, maybe up again
};

// A key went down or up. Codes outside 1..255 (0: a key without a code) are ignored.
void key_latch_set(KeyLatch& latch, int32_t code, bool down);
// Copies what reads as down now (held or tapped since the last read) and forgets the taps.
void key_latch_read(KeyLatch& latch, uint8_t state[PLATFORM_KEY_COUNT]);
// Every key up, no taps: for a focus loss, after which the key-up events go to another window.
void key_latch_release_all(KeyLatch& latch);
