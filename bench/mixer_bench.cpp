// Benchmarks of the mixer (4 playing slots into one 1024-frame buffer), the mixer beside a plain
// add-and-saturate of the same samples, and the cost of one more voice beside the same floor's.
#include "bench/side_by_side.h"
#include "platform/mixer.h"

#include <benchmark/benchmark.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <type_traits>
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

// The floor: the voices' samples, widened as the mixer reads them, added up and saturated in
// loops the compiler vectorises, with nothing to step, stop or interpolate. Each voice gives
// PULL_FRAMES frames of its format at the output rate, in an array of its sample type (read
// from bytes, GCC leaves the 16-bit loops scalar).
template <int Bits> using FloorSample = std::conditional_t<Bits == 8, uint8_t, int16_t>;

template <int Bits> struct FloorVoices {
    std::vector<std::vector<FloorSample<Bits>>> samples;
    std::vector<const FloorSample<Bits>*> voices;
};

template <int Bits>
FloorVoices<Bits> floor_voices_of(const std::vector<std::vector<uint8_t>>& bytes) {
    FloorVoices<Bits> floor;
    for (const std::vector<uint8_t>& voice : bytes) {
        floor.samples.emplace_back(PULL_FRAMES * 2);
        std::memcpy(
            floor.samples.back().data(), voice.data(),
            std::min(voice.size(), floor.samples.back().size() * sizeof(FloorSample<Bits>)));
    }
    for (const auto& voice : floor.samples) floor.voices.push_back(voice.data());
    return floor;
}

