// The sound table: numbered slots, each holding one WAV file's samples as a voice of the mixer.
//
// A slot's voice is its playback buffer, made by sound_load and released by sound_free, as a
// sound device's buffers are; the table of slots comes from the private heap. The device is
// opened once per process; its audio thread pulls the mixer, so every change to a voice the
// mixer can see is made under the audio lock.
#include "runtime/sound/sound.h"

#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/sound/mixer.h"
#include "runtime/sound/wave.h"

#include <cstdlib>
#include <cstring>

namespace {

struct SoundTable {
    MixerVoice** slots; // slot_count cells, each a voice or null (none)
    int64_t slot_count;
    bool device_open;
    Mixer mixer;
};

SoundTable sound = {nullptr, 0, false, {nullptr}};

bool slot_valid(int32_t slot) {
    return slot >= 0 && slot < sound.slot_count;
}

MixerVoice* slot_voice(int32_t slot) {
    return slot_valid(slot) ? sound.slots[slot] : nullptr;
}

void voice_release(MixerVoice* voice) {
    std::free(const_cast<uint8_t*>(voice->samples));
    std::free(voice);
}

// A new stopped voice holding the file's sample data, read straight into its buffer; null when
// the file does not hold all of it.
MixerVoice* voice_read(PlatformFile* file, const WaveLayout& wave) {
    MixerVoice* voice = static_cast<MixerVoice*>(std::calloc(1, sizeof(MixerVoice)));
    uint8_t* samples = static_cast<uint8_t*>(std::malloc(wave.data_size));
    if (!voice || !samples ||
        platform()->file_read(file, wave.data_offset, samples, wave.data_size) !=
            int64_t{wave.data_size}) {
        std::free(samples);
        std::free(voice);
        return nullptr;
    }
    mixer_voice_set(voice, samples, wave.data_size / wave.block_align, wave.channels,
                    wave.bits_per_sample, wave.samples_per_second);
    return voice;
}

} // namespace

int32_t sounds_init(int32_t max_slot) {
    // A negative max_slot gives a table without slots.
    int64_t count = max_slot < 0 ? 0 : int64_t{max_slot} + 1;
    MixerVoice** slots = nullptr;
    if (count > 0) {
        slots = static_cast<MixerVoice**>(heap_alloc(sizeof(MixerVoice*) * size_t(count), true));
        if (!slots) count = 0;
    }
    // Voices of an older table stay with the mixer; they are only out of the slots' reach.
    sound.slots = slots;
    sound.slot_count = count;
    if (max_slot >= 0 && !slots) return 0;
    if (sound.device_open) return 1;
    if (!platform()->audio_open(mixer_pull, &sound.mixer)) return 0;
    sound.device_open = true;
    return 1;
}

int32_t sound_load(int32_t slot, const char* path) {
    if (!slot_valid(slot) || !path) return 0;
    PlatformFile* file = platform()->file_open(path);
    if (!file) return 0;
    // The header is checked before the samples are read, and only as many as it says are read.
    const int64_t size = platform()->file_size(file);
    uint8_t header[WAVE_HEADER_BYTES];
    const int64_t header_bytes = platform()->file_read(file, 0, header, sizeof header);
    WaveLayout wave;
    MixerVoice* voice = nullptr;
    if (size >= 0 && header_bytes >= 0 &&
        wave_parse(header, static_cast<size_t>(header_bytes), static_cast<uint64_t>(size), &wave)) {
        voice = voice_read(file, wave);
    }
    platform()->file_close(file);
    if (!voice) return 0;

    // The previous sound goes only now that the new one is complete.
    sound_free(slot);
    platform()->audio_lock();
    mixer_add(&sound.mixer, voice);
    platform()->audio_unlock();
    sound.slots[slot] = voice;
    return 1;
}

void sound_play(int32_t slot) {
    MixerVoice* voice = slot_voice(slot);
    if (!voice) return;
    platform()->audio_lock();
    voice->position = 0;
    voice->playing = true;
    platform()->audio_unlock();
    platform()->audio_started(slot);
}

void sound_stop(int32_t slot) {
    MixerVoice* voice = slot_voice(slot);
    if (!voice) return;
    platform()->audio_lock();
    voice->playing = false;
    voice->position = 0;
    platform()->audio_unlock();
}

void sound_free(int32_t slot) {
    MixerVoice* voice = slot_voice(slot);
    if (!voice) return;
    platform()->audio_lock();
    mixer_remove(&sound.mixer, voice);
    platform()->audio_unlock();
    sound.slots[slot] = nullptr;
    voice_release(voice);
}

void sounds_free_all() {
    for (int64_t slot = 0; slot < sound.slot_count; ++slot) sound_free(int32_t(slot));
}

void sounds_reset() {
    platform()->audio_lock();
    MixerVoice* voices = sound.mixer.voices;
    sound.mixer.voices = nullptr;
    platform()->audio_unlock();
    while (voices) {
        MixerVoice* next = voices->next;
        voice_release(voices);
        voices = next;
    }
    sound.slots = nullptr;
    sound.slot_count = 0;
    sound.device_open = false;
}
