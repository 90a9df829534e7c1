// The sound family of the command set: numbered slots of WAV sounds, played once each.
#pragma once

#include <cstdint>

struct PlatformSound;

int32_t sounds_init(int32_t max_slot);
int32_t sound_load(int32_t slot, const char* path);
void sound_play(int32_t slot);
void sound_stop(int32_t slot);
void sound_free(int32_t slot);
void sounds_free_all();

// Test hook: back to the state at process start (no table, device not open), releasing every
// sound still held; the table itself is left to the private heap.
void sounds_reset();
// Test hook: the host's buffer that a slot holds; null for none.
PlatformSound* sound_slot_buffer(int32_t slot);
