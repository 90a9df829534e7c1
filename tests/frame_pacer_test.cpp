// The shared frame pacer: its schedule, its resets, the sleep-then-spin wait, its learning of
// how late the sleeps wake, and the stats lines.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A counter of 1 MHz: a tick is a microsecond, a 60 Hz period 16666 ticks.
constexpr int64_t FREQUENCY = 1000000;
constexpr int64_t PERIOD = FREQUENCY / 60;

struct ScheduleCase {
    const char* name;
    int64_t now_after_start; // when the frame asks, from the pacer's start
    int64_t expected_due;    // from the start; -1: no wait
    int64_t expected_next;   // next_due afterwards, from the start
};

void PrintTo(const ScheduleCase& c, std::ostream* os) {
    *os << c.name;
}

class FramePacerSchedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(FramePacerSchedule, WaitsOrRestarts) {
    const ScheduleCase& c = GetParam();
    constexpr int64_t START = 5000000;
    FramePacer pacer = frame_pacer_make(FREQUENCY, 60, 300, START);
    const int64_t due = frame_pacer_next_due(&pacer, START + c.now_after_start);
    EXPECT_EQ(c.expected_due < 0 ? 0 : START + c.expected_due, due);
    EXPECT_EQ(START + c.expected_next, pacer.next_due);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacerSchedule,
    testing::Values(ScheduleCase{"SoonAfterStartWaitsAPeriod", 100, PERIOD, PERIOD},
                    ScheduleCase{"JustDueDoesNotWait", PERIOD, -1, PERIOD},
                    ScheduleCase{"LateByUnderAPeriodKeepsTheRhythm", 2 * PERIOD - 1, -1, PERIOD},
                    ScheduleCase{"LateByMoreThanAPeriodRestarts", 2 * PERIOD + 1, -1,
                                 2 * PERIOD + 1},
                    // A counter that went back: the due time lies more than two periods ahead.
                    ScheduleCase{"FarEarlyRestarts", -2 * PERIOD, -1, -2 * PERIOD},
                    ScheduleCase{"EarlyByUnderTwoPeriodsWaits", -PERIOD + 1, PERIOD, PERIOD}),
    [](const testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.name); });

TEST(FramePacer, ARunOfFramesStaysOnItsGridWhateverTheWork) {
    FramePacer pacer = frame_pacer_make(FREQUENCY, 60, 300, 0);
    int64_t now = 0;
    const int64_t work[] = {1000, 15000, 3000, 16000, 0, 9000};
    for (int64_t i = 0; i < 6; ++i) {
        now += work[i];
        const int64_t due = frame_pacer_next_due(&pacer, now);
        ASSERT_EQ((i + 1) * PERIOD, due) << "frame " << i;
        now = due;
    }
}

// A clock whose every reading costs a microsecond and whose sleeps wake `overrun` late.
struct FakeClock {
    int64_t now;
    int64_t overrun;
    std::vector<int64_t> sleeps;     // the counter each sleep was to end at
    std::vector<int64_t> slept_from; // the counter when each sleep began
};

FramePacerClock clock_of(FakeClock& fake) {
    return {[](void* user) { return static_cast<FakeClock*>(user)->now++; },
            [](void* user, int64_t until) {
                auto* f = static_cast<FakeClock*>(user);
                f->slept_from.push_back(f->now);
                f->sleeps.push_back(until);
                f->now = std::max(f->now, until) + f->overrun;
            },
            &fake};
}

TEST(FramePacer, WaitSleepsUntilTheSpinThenSpinsToTheDueTime) {
    for (const int64_t overrun : {0, 50, 250}) {
        FakeClock fake{0, overrun, {}, {}};
        FramePacer pacer = frame_pacer_make(FREQUENCY, 60, 300, 0);
        frame_pacer_wait(&pacer, clock_of(fake));
        ASSERT_EQ(1u, fake.sleeps.size()) << "overrun " << overrun;
        EXPECT_EQ(PERIOD - 300, fake.sleeps[0]) << "overrun " << overrun;
        // The wait ends at the due time: the clock's next reading after it.
        EXPECT_EQ(PERIOD + 1, fake.now) << "overrun " << overrun;
    }
}

