// The sound slots on Wine's real DirectSound: each slot's buffer plays once from its start,
// restarts on a second play, plays beside another slot, and takes every format the loader takes.
#include "platform/win32/tests/win32_scratch_files.h"
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_internal.h"
#include "runtime/sound/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the sound slots with generated WAV files and judges them by DirectSound's own play cursor
// and status. The fixture selects the platform, passes a null creator and starts a fresh table of
// slots for each test. A test then writes a file with `wav`, loads it into a slot and reads the
// slot's buffer back through `position` and `playing`. Playback runs in real time, so the tests
// poll with `within_seconds` instead of expecting a cursor value at a given moment. In `Format`, a
// `bytes_per_second` of 0 makes `wav` work the field out.
struct Format {
    uint16_t channels, bits;
    uint32_t rate, bytes_per_second;
};

// A WAV file of `frames` frames of a steady non-zero level in `format`.
std::vector<uint8_t> wav(const Format& f, uint32_t frames) {
    // Bytes in one frame, a sample for each channel: 2 channels of 16 bits give 4.
    const uint32_t align = f.channels * f.bits / 8;
    const uint32_t data = frames * align;
    // 8-bit WAV samples are unsigned with silence at 128, so 200 is a level; in 16 bits the
    // repeated byte gives 0x4040.
    std::vector<uint8_t> b(44 + data, f.bits == 8 ? 200 : 0x40);
    auto put = [&b](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::memcpy(&b[0], "RIFF", 4);
    // The RIFF size leaves out its own 8-byte chunk header: 44 + data - 8.
    put(4, 36 + data, 4);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, f.channels, 2);
    put(24, f.rate, 4);
    put(28, f.bytes_per_second ? f.bytes_per_second : f.rate * align, 4);
    put(32, align, 2);
    put(34, f.bits, 2);
    std::memcpy(&b[36], "data", 4);
    put(40, data, 4);
    return b;
}

// The condition is tested before the clock, so it runs at least once, and a true answer counts
// even when it comes late.
template <typename Condition> bool within_seconds(int seconds, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(1);
    }
    return true;
}

class Win32DirectSound : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform_select("win32"));
        win32_audio_use_create(nullptr);
        sounds_reset();
        ASSERT_EQ(sounds_init(10), 1) << "Wine's DirectSound on the null ALSA device";
        ASSERT_TRUE(scratch_.open("vellanor-ds"));
    }
    void TearDown() override {
        sounds_reset();
        scratch_.remove();
    }
    std::string write(const std::vector<uint8_t>& bytes) { return scratch_.write(bytes); }
    // One second of 16-bit mono at 22050 Hz in `slot`.
    void load_second(int32_t slot) {
        // 22050 frames of 2 bytes make 44100 bytes, so a cursor past 4410 still has nine tenths of
        // the sound to go.
        ASSERT_EQ(sound_load(slot, write(wav({1, 16, 22050, 0}, 22050)).c_str()), 1);
    }
    static int64_t position(int32_t slot, bool* playing = nullptr) {
        bool dummy = false;
        return win32_sound_position(sound_slot_buffer(slot), playing ? playing : &dummy);
    }
    static bool playing(int32_t slot) {
        bool on = false;
        position(slot, &on);
        return on;
    }
    ScratchFiles scratch_;
};

constexpr int64_t TENTH_OF_A_SECOND = 4410; // bytes of 16-bit mono at 22050 Hz

TEST_F(Win32DirectSound, ASecondPlayRestartsTheSoundFromItsStart) {
    load_second(1);
    EXPECT_FALSE(playing(1)) << "loading does not play";
    sound_play(1);
    ASSERT_TRUE(within_seconds(5, [] { return position(1) > TENTH_OF_A_SECOND; }));
    // More than 4410 here, which leaves the restarted cursor room to move a little before it is
    // read and still be lower.
    const int64_t before = position(1);
    sound_play(1);
    EXPECT_LT(position(1), before) << "back at the start";
    EXPECT_TRUE(playing(1));
}

TEST_F(Win32DirectSound, TwoSlotsPlayTogether) {
    load_second(1);
    load_second(2);
    sound_play(1);
    sound_play(2);
    ASSERT_TRUE(within_seconds(
        5, [] { return position(1) > TENTH_OF_A_SECOND && position(2) > TENTH_OF_A_SECOND; }));
    EXPECT_TRUE(playing(1));
    EXPECT_TRUE(playing(2));
}

TEST_F(Win32DirectSound, StopRewindsAndTheNextPlayStartsFromTheBeginning) {
    load_second(1);
    sound_play(1);
    ASSERT_TRUE(within_seconds(5, [] { return position(1) > TENTH_OF_A_SECOND; }));
    sound_stop(1);
    EXPECT_FALSE(playing(1));
    EXPECT_EQ(position(1), 0);
    sound_play(1);
    EXPECT_TRUE(playing(1));
    // The cursor may already have moved since the play, so the check allows a tenth of a second
    // rather than asking for 0.
    EXPECT_LT(position(1), TENTH_OF_A_SECOND);
}

TEST_F(Win32DirectSound, ASoundPlaysOnceAndAFailedLoadKeepsIt) {
    ASSERT_EQ(sound_load(1, write(wav({2, 8, 44100, 0}, 2205)).c_str()), 1); // 50 ms
    // Comparing the pointer shows that the failed load left this very buffer in the slot, not an
    // equal one made anew.
    PlatformSound* held = sound_slot_buffer(1);
    EXPECT_EQ(sound_load(1, (scratch_.folder + "\\missing.wav").c_str()), 0);
    EXPECT_EQ(sound_slot_buffer(1), held);
    sound_play(1);
    EXPECT_TRUE(playing(1));
    // A looping buffer would still be playing after 5 seconds, a hundred times the length of the
    // sound.
    EXPECT_TRUE(within_seconds(5, [] { return !playing(1); })) << "no loop";
}

TEST_F(Win32DirectSound, EveryFormatTheLoaderTakesMakesABuffer) {
    const Format formats[] = {
        {1, 8, 8000, 0},     {2, 8, 11025, 0},  {1, 16, 22050, 0},  {2, 16, 44100, 0},
        {2, 16, 48000, 0},   {1, 16, 96000, 0}, {2, 16, 192000, 0}, {1, 8, 1000, 0},
        {1, 16, 22050, 123}, // a bytes-per-second field that does not fit the rest
        {1, 8, 100, 0},
    };
    for (const Format& f : formats) {
        // 4 frames of 8-bit mono are 4 bytes, the least the loader takes.
        for (uint32_t frames : {4u, 441u}) {
            EXPECT_EQ(sound_load(3, write(wav(f, frames)).c_str()), 1)
                << f.channels << " channels, " << f.bits << " bits, " << f.rate << " Hz, " << frames
                << " frames";
        }
    }
    // What the loader refuses on every host, as DirectSound would: fewer than 4 bytes of
    // samples, a rate under 100 Hz.
    EXPECT_EQ(sound_load(3, write(wav({1, 8, 8000, 0}, 3)).c_str()), 0);
    // 100 frames of 16 bits are 200 bytes, well over the minimum, so only the rate of 99 Hz can
    // cause the refusal.
    EXPECT_EQ(sound_load(3, write(wav({1, 16, 99, 0}, 100)).c_str()), 0);
    for (const char* name : {"blip", "catch", "intro", "level"}) {
        const std::string path = std::string(VELLANOR_BUILD_DIR) + "/data/" + name + ".wav";
        EXPECT_EQ(sound_load(4, path.c_str()), 1) << path;
    }
}

} // namespace
