// What the Windows peer's sound device offers beyond the contract: the latency the benchmarks
// read, the play cursor of a sound, and the tests' stand-in for DirectSoundCreate.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// The time from a sound_play to the play cursor of that sound leaving its start, looked at once
// a present (so to within a frame).
struct Win32AudioLatency {
    int32_t count; // plays heard so far
    double min_ms, max_ms, total_ms;
};

Win32AudioLatency win32_audio_latency();
// Called once a present: notes when the last sound played has started to sound.
void win32_audio_probe();

// The host's volume (0..65536, 65536 as mixed) on the device's whole output: its primary buffer.
void win32_audio_set_gain(int32_t gain);

// The play cursor of a sound in bytes from its start, -1 when it cannot be told; `playing` is
// set while the buffer plays.
int64_t win32_sound_position(PlatformSound* sound, bool* playing);

// Tests: DirectSoundCreate is called through this; null puts the system's own back. Forgets the
// device, so the next sounds_init creates it again.
using Win32SoundCreate = long(__stdcall*)(const void* guid, void** sound, void* outer);
void win32_audio_use_create(Win32SoundCreate create);
