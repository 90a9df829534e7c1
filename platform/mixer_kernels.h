// The mixer's kernels: what adds one voice's samples into the 32-bit stereo sum, and what
// saturates that sum to 16 bits. A scalar set, which is the reference, and vector sets chosen by
// what the processor offers.
#pragma once

#include "platform/mixer.h"

#include <cstdint>

// Adds up to `frames` stereo frames of the voice into `mix` (left, right pairs) and steps it,
// stopping it at its end.
using MixerVoiceKernel = void (*)(MixerVoice* voice, int32_t* mix, int32_t frames);

struct MixerKernels {
    const char* name;
    // By [16-bit][stereo]. `same_rate` takes a voice at the output rate on a whole source frame
    // (a step of one frame, no fraction); `resampled` takes any voice. The scalar set's
    // `resampled` is the reference: every kernel of every set gives its sums and voice state.
    MixerVoiceKernel same_rate[2][2];
    MixerVoiceKernel resampled[2][2];
    // `count` 32-bit sums into 16-bit samples, saturated.
    void (*saturate)(int16_t* samples, const int32_t* mix, int32_t count);
};

// Mixes the voice by the set's kernel for its format and rate.
void mixer_kernels_mix(const MixerKernels& set, MixerVoice* voice, int32_t* mix, int32_t frames);

// The fastest set this processor runs (chosen once).
const MixerKernels& mixer_kernels();
// Every set this processor runs, scalar first, ended by null: for tests and benchmarks.
const MixerKernels* const* mixer_kernels_available();
