// The contract's default sound buffers: voices of the shared mixer on the device that
// audio_open opens.
#pragma once

#include "platform/platform.h"

bool mixer_sound_device_open();
PlatformSound* mixer_sound_create(const PlatformWaveFormat* format, uint32_t bytes);
void* mixer_sound_lock(PlatformSound* sound);
void mixer_sound_unlock(PlatformSound* sound, void* region);
void mixer_sound_play(PlatformSound* sound);
void mixer_sound_stop(PlatformSound* sound);
void mixer_sound_release(PlatformSound* sound);
