// Benchmarks of the mixer (4 playing slots into one 1024-frame buffer), and the mixer beside a
// plain add-and-saturate of the same samples.
#include "bench/side_by_side.h"
#include "platform/mixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t PULL_FRAMES = 1024;

std::vector<uint8_t> noise(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> data(bytes);
    for (uint8_t& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

// Four voices as long as the game's sounds would allow a pull anywhere in them, in one format.
void mix_four(benchmark::State& state, uint16_t channels, uint16_t bits, uint32_t rate) {
    uint32_t frames = rate * 2; // 2 s
    std::vector<std::vector<uint8_t>> samples;
    MixerVoice voices[4] = {};
    Mixer mixer = {nullptr};
    for (int i = 0; i < 4; ++i) {
        samples.push_back(noise(size_t(frames) * channels * bits / 8, uint32_t(i + 1)));
        mixer_voice_set(&voices[i], samples.back().data(), frames, channels, bits, rate);
        mixer_add(&mixer, &voices[i]);
    }
    std::vector<int16_t> out(PULL_FRAMES * 2);
    for (auto _ : state) {
        for (MixerVoice& voice : voices) {
            if (!voice.playing) {
                voice.position = 0;
                voice.playing = true;
            }
        }
        mixer_pull(out.data(), PULL_FRAMES, &mixer);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * PULL_FRAMES);
}

void BM_Mix4Slots1024Frames_Stereo16At44100(benchmark::State& state) {
    mix_four(state, 2, 16, 44100);
}
BENCHMARK(BM_Mix4Slots1024Frames_Stereo16At44100);

void BM_Mix4Slots1024Frames_Mono8At22050(benchmark::State& state) {
    mix_four(state, 1, 8, 22050);
}
BENCHMARK(BM_Mix4Slots1024Frames_Mono8At22050);

// The floor: the four voices' samples, widened as the mixer reads them, added up and saturated
// in loops the compiler vectorises, with nothing to step, stop or interpolate.
template <int Bits, int Channels>
void add_and_saturate(const std::vector<std::vector<uint8_t>>& samples, int16_t* out) {
    int32_t mix[PULL_FRAMES * 2] = {};
    for (const std::vector<uint8_t>& voice : samples) {
        for (int32_t i = 0; i < PULL_FRAMES * Channels; ++i) {
            int32_t value;
            if constexpr (Bits == 8) {
                value = (static_cast<int32_t>(voice[i]) - 128) << 8;
            } else {
                int16_t sample;
                std::memcpy(&sample, voice.data() + 2 * i, 2);
                value = sample;
            }
            if constexpr (Channels == 2) {
                mix[i] += value;
            } else {
                mix[2 * i] += value;
                mix[2 * i + 1] += value;
            }
        }
    }
    for (int32_t i = 0; i < PULL_FRAMES * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
}

// Four voices at the output rate through mixer_pull beside the floor, in one run.
template <int Bits, int Channels> void BM_MixBesideAddSaturate(benchmark::State& state) {
    const uint32_t frames = PULL_FRAMES;
    std::vector<std::vector<uint8_t>> samples;
    MixerVoice voices[4] = {};
    Mixer mixer = {nullptr};
    for (int i = 0; i < 4; ++i) {
        samples.push_back(noise(size_t(frames) * Channels * Bits / 8, uint32_t(i + 1)));
        mixer_voice_set(&voices[i], samples.back().data(), frames, Channels, Bits, 44100);
        mixer_add(&mixer, &voices[i]);
    }
    std::vector<int16_t> out(PULL_FRAMES * 2), floor_out(PULL_FRAMES * 2);
    run_side_by_side(
        state, 16, PULL_FRAMES,
        [&] {
            for (MixerVoice& voice : voices) {
                voice.position = 0;
                voice.playing = true;
            }
            mixer_pull(out.data(), PULL_FRAMES, &mixer);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            add_and_saturate<Bits, Channels>(samples, floor_out.data());
            benchmark::DoNotOptimize(floor_out.data());
        });
    if (out != floor_out) state.SkipWithError("the floor's sums differ from the mixer's");
}
BENCHMARK(BM_MixBesideAddSaturate<16, 2>)->Name("BM_MixBesideAddSaturate/Stereo16");
BENCHMARK(BM_MixBesideAddSaturate<16, 1>)->Name("BM_MixBesideAddSaturate/Mono16");
BENCHMARK(BM_MixBesideAddSaturate<8, 2>)->Name("BM_MixBesideAddSaturate/Stereo8");
BENCHMARK(BM_MixBesideAddSaturate<8, 1>)->Name("BM_MixBesideAddSaturate/Mono8");

} // namespace
