// The real game on the headless platform: 10,000 frames of play through vellanor-replay,
// reported as frames per second. Space is held, so a catch costs only one game-over frame and
// one instructions frame; nearly all frames are play frames.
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

void put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A solid 24-bit bitmap of the given size in a colour chosen by `seed`.
void write_bmp(const std::string& path, int32_t width, int32_t height, int32_t seed) {
    uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::string s = "BM";
    put32(s, 54 + row * height);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, 24);
    for (int i = 0; i < 6; ++i) put32(s, 0);
    std::string line(row, '\0');
    for (int32_t x = 0; x < width; ++x) {
        line[x * 3] = static_cast<char>(40 + seed * 2);
        line[x * 3 + 1] = static_cast<char>(x & 0x80 ? 0 : 200); // black columns: keyed
        line[x * 3 + 2] = static_cast<char>(255 - seed);
    }
    for (int32_t y = 0; y < height; ++y) s += line;
    std::ofstream(path, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
}

void write_wav(const std::string& path) {
    std::string s = "RIFF";
    put32(s, 36 + 4000);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, 2);
    put32(s, 44100);
    put32(s, 176400);
    put16(s, 4);
    put16(s, 16);
    s += "data";
    put32(s, 4000);
    for (int i = 0; i < 2000; ++i) put16(s, static_cast<uint32_t>((i % 50) * 300));
    std::ofstream(path, std::ios::binary).write(s.data(), static_cast<std::streamsize>(s.size()));
}

void write_assets(const std::string& dir) {
    struct Named {
        const char* name;
        int32_t width, height;
    };
    const Named named[] = {{"bush1", 32, 32},   {"bush2", 32, 32},  {"black", 32, 32},
                           {"clear", 640, 480}, {"flower", 32, 32}, {"ladyl", 32, 32},
                           {"ladyr", 32, 32},   {"ladyu", 32, 32},  {"ladyd", 32, 32},
                           {"level", 372, 90},  {"over", 372, 200}, {"diz1", 64, 64},
                           {"diz2", 64, 64},    {"diz3", 64, 64}};
    int32_t seed = 0;
    for (const Named& n : named) {
        write_bmp(dir + "/" + n.name + ".bmp", n.width, n.height, seed++);
    }
    for (int32_t slot = 20; slot <= 95; ++slot) {
        std::string prefix = slot < 60 ? "bee" : slot < 70 ? "num" : "a";
        int32_t width = slot < 60 ? 32 : slot < 70 ? 24 : 14;
        int32_t height = slot < 60 ? 32 : slot < 70 ? 32 : 18;
        write_bmp(dir + "/" + prefix + std::to_string(slot) + ".bmp", width, height, slot);
    }
    for (const char* name : {"blip", "catch", "level", "intro"}) {
        write_wav(dir + "/" + name + ".wav");
    }
}

void BM_GamePlayFrames(benchmark::State& state) {
    std::filesystem::path work = std::filesystem::temp_directory_path() /
                                 ("vellanor-game-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(work / "data");
    write_assets((work / "data").string());
    std::ofstream(work / "script.txt") << "0 space\n";
    std::string command = std::string(VELLANOR_BUILD_DIR) + "/tools/replay/vellanor-replay" +
                          " --data '" + (work / "data").string() + "' --script '" +
                          (work / "script.txt").string() + "' --frames " +
                          std::to_string(BENCH_FRAMES) + " > /dev/null";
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
