// The mixer's two paths, the plain adds for voices at the output rate and the resampling, give
// the same sums and the same voice state on every format and on rates across the loader's range.
#include "platform/mixer.h"
#include "runtime/sound/wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Format {
    uint16_t channels, bits;
};

TEST(MixerPaths, SameRatePathMatchesTheResamplingOneSampleForSample) {
    const Format formats[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
    const uint32_t rates[] = {1, 8000, 11025, 22050, 44100, 48000, 96000, WAVE_MAX_RATE};
    const int32_t pulls[] = {1, 7, 256, 300}; // frames a call, cycled, across the voice's end
    std::mt19937 rng(9);
    for (const Format& f : formats) {
        for (uint32_t rate : rates) {
            for (uint32_t frames : {1u, 5u, 1000u}) {
                SCOPED_TRACE(testing::Message() << f.channels << " channels, " << f.bits
                                                << " bits, " << rate << " Hz, " << frames);
                std::vector<uint8_t> samples(size_t{frames} * f.channels * f.bits / 8);
                for (uint8_t& b : samples) b = static_cast<uint8_t>(rng());
                MixerVoice fast{}, reference{};
                mixer_voice_set(&fast, samples.data(), frames, f.channels, f.bits, rate);
                fast.playing = true;
                reference = fast;
                for (int32_t call = 0; call < 12 && (fast.playing || reference.playing); ++call) {
                    const int32_t n = pulls[call % 4];
                    std::vector<int32_t> got(2 * n, 3), expected(2 * n, 3); // adds onto a sum
                    mixer_mix_voice(&fast, got.data(), n);
                    mixer_mix_voice_resampled(&reference, expected.data(), n);
                    ASSERT_EQ(got, expected) << "call " << call;
                    ASSERT_EQ(fast.position, reference.position) << "call " << call;
                    ASSERT_EQ(fast.playing, reference.playing) << "call " << call;
                }
            }
        }
    }
}

} // namespace
