// The mixer: one voice per sound slot, mixed to 16-bit stereo at 44100 Hz with saturation.
//
// A voice plays its samples in their own format (8-bit unsigned or 16-bit signed PCM, mono or
// stereo, any rate), stepping through them by a fixed-point ratio of rates with linear
// interpolation. It knows no platform: a host's audio thread (or the headless clock) pulls it.
#pragma once

#include <cstdint>

struct MixerVoice {
    const uint8_t* samples; // the sample data, `frames` * channels * bits / 8 bytes
    uint32_t frames;        // sample frames held
    uint16_t channels;      // 1 or 2
    uint16_t bits;          // 8 or 16
    uint64_t step;          // source frames per output frame, 32.32 fixed point
    uint64_t position;      // the next source frame, 32.32 fixed point
    bool playing;
    MixerVoice* next; // the mixer's list
};

// Every voice that exists, playing or not. Changed by the runtime's thread under the audio lock.
struct Mixer {
    MixerVoice* voices;
};

// Sets up a voice for `frames` frames at `samples` in the given format; stopped, at the start.
void mixer_voice_set(MixerVoice* voice, const uint8_t* samples, uint32_t frames, uint16_t channels,
                     uint16_t bits, uint32_t rate);
// Puts a voice in the mixer's list, or takes it out (before it is freed).
void mixer_add(Mixer* mixer, MixerVoice* voice);
void mixer_remove(Mixer* mixer, MixerVoice* voice);
// Adds up to `frames` stereo frames of the voice into `mix` (left, right pairs) and steps it,
// stopping it at its end. A voice at the output rate takes a path of plain adds; the others are
// resampled.
void mixer_mix_voice(MixerVoice* voice, int32_t* mix, int32_t frames);
// Mixes every playing voice of `mixer` into `frames` stereo frames at `samples`; a voice that
// reaches its end stops. Matches PlatformAudioPull, with `user` the Mixer.
void mixer_pull(int16_t* samples, int32_t frames, void* user);
