// The sound slots on the SDL host: a played sound reaches SDL's disk audio driver's output file,
// and with --nosound, or where no sound device opens, the sounds play on a silent device at the
// real rate.
//
// SDL picks its audio driver when its audio subsystem starts, so the playing happens in a child
// run of this test binary with the disk driver chosen in its environment.
#include "platform/platform.h"
#include "runtime/sound/sound.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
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

// Runs one test of this binary in a child with `environment` (SDL_AUDIODRIVER replaced) and
// expects it to pass. The children's tests are the suite SdlAudioChild, which CTest does not
// list (they would only skip there); run by hand without their variable, they skip.
void run_child(const std::string& test, std::vector<std::string> environment) {
    std::vector<char*> env;
    for (std::string& s : environment) env.push_back(s.data());
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) env.push_back(*e);
    }
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    // The child's output goes to a file, shown only when it fails: CTest reads a "[  SKIPPED ]"
    // of the child's (a case it skips on this machine) as the parent's.
    char log[] = "/tmp/vellanor-sdl-child-XXXXXX";
    const int fd = mkstemp(log);
    ASSERT_GE(fd, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    int status = 0;
    const bool ended = spawned == 0 && waitpid(child, &status, 0) == child;
    const std::vector<uint8_t> output = read_file(log);
    std::remove(log);
    ASSERT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << test << ": status " << status << ", its output:\n"
        << std::string(output.begin(), output.end());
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
TEST(SdlAudioChild, PlaysIntoTheDiskDriver) {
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

    run_child("SdlAudioChild.PlaysIntoTheDiskDriver",
              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output, "SDL_DISKAUDIODELAY=1",
               "VELLANOR_SDL_AUDIO_CHILD=" + wav});

    std::vector<uint8_t> bytes = read_file(output);
    std::remove(wav.c_str());
    std::remove(output.c_str());
    rmdir(directory.c_str());
    int32_t frames_with_sound = 0;
    std::string error;
    ASSERT_TRUE(count_sound_frames(bytes, &frames_with_sound, &error)) << error;
    EXPECT_EQ(frames_with_sound, SOUND_FRAMES) << "of " << bytes.size() / 4 << " frames written";
}

std::atomic<int64_t> frames_pulled{0};

void count_pull(int16_t* samples, int32_t frames, void*) {
    std::memset(samples, 0x11, static_cast<size_t>(frames) * 4);
    frames_pulled += frames;
}

// The child's part: with --nosound (VELLANOR_SDL_SILENT_CHILD=option), or where no sound device
// opens (=none), the sounds load and play into a silent device, which takes the mixer's output
// at the rate of a real one (neither stalled nor racing ahead). Without the option one line of
// ours says so, and none of the sound library's own (ALSA's "cannot find card" lines).
TEST(SdlAudioChild, PlaysSilently) {
    const char* why = std::getenv("VELLANOR_SDL_SILENT_CHILD");
    if (!why) GTEST_SKIP() << "run by SdlAudio.WithoutADeviceTheSoundsPlaySilentlyAtTheRealRate";
    const std::string wav = std::string(std::getenv("VELLANOR_SDL_SILENT_WAV"));
    const bool option = std::strcmp(why, "option") == 0;
    PlatformSettings settings = platform_default_settings();
    settings.no_sound = option;
    ASSERT_TRUE(platform_select("sdl"));
    platform()->configure(&settings, nullptr);
    ASSERT_TRUE(platform()->init());
    testing::internal::CaptureStderr();
    const int32_t opened = sounds_init(10);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, 1) << said;
    if (!option && said.empty()) GTEST_SKIP() << "this machine has a sound device";
    if (option) {
        EXPECT_EQ(said, "") << "--nosound is asked for, not reported";
    } else {
        EXPECT_NE(said.find("vellanor: no sound device ("), std::string::npos) << said;
        EXPECT_NE(said.find("): the game plays without sound\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    EXPECT_EQ(sound_load(1, wav.c_str()), 1) << "the sounds load into the silent device";
    sound_play(1);
    // The same device, pulling from the test's counter from now on.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform()->audio_open(count_pull, nullptr));
    // Half a second of output; a stalled device ends the wait after a minute.
    constexpr int64_t WANTED = PLATFORM_AUDIO_RATE / 2;
    const auto give_up = start + std::chrono::seconds(60);
    while (frames_pulled < WANTED && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t pulled = frames_pulled;
    ASSERT_GE(pulled, WANTED) << "the silent device stopped pulling";
    // A few buffers ahead of the clock at most (SDL fills its queue at the start).
    EXPECT_LE(pulled, static_cast<int64_t>(seconds * PLATFORM_AUDIO_RATE) + 8192)
        << pulled << " frames in " << seconds << " s";
    sounds_free_all();
}

TEST(SdlAudio, WithoutADeviceTheSoundsPlaySilentlyAtTheRealRate) {
    if (std::getenv("VELLANOR_SDL_SILENT_CHILD")) GTEST_SKIP() << "the child itself";
    char pattern[] = "/tmp/vellanor-sdl-silent-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string wav = std::string(pattern) + "/sound.wav";
    write_constant_wav(wav);
    const std::pair<const char*, const char*> cases[] = {
        {"SDL_AUDIODRIVER=nosuchdriver", "option"},
        {"SDL_AUDIODRIVER=nosuchdriver", "none"},
        {"SDL_AUDIODRIVER=alsa", "none"},
    };
    for (const auto& [driver, why] : cases) {
        SCOPED_TRACE(std::string(driver) + ", " + why);
        run_child("SdlAudioChild.PlaysSilently",
                  {driver, std::string("VELLANOR_SDL_SILENT_CHILD=") + why,
                   "VELLANOR_SDL_SILENT_WAV=" + wav});
    }
    std::remove(wav.c_str());
    rmdir(pattern);
}

} // namespace
