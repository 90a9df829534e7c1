// vellanor-sound-latency: the time from sound_play to the slot's DirectSound play cursor leaving
// the start, polled on the counter, for the benchmarks under Wine.
//   vellanor-sound-latency WAV_FILE PLAYS
// Prints "plays N mean M ms min A ms max B ms".
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_internal.h"
#include "runtime/core/process.h"
#include "runtime/sound/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double GIVE_UP_MS = 1000;

double since_ms(int64_t began) {
    return static_cast<double>(win32_counter() - began) * 1000.0 /
           static_cast<double>(win32_frequency());
}

// Milliseconds until the slot's play cursor moves, or GIVE_UP_MS.
double one_play(int32_t slot) {
    sound_play(slot);
    const int64_t began = win32_counter();
    for (;;) {
        bool playing = false;
        const int64_t position = win32_sound_position(sound_slot_buffer(slot), &playing);
        const double ms = since_ms(began);
        if (position > 0 || !playing || ms >= GIVE_UP_MS) return ms;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !platform_select("win32")) {
        std::fprintf(stderr, "usage: vellanor-sound-latency WAV_FILE PLAYS\n");
        return 2;
    }
    runtime_prologue();
    if (sounds_init(1) != 1 || sound_load(1, argv[1]) != 1) {
        std::fprintf(stderr, "vellanor-sound-latency: no sound device or no sound in %s\n",
                     argv[1]);
        return 1;
    }
    const int plays = std::max(1, std::atoi(argv[2]));
    double total = 0, low = GIVE_UP_MS, high = 0;
    for (int i = 0; i < plays; ++i) {
        const double ms = one_play(1);
        total += ms;
        low = std::min(low, ms);
        high = std::max(high, ms);
        sound_stop(1);
        Sleep(20 + i % 7); // plays at no fixed phase of the device's mixing period
    }
    std::printf("plays %d mean %.1f ms min %.1f ms max %.1f ms\n", plays, total / plays, low, high);
    return 0;
}
