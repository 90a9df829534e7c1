// Loading the game's four sounds into their slots, from WAV files written for the run.
#include "platform/headless/headless.h"
#include "runtime/sound/sound.h"
#include "tests/support/file_fixtures.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The same seed gives the same bytes in every run. The top byte is taken because the low bits of
// such a generator repeat quickly; the lowest one merely alternates.
std::vector<uint8_t> noise(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> data(bytes);
    for (uint8_t& b : data) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

// A 44100 Hz 16-bit stereo WAV of that many seconds.
std::string write_wav(const std::string& path, double seconds) {
    // The cast drops a partial frame before the multiplication by 4 bytes a frame, so the data
    // always ends on a whole frame: 2 s gives 88,200 frames, or 352,800 bytes.
    const uint32_t data_size = static_cast<uint32_t>(seconds * 44100) * 4;
    WavFile wav;
    wav.samples = noise(data_size, data_size);
    write_bytes(path, wav_file_bytes(wav));
    return path;
}

// sounds_init(10) and the game's four sounds (0.15 s, 0.8 s, 2 s, 2 s) into slots 1 to 4.
void BM_LoadGameSounds(benchmark::State& state) {
    // mkdtemp fills in the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/vellanor-sound-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string directory = pattern;
    const double seconds[4] = {0.15, 0.8, 2.0, 2.0};
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) {
        paths.push_back(
            write_wav(directory + "/sound" + std::to_string(i + 1) + ".wav", seconds[i]));
    }
    platform_select("headless");
    headless_reset();
    sounds_reset();
    sounds_init(10);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            if (!sound_load(i + 1, paths[i].c_str())) state.SkipWithError("load failed");
        }
    }
    // Counts sample data only, without the WAV headers, by the same rounding as write_wav: 26,460
    // + 141,120 + 2 * 352,800 = 873,180 bytes per iteration.
    for (double s : seconds) bytes += static_cast<int64_t>(s * 44100) * 4;
    state.SetBytesProcessed(state.iterations() * bytes);
    sounds_free_all();
    sounds_reset();
    // rmdir removes only an empty directory, so the files must go first.
    for (const std::string& path : paths) std::remove(path.c_str());
    rmdir(directory.c_str());
}
BENCHMARK(BM_LoadGameSounds)->Unit(benchmark::kMicrosecond);

} // namespace
