// What the Windows peer's sound device measures: the time from a sound_play to the play
// cursor passing that sound's first non-zero sample, for the benchmarks.
#pragma once

#include <cstdint>

struct Win32AudioLatency {
    int32_t count; // plays heard so far
    double min_ms, max_ms, total_ms;
};

Win32AudioLatency win32_audio_latency();
