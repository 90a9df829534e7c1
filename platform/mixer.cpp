// The mixer: resamples each playing voice into a 32-bit accumulator, then saturates to 16 bits.
#include "platform/mixer.h"

#include "platform/platform.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t CHUNK_FRAMES = 256; // output frames accumulated at a time
constexpr uint32_t FRACTION_MASK = 0xFFFFFFFFu;

// One sample of channel `channel` of source frame `frame`, as a signed 16-bit value.
template <int Bits, int Channels>
int32_t sample_at(const uint8_t* samples, uint32_t frame, int32_t channel) {
    if constexpr (Bits == 8) {
        return (static_cast<int32_t>(samples[frame * Channels + channel]) - 128) << 8;
    } else {
        const uint8_t* bytes = samples + (frame * Channels + channel) * 2;
        return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
    }
}

// Between source frames `frame` and the next (the last one holds) at `fraction` / 2^32.
template <int Bits, int Channels>
int32_t interpolate(const MixerVoice& voice, uint32_t frame, uint32_t fraction, int32_t channel) {
    int32_t a = sample_at<Bits, Channels>(voice.samples, frame, channel);
    if (fraction == 0 || frame + 1 >= voice.frames) return a;
    int32_t b = sample_at<Bits, Channels>(voice.samples, frame + 1, channel);
    return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * fraction) >> 32);
}

// Adds up to `frames` frames of the voice into `mix`; stops the voice at its end.
template <int Bits, int Channels> void mix_voice(MixerVoice* voice, int32_t* mix, int32_t frames) {
    uint64_t end = static_cast<uint64_t>(voice->frames) << 32;
    for (int32_t i = 0; i < frames; ++i) {
        if (voice->position >= end) {
            voice->playing = false;
            return;
        }
        uint32_t frame = static_cast<uint32_t>(voice->position >> 32);
        uint32_t fraction = static_cast<uint32_t>(voice->position & FRACTION_MASK);
        int32_t left = interpolate<Bits, Channels>(*voice, frame, fraction, 0);
        int32_t right =
            Channels == 2 ? interpolate<Bits, Channels>(*voice, frame, fraction, 1) : left;
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
        voice->position += voice->step;
    }
    if (voice->position >= end) voice->playing = false;
}

// A voice at the output rate: source frames map one to one onto output frames, with no
// fraction to interpolate, so the run to mix is worked out once and the loop is plain adds.
template <int Bits, int Channels>
void mix_same_rate(MixerVoice* voice, int32_t* mix, int32_t frames) {
    const uint64_t end = static_cast<uint64_t>(voice->frames) << 32;
    if (voice->position >= end) {
        voice->playing = false;
        return;
    }
    const auto first = static_cast<uint32_t>(voice->position >> 32);
    const auto run = static_cast<int32_t>(
        std::min<uint32_t>(static_cast<uint32_t>(frames), voice->frames - first));
    const uint8_t* samples = voice->samples + size_t{first} * Channels * (Bits / 8);
    for (int32_t i = 0; i < run; ++i) {
        const int32_t left = sample_at<Bits, Channels>(samples, static_cast<uint32_t>(i), 0);
        const int32_t right =
            Channels == 2 ? sample_at<Bits, Channels>(samples, static_cast<uint32_t>(i), 1) : left;
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
    }
    voice->position += static_cast<uint64_t>(run) << 32;
    if (voice->position >= end) voice->playing = false;
}

using VoiceMix = void (*)(MixerVoice* voice, int32_t* mix, int32_t frames);

// The form for a voice: by [at the output rate][16-bit][stereo].
VoiceMix voice_form(const MixerVoice& voice, bool same_rate) {
    static constexpr VoiceMix forms[2][2][2] = {
        {{mix_voice<8, 1>, mix_voice<8, 2>}, {mix_voice<16, 1>, mix_voice<16, 2>}},
        {{mix_same_rate<8, 1>, mix_same_rate<8, 2>}, {mix_same_rate<16, 1>, mix_same_rate<16, 2>}}};
    return forms[same_rate][voice.bits != 8][voice.channels == 2];
}

constexpr uint64_t SAME_RATE_STEP = uint64_t{1} << 32;

int16_t saturate(int32_t value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

void mixer_mix_voice(MixerVoice* voice, int32_t* mix, int32_t frames) {
    const bool same_rate = voice->step == SAME_RATE_STEP && (voice->position & FRACTION_MASK) == 0;
    voice_form(*voice, same_rate)(voice, mix, frames);
}

void mixer_mix_voice_resampled(MixerVoice* voice, int32_t* mix, int32_t frames) {
    voice_form(*voice, false)(voice, mix, frames);
}

void mixer_voice_set(MixerVoice* voice, const uint8_t* samples, uint32_t frames, uint16_t channels,
                     uint16_t bits, uint32_t rate) {
    voice->samples = samples;
    voice->frames = frames;
    voice->channels = channels;
    voice->bits = bits;
    voice->step = (static_cast<uint64_t>(rate) << 32) / PLATFORM_AUDIO_RATE;
    voice->position = 0;
    voice->playing = false;
}

void mixer_add(Mixer* mixer, MixerVoice* voice) {
    voice->next = mixer->voices;
    mixer->voices = voice;
}

void mixer_remove(Mixer* mixer, MixerVoice* voice) {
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
    int32_t mix[CHUNK_FRAMES * 2];
    while (frames > 0) {
        int32_t chunk = std::min(frames, CHUNK_FRAMES);
        std::memset(mix, 0, sizeof(int32_t) * 2 * static_cast<size_t>(chunk));
        for (MixerVoice* voice = mixer ? mixer->voices : nullptr; voice; voice = voice->next) {
            if (voice->playing) mixer_mix_voice(voice, mix, chunk);
        }
        for (int32_t i = 0; i < chunk * 2; ++i) samples[i] = saturate(mix[i]);
        samples += chunk * 2;
        frames -= chunk;
    }
}
