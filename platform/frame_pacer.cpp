// The shared frame pacer: due times at the refresh period, the sleep-then-spin wait, the stats.
#include "platform/frame_pacer.h"
#include "platform/utf8_path.h"

#include "platform/platform.h"

#include <algorithm>

namespace {

// The sleeps' lateness is followed by an eighth of each new one (a running mean over about eight
// frames), each counted up to an eighth of a period: one long stall does not make the next waits
// spin long.
constexpr int64_t WAKE_LATE_GAIN = 8;
constexpr int64_t WAKE_LATE_PERIOD_PARTS = 8; // each lateness counted up to period / this

} // namespace

// Paces presents against a schedule kept in counter ticks, and gathers timing figures for an
// optional report. Each wait moves the due time on by one period, sleeps until spin_ticks before
// it, then polls the clock. The next due time builds on the previous one, not on the wake-up, so
// small overruns don't add up. At 1000000 ticks a second and 60 frames, a period is 16666 ticks.
// The statistics don't depend on the pacer and count only while an output is open.
FramePacer frame_pacer_make(int64_t frequency, int32_t refresh_rate, int64_t spin_us, int64_t now) {
    const int32_t rate = refresh_rate > 0 ? refresh_rate : PLATFORM_DEFAULT_REFRESH;
    FramePacer pacer{};
    pacer.frequency = frequency > 0 ? frequency : 1;
    pacer.period = std::max<int64_t>(1, pacer.frequency / rate);
    pacer.spin_ticks = pacer.frequency * std::max<int64_t>(0, spin_us) / 1000000;
    pacer.next_due = now;
    return pacer;
}

int64_t frame_pacer_next_due(FramePacer* pacer, int64_t now) {
    pacer->next_due += pacer->period;
    // With a period of 100 and a due time of 1000, 1101 is late and 799 is early.
    const bool late = now - pacer->next_due > pacer->period;
    const bool early = pacer->next_due - now > 2 * pacer->period;
    if (late || early) {
        pacer->next_due = now;
        return 0;
    }
    // A frame late by no more than a period doesn't wait but keeps the schedule, so the following
    // frames catch up.
    return now < pacer->next_due ? pacer->next_due : 0;
}

void frame_pacer_wait(FramePacer* pacer, const FramePacerClock& clock) {
    int64_t now = clock.now(clock.user);
    const int64_t due = frame_pacer_next_due(pacer, now);
    if (due == 0) return;
    const int64_t wake = due - pacer->spin_ticks - pacer->wake_late;
    if (now < wake) {
        clock.sleep_until(clock.user, wake);
        now = clock.now(clock.user);
        const int64_t late =
            std::clamp<int64_t>(now - wake, 0, pacer->period / WAKE_LATE_PERIOD_PARTS);
        pacer->wake_late += (late - pacer->wake_late) / WAKE_LATE_GAIN;
    }
    while (now < due) now = clock.now(clock.user);
}

FrameStats frame_stats_open(const char* setting, int64_t frequency) {
    FrameStats stats{};
    stats.frequency = frequency > 0 ? frequency : 1;
    if (!setting || !*setting) return stats;
    if (setting[0] == '1' && setting[1] == '\0') {
        stats.out = stderr;
        return stats;
    }
    stats.out = utf8_fopen(setting, "wb"); // the same lines, "\n"-ended, on every host
    stats.owns_out = stats.out != nullptr;
    return stats;
}

void frame_stats_close(FrameStats* stats) {
    if (stats->owns_out) std::fclose(stats->out);
    *stats = FrameStats{};
}

bool frame_stats_line_due(const FrameStats& stats) {
    // Looks one present ahead, as the coming one isn't counted yet: true after 29.
    return stats.out && (stats.presents + 1) % FRAME_STATS_EVERY == 0;
}

void frame_stats_count(FrameStats* stats, int64_t began, int64_t shown, const char* extra) {
    if (!stats->out) return;
    ++stats->presents;
    const int64_t work = std::max<int64_t>(0, shown - began);
    stats->work_total += work;
    stats->work_max = std::max(stats->work_max, work);
    if (stats->presents == 1) {
        std::fprintf(stats->out, "vellanor: first present\n");
        std::fflush(stats->out);
    }
    if (stats->presents % FRAME_STATS_EVERY != 0) return;
    const double ms_per_tick = 1000.0 / static_cast<double>(stats->frequency);
    std::fprintf(
        stats->out, "vellanor: frames %llu at %.6f s present mean %.3f ms max %.3f ms%s%s\n",
        static_cast<unsigned long long>(stats->presents),
        static_cast<double>(shown) / static_cast<double>(stats->frequency),
        static_cast<double>(stats->work_total) * ms_per_tick / FRAME_STATS_EVERY,
        static_cast<double>(stats->work_max) * ms_per_tick, extra ? " " : "", extra ? extra : "");
    std::fflush(stats->out);
    // The mean divides by FRAME_STATS_EVERY, so the sums must restart with each line; `presents`
    // runs on.
    stats->work_total = 0;
    stats->work_max = 0;
}
