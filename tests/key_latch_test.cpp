// The shared key latch: what reads as down after a run of key events, read by read.
#include "platform/key_latch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32_t SPACE = 57;

// One event or one read in a case's script. The helpers below fill the field a kind doesn't use
// with 0.
struct Step {
    enum Kind { DOWN, UP, RELEASE_ALL, READ } kind;
    int32_t code;     // for DOWN and UP
    uint8_t expected; // for READ: what SPACE reads as
};

struct LatchCase {
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const LatchCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyLatchReads : public testing::TestWithParam<LatchCase> {};

// One latch lives through the whole script, so each read depends on the events and the reads
// before it.
TEST_P(KeyLatchReads, SpaceReadsAsExpected) {
    KeyLatch latch{};
    int read = 0;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case Step::DOWN:
            key_latch_set(latch, step.code, true);
            break;
        case Step::UP:
            key_latch_set(latch, step.code, false);
            break;
        case Step::RELEASE_ALL:
            key_latch_release_all(latch);
            break;
        case Step::READ: {
            // Left uninitialised on purpose of the check: key_latch_read has to fill the whole
            // array, because the loop below compares the other codes with 0.
            uint8_t state[PLATFORM_KEY_COUNT];
            key_latch_read(latch, state);
            ++read;
            EXPECT_EQ(state[SPACE], step.expected) << "read " << read;
            for (int32_t code = 0; code < PLATFORM_KEY_COUNT; ++code) {
                if (code == SPACE) continue;
                EXPECT_EQ(state[code], 0) << "code " << code << ", read " << read;
            }
            break;
        }
        }
    }
}

constexpr Step down(int32_t code = SPACE) {
    return {Step::DOWN, code, 0};
}
constexpr Step up(int32_t code = SPACE) {
    return {Step::UP, code, 0};
}
constexpr Step read(uint8_t expected) {
    return {Step::READ, 0, expected};
}
constexpr Step release_all() {
    return {Step::RELEASE_ALL, 0, 0};
}

// A held key reads 0x80 until its up event. A tap that starts and ends between two reads still
// gives one 0x80, then 0. The release case runs twice over: once with the key held, once with a
// tap not yet read.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyLatchReads,
    testing::Values(
        LatchCase{"HeldStaysDownUntilUp", {down(), read(0x80), read(0x80), up(), read(0)}},
        LatchCase{"TapBetweenReadsCountsOnce", {down(), up(), read(0x80), read(0)}},
        LatchCase{"RepeatedDownIsOneKey", {down(), down(), read(0x80), up(), read(0)}},
        LatchCase{
            "ReleaseAllForgetsHeldAndTapped",
            {down(), read(0x80), release_all(), read(0), down(), up(), release_all(), read(0)}},
        LatchCase{"CodesWithoutAKeyAreIgnored",
                  {down(0), down(-1), down(PLATFORM_KEY_COUNT), down(1 << 20), read(0)}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
