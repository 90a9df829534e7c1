// The real game with its generated assets on the headless platform: 10,000 frames of play
// through vellanor-replay, reported as frames per second. Space is held, so a catch costs only one
// game-over frame and one instructions frame; nearly all frames are play frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int32_t BENCH_FRAMES = 10000;

void BM_GamePlayFrames(benchmark::State& state) {
    std::filesystem::path work = std::filesystem::temp_directory_path() /
                                 ("vellanor-game-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::ofstream(work / "script.txt") << "0 space\n";
    // The game's own assets, as the build generated them.
    const std::string data = std::string(VELLANOR_BUILD_DIR) + "/data";
    std::string command = std::string(VELLANOR_BUILD_DIR) + "/tools/replay/vellanor-replay" +
                          " --data '" + data + "' --script '" + (work / "script.txt").string() +
                          "' --frames " + std::to_string(BENCH_FRAMES) + " > /dev/null";
    for (auto _ : state) {
        int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("vellanor-replay failed");
            break;
        }
    }
    state.counters["frames_per_second"] = benchmark::Counter(
        static_cast<double>(BENCH_FRAMES), benchmark::Counter::kIsIterationInvariantRate);
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
}

} // namespace

BENCHMARK(BM_GamePlayFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
