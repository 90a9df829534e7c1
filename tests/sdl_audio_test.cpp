// The sound slots on the SDL host: a played sound reaches SDL's disk audio driver's output file.
//
// SDL picks its audio driver when its audio subsystem starts, so the playing happens in a child
// run of this test binary with the disk driver chosen in its environment.
#include "platform/platform.h"
#include "runtime/sound/sound.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int16_t LEFT_VALUE = 12345;
constexpr int16_t RIGHT_VALUE = -4321;
constexpr int32_t SOUND_FRAMES = 4410; // 0.1 s

std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return bytes;
}

void write_constant_wav(const std::string& path) {
    std::vector<uint8_t> bytes;
    auto put16 = [&](uint32_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    uint32_t data_size = SOUND_FRAMES * 4;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put32(36 + data_size);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(data_size);
    for (int32_t i = 0; i < SOUND_FRAMES; ++i) {
        put16(uint16_t(LEFT_VALUE));
        put16(uint16_t(RIGHT_VALUE));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// How many frames of the disk driver's output carry the sound; false when a frame is neither
// the sound nor silence.
bool count_sound_frames(const std::vector<uint8_t>& bytes, int32_t* frames, std::string* error) {
    *frames = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        int16_t left, right;
        std::memcpy(&left, &bytes[i], 2);
        std::memcpy(&right, &bytes[i + 2], 2);
        if (left == LEFT_VALUE && right == RIGHT_VALUE) {
            ++*frames;
        } else if (left != 0 || right != 0) {
            *error = "frame " + std::to_string(i / 4) + ": " + std::to_string(left) + ", " +
                     std::to_string(right);
            return false;
        }
    }
    return true;
}

// The output holds the whole sound and silence after it: the sound has been mixed out.
bool played_through(const std::vector<uint8_t>& bytes) {
    int32_t frames = 0;
    std::string error;
    if (!count_sound_frames(bytes, &frames, &error) || frames < SOUND_FRAMES) return false;
    size_t last = bytes.size() / 4 * 4;
    return last >= 4 && bytes[last - 4] == 0 && bytes[last - 3] == 0 && bytes[last - 2] == 0 &&
           bytes[last - 1] == 0;
}

// The child's part: open the device, play the sound and wait until the driver has written it
// out (a busy machine runs the mixer late, so the file is watched rather than a time waited).
TEST(SdlAudio, ChildPlaysIntoTheDiskDriver) {
    const char* wav = std::getenv("VELLANOR_SDL_AUDIO_CHILD");
    if (!wav) GTEST_SKIP() << "run by SdlAudio.APlayedSoundIsWrittenByTheDiskDriver";
    const char* output = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(platform_select("sdl"));
    ASSERT_EQ(sounds_init(10), 1);
    ASSERT_EQ(sound_load(1, wav), 1);
    sound_play(1);
    // Only a stuck mixer reaches this bound.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!played_through(read_file(output))) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the sound was never written out";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sounds_free_all();
}

TEST(SdlAudio, APlayedSoundIsWrittenByTheDiskDriver) {
    if (std::getenv("VELLANOR_SDL_AUDIO_CHILD")) GTEST_SKIP() << "the child itself";
    char pattern[] = "/tmp/vellanor-sdl-audio-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string directory = pattern;
    std::string wav = directory + "/sound.wav";
    std::string output = directory + "/output.raw";
    write_constant_wav(wav);

    std::vector<std::string> env_strings = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output,
                                            "SDL_DISKAUDIODELAY=1",
                                            "VELLANOR_SDL_AUDIO_CHILD=" + wav};
    std::vector<char*> env;
    for (std::string& s : env_strings) env.push_back(s.data());
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) env.push_back(*e);
    }
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=SdlAudio.ChildPlaysIntoTheDiskDriver";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    std::vector<uint8_t> bytes = read_file(output);
    std::remove(wav.c_str());
    std::remove(output.c_str());
    rmdir(directory.c_str());
    int32_t frames_with_sound = 0;
    std::string error;
    ASSERT_TRUE(count_sound_frames(bytes, &frames_with_sound, &error)) << error;
    EXPECT_EQ(frames_with_sound, SOUND_FRAMES) << "of " << bytes.size() / 4 << " frames written";
}

} // namespace