template <int Bits, int Channels>
[[gnu::always_inline]] inline void add_and_saturate_loops(const FloorSample<Bits>* const* voices,
                                                          int32_t count, int16_t* __restrict out) {
    int32_t mix[PULL_FRAMES * 2] = {};
    for (int32_t v = 0; v < count; ++v) {
        const FloorSample<Bits>* __restrict voice = voices[v];
        for (int32_t i = 0; i < PULL_FRAMES * Channels; ++i) {
            int32_t value;
            if constexpr (Bits == 8) {
                value = (static_cast<int32_t>(voice[i]) - 128) << 8;
            } else {
                value = voice[i];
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

template <int Bits, int Channels>
void add_and_saturate_baseline(const FloorSample<Bits>* const* voices, int32_t count,
                               int16_t* out) {
    add_and_saturate_loops<Bits, Channels>(voices, count, out);
}

#if defined(__x86_64__) || defined(__i386__)
// The same loops vectorised for AVX2, which the mixer's fastest kernels use where it is found.
template <int Bits, int Channels>
__attribute__((target("avx2"))) void add_and_saturate_avx2(const FloorSample<Bits>* const* voices,
                                                           int32_t count, int16_t* out) {
    add_and_saturate_loops<Bits, Channels>(voices, count, out);
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// The floor's loops written with AVX2 intrinsics: eight samples at a time widened and added in,
// each mono one into both channels, and sixteen sums at a time saturated. GCC's vectorised loop
// for mono voices adds the two channels apart and interleaves them again, which this does not.
template <int Bits, int Channels>
__attribute__((target("avx2"))) void
add_and_saturate_intrinsics(const FloorSample<Bits>* const* voices, int32_t count, int16_t* out) {
    alignas(32) int32_t mix[PULL_FRAMES * 2] = {};
    for (int32_t v = 0; v < count; ++v) {
        const FloorSample<Bits>* voice = voices[v];
        for (int32_t i = 0; i < PULL_FRAMES * Channels; i += 8) {
            __m256i x;
            if constexpr (Bits == 8) {
                x = _mm256_cvtepu8_epi32(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(voice + i)));
                x = _mm256_slli_epi32(_mm256_sub_epi32(x, _mm256_set1_epi32(128)), 8);
            } else {
                x = _mm256_cvtepi16_epi32(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(voice + i)));
            }
            __m256i* to = reinterpret_cast<__m256i*>(mix + i * (3 - Channels));
            if constexpr (Channels == 2) {
                _mm256_store_si256(to, _mm256_add_epi32(_mm256_load_si256(to), x));
            } else {
                x = _mm256_permute4x64_epi64(x, 0xD8);
                _mm256_store_si256(
                    to, _mm256_add_epi32(_mm256_load_si256(to), _mm256_unpacklo_epi32(x, x)));
                _mm256_store_si256(to + 1, _mm256_add_epi32(_mm256_load_si256(to + 1),
                                                            _mm256_unpackhi_epi32(x, x)));
            }
        }
    }
    for (int32_t i = 0; i < PULL_FRAMES * 2; i += 16) {
        const __m256i* from = reinterpret_cast<const __m256i*>(mix + i);
        const __m256i packed =
            _mm256_packs_epi32(_mm256_load_si256(from), _mm256_load_si256(from + 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(packed, 0xD8));
    }
}
#endif

// The floor as the widest vectors this processor runs would have it.
template <int Bits, int Channels>
void add_and_saturate(const FloorSample<Bits>* const* voices, int32_t count, int16_t* out) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    if (avx2) return add_and_saturate_avx2<Bits, Channels>(voices, count, out);
#endif
    add_and_saturate_baseline<Bits, Channels>(voices, count, out);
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
    const FloorVoices<Bits> floor = floor_voices_of<Bits>(samples);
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
            add_and_saturate<Bits, Channels>(floor.voices.data(), 4, floor_out.data());
            benchmark::DoNotOptimize(floor_out.data());
        });
    if (out != floor_out) state.SkipWithError("the floor's sums differ from the mixer's");
}
BENCHMARK(BM_MixBesideAddSaturate<16, 2>)->Name("BM_MixBesideAddSaturate/Stereo16");
BENCHMARK(BM_MixBesideAddSaturate<16, 1>)->Name("BM_MixBesideAddSaturate/Mono16");
BENCHMARK(BM_MixBesideAddSaturate<8, 2>)->Name("BM_MixBesideAddSaturate/Stereo8");
BENCHMARK(BM_MixBesideAddSaturate<8, 1>)->Name("BM_MixBesideAddSaturate/Mono8");

// The cost of one more voice: MAX_VOICES voices of a format and rate mixed into PULL_FRAMES
// frames, less no voice at all (the clearing and the saturation), per voice and output frame;
// beside the same for the floor, whose voices are at the output rate in the same format (the
// same output work, with no stepping or interpolation): the cheaper of its two forms. All six
// are timed in turns.
constexpr int32_t MAX_VOICES = 16;

template <int Bits, int Channels> void BM_MixPerVoiceBesideFloor(benchmark::State& state) {
    const auto rate = static_cast<uint32_t>(state.range(0));
    // Enough source frames for a pull, and some to spare for the kernels' end margins.
    const auto frames = static_cast<uint32_t>(int64_t{PULL_FRAMES} * rate / 44100 + 64);
    std::vector<std::vector<uint8_t>> samples, floor_bytes;
    std::vector<MixerVoice> voices(MAX_VOICES);
    Mixer mixer = {nullptr}, empty = {nullptr};
    for (int32_t i = 0; i < MAX_VOICES; ++i) {
        samples.push_back(noise(size_t{frames} * Channels * Bits / 8, uint32_t(i + 1)));
        mixer_voice_set(&voices[i], samples.back().data(), frames, Channels, Bits, rate);
        mixer_add(&mixer, &voices[i]);
        floor_bytes.push_back(noise(size_t{PULL_FRAMES} * Channels * Bits / 8, uint32_t(i + 1)));
    }
    const FloorVoices<Bits> floor_voices = floor_voices_of<Bits>(floor_bytes);
    std::vector<int16_t> out(PULL_FRAMES * 2);
    const auto pull = [&](Mixer* which) {
        for (MixerVoice& voice : voices) {
            voice.position = 0;
            voice.playing = true;
        }
        mixer_pull(out.data(), PULL_FRAMES, which);
        benchmark::DoNotOptimize(out.data());
    };
    // The compiler's loops, and where the processor has AVX2 the intrinsics' too (else the
    // compiler's again).
    using Floor = void (*)(const FloorSample<Bits>* const*, int32_t, int16_t*);
    Floor floors[2] = {add_and_saturate<Bits, Channels>, add_and_saturate<Bits, Channels>};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2")) floors[1] = add_and_saturate_intrinsics<Bits, Channels>;
#endif
    const auto floor = [&](int32_t which, int32_t count) {
        floors[which](floor_voices.voices.data(), count, out.data());
        benchmark::DoNotOptimize(out.data());
    };
    using Clock = std::chrono::steady_clock;
    constexpr int32_t REPS = 8;
    Clock::duration times[6] = {};
    for (auto _ : state) {
        for (int32_t which = 0; which < 6; ++which) {
            const Clock::time_point start = Clock::now();
            for (int32_t i = 0; i < REPS; ++i) {
                if (which == 0) pull(&mixer);
                if (which == 1) pull(&empty);
                if (which >= 2) floor(which / 2 - 1, which % 2 ? 0 : MAX_VOICES);
                benchmark::ClobberMemory();
            }
            times[which] += Clock::now() - start;
        }
    }
    const double units = static_cast<double>(state.iterations()) * REPS * MAX_VOICES * PULL_FRAMES;
    const auto per_unit = [&](Clock::duration all, Clock::duration none) {
        return std::chrono::duration<double, std::nano>(all - none).count() / units;
    };
    const double ours_ns = per_unit(times[0], times[1]);
    const double compiler_ns = per_unit(times[2], times[3]);
    const double intrinsics_ns = per_unit(times[4], times[5]);
    const double floor_ns = std::min(compiler_ns, intrinsics_ns);
    state.counters["ours_ns"] = ours_ns;
    state.counters["compiler_floor_ns"] = compiler_ns;
    state.counters["intrinsics_floor_ns"] = intrinsics_ns;
    state.counters["floor_ns"] = floor_ns;
    state.counters["ratio"] = floor_ns > 0 ? ours_ns / floor_ns : 0;
}
BENCHMARK(BM_MixPerVoiceBesideFloor<16, 2>)
    ->Name("BM_MixPerVoiceBesideFloor/Stereo16")
    ->Arg(44100)
    ->Arg(22050)
    ->Arg(48000);
BENCHMARK(BM_MixPerVoiceBesideFloor<16, 1>)
    ->Name("BM_MixPerVoiceBesideFloor/Mono16")
    ->Arg(44100)
    ->Arg(22050)
    ->Arg(48000);
BENCHMARK(BM_MixPerVoiceBesideFloor<8, 2>)
    ->Name("BM_MixPerVoiceBesideFloor/Stereo8")
    ->Arg(44100)
    ->Arg(22050);
BENCHMARK(BM_MixPerVoiceBesideFloor<8, 1>)
    ->Name("BM_MixPerVoiceBesideFloor/Mono8")
    ->Arg(44100)
    ->Arg(22050)
    ->Arg(11025);

} // namespace
