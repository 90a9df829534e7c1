// The key-down state with latched taps, shared by every peer that receives key events.
#include "platform/key_latch.h"

#include <cstring>

void key_latch_set(KeyLatch& latch, int32_t code, bool down) {
    if (code <= 0 || code >= PLATFORM_KEY_COUNT) return;
    latch.down[code] = down ? PLATFORM_KEY_DOWN : 0;
    if (down) latch.tapped[code] = PLATFORM_KEY_DOWN;
}

void key_latch_read(KeyLatch& latch, uint8_t state[PLATFORM_KEY_COUNT]) {
    for (int32_t i = 0; i < PLATFORM_KEY_COUNT; ++i) state[i] = latch.down[i] | latch.tapped[i];
    std::memset(latch.tapped, 0, sizeof latch.tapped);
}

void key_latch_release_all(KeyLatch& latch) {
    std::memset(latch.down, 0, sizeof latch.down);
    std::memset(latch.tapped, 0, sizeof latch.tapped);
}