// Sleeps that wake late (a timer of coarse grain, Wine's server): the pacer learns by how much
// and ends its sleeps that much earlier, so that the wait ends at the due time again and spins
// about the spin's length, not the lateness on top.
TEST(FramePacer, WaitLearnsHowLateSleepsWakeAndSleepsShorter) {
    FakeClock fake{0, 850, {}, {}};
    FramePacer pacer = frame_pacer_make(FREQUENCY, 60, 300, 0);
    int64_t first_end = 0;
    for (int64_t frame = 1; frame <= 60; ++frame) {
        frame_pacer_wait(&pacer, clock_of(fake));
        const int64_t due = frame * PERIOD;
        if (frame == 1) first_end = fake.now;
        if (frame > 40) {
            EXPECT_EQ(due + 1, fake.now) << "frame " << frame;
            const int64_t woke = fake.sleeps.back() + fake.overrun;
            EXPECT_GE(due - woke, 250) << "frame " << frame;
            EXPECT_LE(due - woke, 350) << "frame " << frame;
        }
        fake.now = due + 1000; // the next frame's work
    }
    EXPECT_EQ(PERIOD + 550 + 1, first_end) << "before it learnt, the first woke 550 late";
    EXPECT_NEAR(850, pacer.wake_late, 10);
}

// One sleep that wakes very late (the process was stopped) counts as an eighth of a period at
// most: the next waits do not spin for the stall.
TEST(FramePacer, AStalledSleepCountsAtMostAnEighthOfAPeriod) {
    FakeClock fake{0, 0, {}, {}};
    FramePacer pacer = frame_pacer_make(FREQUENCY, 60, 300, 0);
    fake.overrun = 20 * PERIOD;
    frame_pacer_wait(&pacer, clock_of(fake));
    EXPECT_LE(pacer.wake_late, PERIOD / 8 / 8);
    EXPECT_GT(pacer.wake_late, 0);
}

TEST(FramePacer, WaitOfALateFrameNeitherSleepsNorSpins) {
    FakeClock fake{3 * PERIOD, 0, {}, {}};
    FramePacer pacer = frame_pacer_make(FREQUENCY, 60, 300, 0);
    frame_pacer_wait(&pacer, clock_of(fake));
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_EQ(3 * PERIOD + 1, fake.now) << "one reading of the clock";
    EXPECT_EQ(3 * PERIOD, pacer.next_due);
}

TEST(FramePacer, RefreshRateOfZeroIsTheDefault) {
    EXPECT_EQ(PERIOD, frame_pacer_make(FREQUENCY, 0, 0, 0).period);
    EXPECT_EQ(FREQUENCY / 75, frame_pacer_make(FREQUENCY, 75, 0, 0).period);
}

std::string read_file(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

TEST(FrameStats, WritesTheFirstPresentAndALineEveryThirtyPresents) {
    const std::string path = testing::TempDir() + "frame_stats.txt";
    FrameStats stats = frame_stats_open(path.c_str(), 1000);
    ASSERT_NE(nullptr, stats.out);
    for (int64_t i = 0; i < 60; ++i) {
        const int64_t began = 16 * i;
        // The present takes 2 ticks (2 ms), one of them 5; the host's field only on line frames.
        const int64_t took = i == 40 ? 5 : 2;
        EXPECT_EQ(i == 29 || i == 59, frame_stats_line_due(stats)) << "present " << i;
        frame_stats_count(&stats, began, began + took, i == 59 ? "copy mean 1.000 ms" : nullptr);
    }
    frame_stats_close(&stats);
    EXPECT_EQ("vellanor: first present\n"
              "vellanor: frames 30 at 0.466000 s present mean 2.000 ms max 2.000 ms\n"
              "vellanor: frames 60 at 0.946000 s present mean 2.100 ms max 5.000 ms copy mean "
              "1.000 ms\n",
              read_file(path));
    std::remove(path.c_str());
}

TEST(FrameStats, WithoutTheSettingNothingIsReported) {
    for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
        FrameStats stats = frame_stats_open(setting, 1000);
        EXPECT_EQ(nullptr, stats.out);
        EXPECT_FALSE(frame_stats_line_due(stats));
        frame_stats_count(&stats, 0, 1, nullptr);
        EXPECT_EQ(0u, stats.presents);
    }
    EXPECT_EQ(stderr, frame_stats_open("1", 1000).out);
}

} // namespace
