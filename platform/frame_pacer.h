// The frame pacer and present statistics every real host shares: a schedule of due times at the
// refresh period, a wait that sleeps to just before the due time then spins the rest, and the
// VELLANOR_STATS lines.
#pragma once

#include <cstdint>
#include <cstdio>

// The host's clock for the wait: a counter that never goes back, and a sleep until the counter
// reads `counter`, on the host's high-resolution timer. The sleep may wake late (the pacer learns
// by how much and sleeps that much shorter) or early (the spin takes the rest).
struct FramePacerClock {
    int64_t (*now)(void* user);
    void (*sleep_until)(void* user, int64_t counter);
    void* user;
};

// How long before a due time the peers' waits stop sleeping and spin: a high-resolution timer's
// wake-up lands within it.
constexpr int64_t FRAME_PACER_SPIN_US = 100;

struct FramePacer {
    int64_t frequency;  // counter ticks per second
    int64_t period;     // ticks per frame
    int64_t spin_ticks; // the wait spins, rather than sleeps, this close to the due time
    int64_t wake_late;  // how late the host's sleeps woke, a running mean: they end that early
    int64_t next_due;   // when the next frame is due; 0 before the first
};

// A pacer at `refresh_rate` frames per second (0 or less: PLATFORM_DEFAULT_REFRESH) on a counter
// of `frequency` ticks per second, spinning the last `spin_us` microseconds before a due time.
// The first frame is due one period after `now`.
FramePacer frame_pacer_make(int64_t frequency, int32_t refresh_rate, int64_t spin_us, int64_t now);

// Moves the schedule on by one frame and answers the counter value to wait until, or 0 when
// the frame is not to wait: more than one period late (a stall, a debugger) or more than two
// periods early (the counter jumped), the schedule starts again from `now`.
int64_t frame_pacer_next_due(FramePacer* pacer, int64_t now);

// Waits for the next frame's slot: sleeps until spin_ticks before it is due (less the sleeps'
// usual lateness, at most an eighth of a period), then spins to the due time.
void frame_pacer_wait(FramePacer* pacer, const FramePacerClock& clock);

// Every this many presents, a VELLANOR_STATS line.
constexpr uint64_t FRAME_STATS_EVERY = 30;

// VELLANOR_STATS's report of the presents: "vellanor: first present" at the first, then every
// FRAME_STATS_EVERY presents one line
//   vellanor: frames N at T s present mean M ms max X ms[ EXTRA]
// with the counter's time T in seconds, the present's own time (from its start until the frame
// was shown, before the wait) over the presents since the last line, and the host's own fields.
struct FrameStats {
    std::FILE* out; // null: no report
    bool owns_out;
    int64_t frequency;
    uint64_t presents;
    int64_t work_total, work_max; // ticks, since the last line
};

// Opens the report VELLANOR_STATS asks for: `setting` null or "": none; "1": standard error;
// anything else: the file of that name, written from its start.
FrameStats frame_stats_open(const char* setting, int64_t frequency);
void frame_stats_close(FrameStats* stats);
// Counts a present that began at counter value `began` and was shown at `shown`; `extra` (may
// be null) is appended to the line when one is due.
void frame_stats_count(FrameStats* stats, int64_t began, int64_t shown, const char* extra);
// Whether the next frame_stats_count writes a line (a host gathers its extra fields only then).
bool frame_stats_line_due(const FrameStats& stats);
