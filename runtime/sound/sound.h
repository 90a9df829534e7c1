// The sound family of the command set: numbered slots of WAV sounds, each played once per start.
//
// sounds_init comes first. Slots run from 0 to its max_slot; a slot outside them, or one that
// holds nothing, is ignored by every operation. Sounds in different slots play at the same time,
// mixed into 16-bit stereo at 44100 Hz; a sound keeps playing while the window is in the
// background. One thread calls the family; the host mixes on its own.
#pragma once

#include <cstdint>

struct PlatformSound;

// Makes a new sound table of `max_slot` + 1 empty slots (a negative `max_slot`: none) and, the
// first time, opens the output device. Returns 1, or 0 when the private heap has no block for
// the table or no output device opens (the table is kept then and stays empty). Sounds held by
// an earlier table play on but can no longer be reached through the slots.
int32_t sounds_init(int32_t max_slot);
// Loads the WAV file at `path` (found as sprite_load finds its files) into `slot`, replacing
// what the slot held only once the new sound is complete. The file begins "RIFF", has "fmt " at
// byte 12 (the form type at byte 8 is not read), its format chunk next, and the data chunk
// straight after it, its size within the first 100 bytes; the samples are PCM of 8 or 16 bits,
// mono or stereo, at 100 to 192000 Hz, at least 4 bytes of them (what a DirectSound buffer
// holds). Returns 1 when the slot holds the new sound, 0 otherwise (a file missing, a header
// that fails those tests, a format the host cannot play, a buffer the host cannot make, fewer
// sample bytes than the data chunk says); the slot then keeps what it held.
int32_t sound_load(int32_t slot, const char* path);
// Starts the slot's sound from its beginning, once; a sound still playing is cut off and starts
// again, so one slot never plays twice at a time.
void sound_play(int32_t slot);
// Stops the slot's sound and rewinds it.
void sound_stop(int32_t slot);
// Stops the slot's sound and empties the slot.
void sound_free(int32_t slot);
// Empties every slot of the table; the device and the table stay.
void sounds_free_all();

// Test hook: back to the state at process start (no table, device not open), releasing every
// sound still held; the table itself is left to the private heap.
void sounds_reset();
// Test hook: the host's buffer that a slot holds; null for none.
PlatformSound* sound_slot_buffer(int32_t slot);
