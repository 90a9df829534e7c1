// The mixer: adds each playing voice into a 32-bit accumulator by the processor's fastest
// kernels (mixer_kernels.h), then saturates the sum to 16 bits.
#include "platform/mixer.h"

#include "platform/mixer_kernels.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace {

// Sums the playing voices in 32 bits and narrows the total to 16 bits once per chunk, so voices
// clip together, not one by one. mixer_voice_set prepares a voice, mixer_add links it in, and
// mixer_pull walks that list. The list holds the caller's own voices, so one must be removed
// before it is freed.
constexpr int32_t CHUNK_FRAMES = 1024; // output frames accumulated at a time (8 KiB of sums)

} // namespace

void mixer_mix_voice(MixerVoice* voice, int32_t* mix, int32_t frames) {
    mixer_kernels_mix(mixer_kernels(), voice, mix, frames);
}

void mixer_voice_set(MixerVoice* voice, const uint8_t* samples, uint32_t frames, uint16_t channels,
                     uint16_t bits, uint32_t rate) {
    voice->samples = samples;
    voice->frames = frames;
    voice->channels = channels;
    voice->bits = bits;
    // Widened before the shift, or the rate's bits would be lost: 22050 Hz against 44100 gives
    // 0x80000000, half a source frame per output frame.
    voice->step = (static_cast<uint64_t>(rate) << 32) / PLATFORM_AUDIO_RATE;
    voice->position = 0;
    voice->playing = false;
}

void mixer_add(Mixer* mixer, MixerVoice* voice) {
    voice->next = mixer->voices;
    mixer->voices = voice;
}

void mixer_remove(Mixer* mixer, MixerVoice* voice) {
    // Following the links themselves makes the list's head no special case; an unlisted voice
    // changes nothing.
    for (MixerVoice** link = &mixer->voices; *link; link = &(*link)->next) {
        if (*link == voice) {
            *link = voice->next;
            voice->next = nullptr;
            return;
        }
    }
}

void mixer_pull(int16_t* samples, int32_t frames, void* user) {
    const Mixer* mixer = static_cast<const Mixer*>(user);
    const MixerKernels& kernels = mixer_kernels();
    int32_t mix[CHUNK_FRAMES * 2];
    while (frames > 0) {
        int32_t chunk = std::min(frames, CHUNK_FRAMES);
        std::memset(mix, 0, sizeof(int32_t) * 2 * static_cast<size_t>(chunk));
        // Without a mixer the sums stay zero and the output is silence.
        for (MixerVoice* voice = mixer ? mixer->voices : nullptr; voice; voice = voice->next) {
            if (voice->playing) mixer_kernels_mix(kernels, voice, mix, chunk);
        }
        kernels.saturate(samples, mix, chunk * 2);
        samples += chunk * 2;
        frames -= chunk;
    }
}
