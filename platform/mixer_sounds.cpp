// Sound buffers as voices of the shared mixer, which the host's device (audio_open) pulls.
//
// Every voice the mixer can see is changed under the host's audio lock, so a pull never sees
// half a change.
#include "platform/mixer_sounds.h"

#include "platform/mixer.h"

#include <cstdlib>

struct PlatformSound {
    MixerVoice voice;
    uint8_t* samples;
};

namespace {

Mixer shared_mixer = {nullptr};

} // namespace

bool mixer_sound_device_open() {
    return platform()->audio_open(mixer_pull, &shared_mixer);
}

PlatformSound* mixer_sound_create(const PlatformWaveFormat* format, uint32_t bytes) {
    if (!format || format->block_align == 0) return nullptr;
    PlatformSound* sound = static_cast<PlatformSound*>(std::calloc(1, sizeof(PlatformSound)));
    if (!sound) return nullptr;
    sound->samples = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (!sound->samples) {
        std::free(sound);
        return nullptr;
    }
    // The samples are written after the lock; the voice points at them from the start.
    mixer_voice_set(&sound->voice, nullptr, bytes / format->block_align, format->channels,
                    format->bits_per_sample, format->samples_per_second);
    sound->voice.samples = sound->samples;
    platform()->audio_lock();
    mixer_add(&shared_mixer, &sound->voice);
    platform()->audio_unlock();
    return sound;
}

// A stopped voice is not read by the mixer, so its samples are written without the lock.
void* mixer_sound_lock(PlatformSound* sound) {
    return sound ? sound->samples : nullptr;
}

void mixer_sound_unlock(PlatformSound*, void*) {}

void mixer_sound_play(PlatformSound* sound) {
    platform()->audio_lock();
    sound->voice.position = 0;
    sound->voice.playing = true;
    platform()->audio_unlock();
}

void mixer_sound_stop(PlatformSound* sound) {
    platform()->audio_lock();
    sound->voice.playing = false;
    sound->voice.position = 0;
    platform()->audio_unlock();
}

void mixer_sound_release(PlatformSound* sound) {
    if (!sound) return;
    platform()->audio_lock();
    mixer_remove(&shared_mixer, &sound->voice);
    platform()->audio_unlock();
    std::free(sound->samples);
    std::free(sound);
}
