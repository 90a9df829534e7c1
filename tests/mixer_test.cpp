// Every kernel set of the mixer this processor runs gives the scalar resampling's sums and voice
// state, sample for sample, on every format and on rates across the loader's range: the plain
// adds for voices at the output rate; the vector resampling by pairs of samples shuffled from
// one load (22050, 11025 and 33075 Hz, whose fractions have many low zeros), by permutes (steps
// of up to two frames) and by gathers (larger steps); and their hand-over to the scalar code at
// a voice's end.
#include "platform/mixer_kernels.h"
#include "runtime/sound/wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Format {
    uint16_t channels, bits;
};

// Random bytes, or the samples swinging between the format's extremes (the widest differences
// the interpolation multiplies).
std::vector<uint8_t> samples_of(const Format& f, uint32_t frames, bool extremes,
                                std::mt19937& rng) {
    std::vector<uint8_t> samples(size_t{frames} * f.channels * f.bits / 8);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!extremes) {
            samples[i] = static_cast<uint8_t>(rng());
        } else if (f.bits == 8) {
            samples[i] = (i / f.channels) % 2 ? 0xFF : 0x00;
        } else { // 0x8000 and 0x7FFF, little-endian
            const bool high = (i / 2 / f.channels) % 2;
            samples[i] = i % 2 ? (high ? 0x7F : 0x80) : (high ? 0xFF : 0x00);
        }
    }
    return samples;
}

TEST(MixerKernels, EverySetMatchesTheScalarResamplingSampleForSample) {
    const MixerKernels& scalar = *mixer_kernels_available()[0];
    const Format formats[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
    const uint32_t rates[] = {1,     8000,  11025, 22050, 30011,  33075,        44099,
                              44100, 44101, 48000, 96000, 176400, WAVE_MAX_RATE};
    // And steps set as they are, whose fractions' low zeros lie at the edges of the 32-bit and
    // the 16-bit products (16 to 18 zeros), with rate 0 for them below.
    const uint64_t steps[] = {0x80010000u, 0x80020000u, 0x80040000u, 0xC0040000u};
    // Frames a call, cycled, across the voice's end; the first from a whole frame on.
    const int32_t pulls[] = {256, 1, 7, 300};
    std::mt19937 rng(9);
    for (const MixerKernels* const* set = mixer_kernels_available(); *set; ++set) {
        for (const Format& f : formats) {
            std::vector<std::pair<uint32_t, uint64_t>> voices; // rate, or 0 and a step
            for (uint32_t rate : rates) voices.push_back({rate, 0});
            for (uint64_t step : steps) voices.push_back({0, step});
            for (const auto& [rate, step] : voices) {
                for (uint32_t frames : {1u, 5u, 37u, 1000u}) {
                    for (bool extremes : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << (*set)->name << ", " << f.channels << " channels, "
                                     << f.bits << " bits, " << rate << " Hz, step " << step << ", "
                                     << frames << " frames" << (extremes ? ", extremes" : ""));
                        const std::vector<uint8_t> samples = samples_of(f, frames, extremes, rng);
                        MixerVoice fast{}, reference{};
                        mixer_voice_set(&fast, samples.data(), frames, f.channels, f.bits,
                                        rate ? rate : 44100);
                        if (step) fast.step = step;
                        fast.playing = true;
                        reference = fast;
                        // 40 calls reach the end of every voice but the 1 Hz ones.
                        for (int32_t call = 0; call < 40 && (fast.playing || reference.playing);
                             ++call) {
                            const int32_t n = pulls[call % 4];
                            std::vector<int32_t> got(2 * n, 3), expected(2 * n, 3); // onto a sum
                            mixer_kernels_mix(**set, &fast, got.data(), n);
                            scalar.resampled[f.bits != 8][f.channels == 2](&reference,
                                                                           expected.data(), n);
                            ASSERT_EQ(got, expected) << "call " << call;
                            ASSERT_EQ(fast.position, reference.position) << "call " << call;
                            ASSERT_EQ(fast.playing, reference.playing) << "call " << call;
                        }
                    }
                }
            }
        }
    }
}

// The sums are saturated to 16 bits, by every set, at any count.
TEST(MixerKernels, EverySetSaturatesTheSums) {
    const std::vector<int32_t> sums = {-40000, -32769, -32768, -1,        0,         1,
                                       32767,  32768,  40000,  INT32_MIN, INT32_MAX, 12345,
                                       -12345, 70000,  -70000, 5,         6};
    const std::vector<int16_t> expected = {-32768, -32768, -32768, -1,     0,     1,
                                           32767,  32767,  32767,  -32768, 32767, 12345,
                                           -12345, 32767,  -32768, 5,      6};
    for (const MixerKernels* const* set = mixer_kernels_available(); *set; ++set) {
        SCOPED_TRACE((*set)->name);
        std::vector<int16_t> got(sums.size());
        (*set)->saturate(got.data(), sums.data(), static_cast<int32_t>(sums.size()));
        EXPECT_EQ(got, expected);
    }
}

} // namespace
