// The sound slots on the headless host: WAV layouts taken and refused, and what the mixer plays.
#include "platform/headless/headless.h"
#include "runtime/core/heap.h"
#include "runtime/sound/sound.h"
#include "tests/support/file_fixtures.h"
#include "tools/common/byte_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Wav = WavFile;

// `frames` stereo 16-bit frames of one value per channel.
Bytes constant16(int32_t frames, int16_t left, int16_t right) {
    Bytes bytes;
    for (int32_t i = 0; i < frames; ++i) {
        // The cast keeps the two's complement bits of a negative value, so -1000 goes in as
        // 0xFC18.
        put16(bytes, static_cast<uint16_t>(left));
        put16(bytes, static_cast<uint16_t>(right));
    }
    return bytes;
}

// A stereo 16-bit ramp: frame i holds i on both channels.
Bytes ramp16(int32_t frames) {
    // Since the value is the position, a test can tell which source frame it hears and not only
    // that it hears something. Frame 0 is itself silent, so sounding() would count 999 frames of a
    // 1000-frame ramp.
    Bytes bytes;
    for (int32_t i = 0; i < frames; ++i) {
        put16(bytes, static_cast<uint16_t>(i));
        put16(bytes, static_cast<uint16_t>(i));
    }
    return bytes;
}

Wav stereo16(Bytes samples) {
    // The other fields keep their defaults, 44100 Hz among them. That is the output rate too, so
    // one source frame gives one output frame and the tests can compare frame by frame.
    Wav wav;
    wav.samples = std::move(samples);
    return wav;
}

// The slots of the plays the host reported, in order. It is global because the hook is a plain
// function, and it outlives a test, so SetUp clears it.
std::vector<int32_t> sounds_started;

void record_sound(int32_t slot, void*) {
    sounds_started.push_back(slot);
}

// Gives each test an empty folder, a headless host that records its output and a fresh table of
// sounds. Tests load a file, play it, let output be pulled with listen() and then look at the
// frames by index.
class Sound : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vellanor-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_TRUE(platform_select("headless"));
        // The reset comes before the hook and the capture are set, so it cannot undo them.
        headless_reset();
        HeadlessHooks hooks{};
        hooks.sound = record_sound;
        headless_set_hooks(hooks);
        sounds_started.clear();
        sounds_reset();
        headless_capture_audio(true);
        // 10 is the highest slot number and not a count: the tests load slot 10 and are refused
        // slot 11.
        ASSERT_EQ(sounds_init(10), 1);
    }
    void TearDown() override {
        sounds_free_all();
        sounds_reset();
        headless_reset();
        // rmdir removes only an empty folder, so the files have to go first.
        for (const std::string& file : files) std::remove(file.c_str());
        rmdir(directory.c_str());
    }

    std::string write_file(const Bytes& bytes) {
        // The number of files written so far is the name, so a test's files never overwrite each
        // other: 0.wav, 1.wav and so on.
        std::string path = directory + "/" + std::to_string(files.size()) + ".wav";
        EXPECT_TRUE(write_bytes(path, bytes)) << path;
        files.push_back(path);
        return path;
    }
    int32_t load(int32_t slot, const Wav& wav) {
        // The temporary path string lives until the whole call has returned, so the pointer is
        // valid during the load.
        return sound_load(slot, write_file(wav_file_bytes(wav)).c_str());
    }

    // Output frames pulled so far.
    size_t heard() const { return headless_audio().size() / 2; }
    // Lets frames pass until at least `frames` more output frames have been pulled.
    void listen(size_t frames) {
        // The target counts from the present position. A pass may overshoot it, so a test that
        // needs the position afterwards reads heard() again instead of adding up what it asked
        // for.
        size_t until = heard() + frames;
        while (heard() < until) platform()->frame_skipped();
    }
    // Samples are interleaved, left first: frame 3 is samples 6 and 7. The frame must be below
    // heard(), so tests listen before they look.
    int16_t left(size_t frame) const { return headless_audio()[2 * frame]; }
    int16_t right(size_t frame) const { return headless_audio()[2 * frame + 1]; }
    // Output frames from `from` on that are not silent.
    size_t sounding(size_t from = 0) const {
        size_t count = 0;
        // A frame counts once, whichever channel sounds. A true sample of zero counts as silence,
        // which is why tests that count frames use values other than zero.
        for (size_t i = from; i < heard(); ++i) count += left(i) != 0 || right(i) != 0;
        return count;
    }

    std::string directory;
    std::vector<std::string> files;
};

// ---- layouts that load ----

struct GoodLayout {
    const char* name;
    Bytes bytes;
    int16_t first_left, first_right; // the first frame heard
    size_t frames;                   // frames heard in all
};

// GoogleTest finds this by the argument's type and prints the case name in its messages; otherwise
// it would dump the bytes of the struct.
void PrintTo(const GoodLayout& c, std::ostream* os) {
    *os << c.name;
}

Bytes with_chunk_between(uint32_t chunk_size, const Bytes& chunk_body, const Bytes& samples) {
    // "fmt " (16), then a "LIST" chunk whose size is taken as the data size.
    Wav wav = stereo16({});
    Bytes bytes = wav_file_bytes(wav);
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format make 36. The cut drops the
    // "data" tag and size that a file without samples still has.
    bytes.resize(36); // up to the end of the format chunk
    put_tag(bytes, "LIST");
    // The size is written as given, whatever the length of the body, so a case can claim more
    // bytes than follow.
    put32(bytes, chunk_size);
    bytes.insert(bytes.end(), chunk_body.begin(), chunk_body.end());
    put_tag(bytes, "data");
    put32(bytes, static_cast<uint32_t>(samples.size()));
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

std::vector<GoodLayout> good_layouts() {
    std::vector<GoodLayout> layouts;
    layouts.push_back(
        {"Canonical44", wav_file_bytes(stereo16(constant16(100, 1000, -1000))), 1000, -1000, 100});
    Wav f18 = stereo16(constant16(50, 7, 9));
    // The data size field sits at 24 + 18 = 42 and the samples start at 46.
    f18.format_size = 18;
    layouts.push_back({"Format18Data46", wav_file_bytes(f18), 7, 9, 50});
    Wav f72 = stereo16(constant16(10, 3, 4));
    f72.format_size = 72; // the data size field is the last 4 of the 100 bytes examined
    layouts.push_back({"Format72", wav_file_bytes(f72), 3, 4, 10});
    Wav form = stereo16(constant16(20, 5, 6));
    // Only the form type differs from a canonical file, and the load must still succeed.
    form.form = "AVI ";
    layouts.push_back({"OtherFormType", wav_file_bytes(form), 5, 6, 20});
    Wav tag = stereo16(constant16(20, 5, 6));
    tag.data = "junk";
    layouts.push_back({"DataTagNotRead", wav_file_bytes(tag), 5, 6, 20});
    // The LIST chunk's 8 bytes are taken as samples: frames (0x100, 0x200), (0x300, 0x400).
    layouts.push_back({"ChunkBetweenTakenAsData",
                       with_chunk_between(8, {0, 1, 0, 2, 0, 3, 0, 4}, constant16(30, 1, 1)), 0x100,
                       0x200, 2});
    Wav odd = stereo16(constant16(5, 11, 12));
    // 5 frames of 4 bytes and one more make a data size of 21, and 21 / 4 leaves 5 whole frames.
    odd.samples.push_back(0x7F); // a partial frame at the end is not played
    layouts.push_back({"PartialLastFrame", wav_file_bytes(odd), 11, 12, 5});
    return layouts;
}

class SoundGoodLayout : public Sound, public testing::WithParamInterface<GoodLayout> {};

TEST_P(SoundGoodLayout, LoadsAndPlaysItsSamples) {
    const GoodLayout& layout = GetParam();
    ASSERT_EQ(sound_load(1, write_file(layout.bytes).c_str()), 1);
    sound_play(1);
    // Twice the longest layout's 100 frames, so samples played past the end would show in the
    // count.
    listen(200);
    // Nothing has been pulled before the play, so output frame 0 is the sound's first frame.
    EXPECT_EQ(left(0), layout.first_left);
    EXPECT_EQ(right(0), layout.first_right);
    EXPECT_EQ(sounding(), layout.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundGoodLayout, testing::ValuesIn(good_layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- layouts refused: the slot keeps the sound it had ----

struct BadLayout {
    const char* name;
    Bytes bytes;
};

void PrintTo(const BadLayout& c, std::ostream* os) {
    *os << c.name;
}

std::vector<BadLayout> bad_layouts() {
    std::vector<BadLayout> layouts;
    // Each case starts from the same valid file of 40 frames and spoils it through `change`, so a
    // refusal can be put down to that change. The lambdas capture nothing, which lets them pass as
    // plain function pointers.
    auto add = [&](const char* name, void (*change)(Wav*)) {
        Wav wav = stereo16(constant16(40, 100, 100));
        change(&wav);
        layouts.push_back({name, wav_file_bytes(wav)});
    };
    add("NotRiff", [](Wav* w) { w->riff = "RIFX"; });
    add("NoFmtAt12", [](Wav* w) { w->fmt = "LIST"; });
    add("FormatBelow16", [](Wav* w) { w->format_size = 14; });
    // One above 72, the largest size that the good layouts load.
    add("FormatAbove72", [](Wav* w) { w->format_size = 73; });
    add("FloatTag", [](Wav* w) {
        w->tag = 3;
        // block_align is worked out from the bits, here 2 * 32 / 8 = 8, so the alignment still
        // agrees and is not what gets the file refused.
        w->bits = 32;
    });
    add("AdpcmTag", [](Wav* w) { w->tag = 2; });
    add("NoChannels", [](Wav* w) { w->channels = 0; });
    add("ThreeChannels", [](Wav* w) { w->channels = 3; });
    add("Bits24", [](Wav* w) { w->bits = 24; });
    add("Bits4", [](Wav* w) { w->bits = 4; });
    add("RateZero", [](Wav* w) { w->rate = 0; });
    add("RateAbove192000", [](Wav* w) { w->rate = 192001; });
    add("RateBelow100", [](Wav* w) { w->rate = 99; });           // DirectSound's lowest rate is 100
    add("DataBelowFourBytes", [](Wav* w) { w->data_size = 3; }); // its smallest buffer
    // Two 16-bit channels need 4 bytes a frame.
    add("AlignmentMismatch", [](Wav* w) { w->block_align = 2; });
    // The file holds 40 * 4 = 160 bytes of samples and claims 161, the smallest excess.
    add("DataLargerThanFile", [](Wav* w) { w->data_size = 40 * 4 + 1; });
    // Added to the 44 header bytes in 32 bits, this size would wrap round to 43 and seem to fit.
    add("DataSizeHuge", [](Wav* w) { w->data_size = 0xFFFFFFFF; });
    add("NoData", [](Wav* w) { w->data_size = 0; });

    // The file ends before the data size field at 24 + F.
    Wav f60 = stereo16({});
    f60.format_size = 60;
    Bytes short_header = wav_file_bytes(f60);
    // 84 is 24 + 60, so the cut falls just after the "data" tag and takes away the whole size
    // field.
    short_header.resize(84);
    layouts.push_back({"DataSizePastFileEnd", short_header});
    Bytes tiny = wav_file_bytes(stereo16({}));
    // The format size field takes bytes 16 to 19, so only half of it is left.
    tiny.resize(18);
    layouts.push_back({"ShorterThanFormatSize", tiny});
    layouts.push_back({"Empty", {}});
    // A chunk between format and data whose size is more than follows it.
    layouts.push_back({"ChunkBetweenTooLong", with_chunk_between(1000, {0, 0, 0, 0}, {})});
    return layouts;
}

class SoundBadLayout : public Sound, public testing::WithParamInterface<BadLayout> {};

TEST_P(SoundBadLayout, IsRefusedAndTheOldSoundStaysPlayable) {
    // 321 appears in none of the bad files, so hearing it proves that the old sound is the one
    // played.
    ASSERT_EQ(load(2, stereo16(constant16(60, 321, -321))), 1);
    EXPECT_EQ(sound_load(2, write_file(GetParam().bytes).c_str()), 0);
    sound_play(2);
    listen(100);
    EXPECT_EQ(left(0), 321);
    EXPECT_EQ(sounding(), 60u);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundBadLayout, testing::ValuesIn(bad_layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sound, AMissingFileOrADirectoryKeepsTheOldSound) {
    ASSERT_EQ(load(3, stereo16(constant16(60, 50, 50))), 1);
    EXPECT_EQ(sound_load(3, (directory + "/missing.wav").c_str()), 0);
    // Linux lets a folder be opened for reading and fails only at the read, so this takes another
    // path than a missing file.
    EXPECT_EQ(sound_load(3, directory.c_str()), 0);
    EXPECT_EQ(sound_load(3, nullptr), 0);
    sound_play(3);
    listen(100);
    EXPECT_EQ(sounding(), 60u);
}

TEST_F(Sound, ABackslashInTheNameSeparatesFolders) {
    std::string path = write_file(wav_file_bytes(stereo16(constant16(20, 8, 8))));
    std::string game_name = path;
    // The path is the folder, a slash and the name, so this index is the slash. Linux takes a
    // backslash as an ordinary character of a name, so the file is found only if the load converts
    // it.
    game_name[directory.size()] = '\\';
    ASSERT_EQ(sound_load(1, game_name.c_str()), 1) << game_name;
    sound_play(1);
    listen(100);
    EXPECT_EQ(sounding(), 20u);
}

TEST_F(Sound, ALoadReplacesTheSlotsSound) {
    ASSERT_EQ(load(1, stereo16(constant16(60, 50, 50))), 1);
    sound_play(1);
    ASSERT_EQ(load(1, stereo16(constant16(30, -70, -70))), 1);
    listen(100);
    // No output was pulled between the play and the second load, so a sound still playing would
    // give 50 here.
    EXPECT_EQ(left(0), 0) << "the replaced sound stopped";
    sound_play(1);
    size_t start = heard();
    listen(100);
    EXPECT_EQ(left(start), -70);
    EXPECT_EQ(sounding(start), 30u);
}

// ---- playing ----

TEST_F(Sound, PlaysOnceFromTheStartAndNothingBeforePlay) {
    ASSERT_EQ(load(1, stereo16(ramp16(1000))), 1);
    listen(500);
    EXPECT_EQ(sounding(), 0u) << "loading does not play";
    size_t start = heard();
    sound_play(1);
    listen(3000);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(left(start + i), int16_t(i)) << "frame " << i;
    EXPECT_EQ(sounding(start + 1000), 0u) << "no loop";
    EXPECT_EQ(sounds_started, std::vector<int32_t>{1});
}

TEST_F(Sound, ASecondPlayRestartsRatherThanOverlapping) {
    ASSERT_EQ(load(4, stereo16(ramp16(5000))), 1);
    sound_play(4);
    listen(1000);
    // The first play began at output frame 0, so until the restart the ramp's value equals the
    // output index.
    size_t restart = heard();
    sound_play(4);
    listen(6000);
    EXPECT_EQ(left(restart - 1), int16_t(restart - 1));
    for (size_t i = 0; i < 5000; ++i) {
        // If both plays overlapped, the old ramp would be added in: with a restart at frame 1000,
        // the first frame would hold 1000 and not 0.
        ASSERT_EQ(left(restart + i), int16_t(i)) << "frame " << i << " after the restart";
    }
    EXPECT_EQ(sounding(restart + 5000), 0u);
    EXPECT_EQ(sounds_started, (std::vector<int32_t>{4, 4}));
}

TEST_F(Sound, StopSilencesAndTheNextPlayStartsFromTheBeginning) {
    ASSERT_EQ(load(5, stereo16(ramp16(5000))), 1);
    sound_play(5);
    listen(1000);
    sound_stop(5);
    size_t stopped = heard();
    listen(1000);
    EXPECT_EQ(sounding(stopped), 0u);
    size_t start = heard();
    sound_play(5);
    listen(1000);
    // A sound that was only paused would go on from 1000 or later.
    EXPECT_EQ(left(start), 0);
    EXPECT_EQ(left(start + 10), 10);
}

TEST_F(Sound, TwoSlotsMixAndTheSumSaturates) {
    ASSERT_EQ(load(1, stereo16(constant16(1000, 1000, -2000))), 1);
    ASSERT_EQ(load(2, stereo16(constant16(2000, 3000, 500))), 1);
    ASSERT_EQ(load(3, stereo16(constant16(1000, 30000, -30000))), 1);
    ASSERT_EQ(load(4, stereo16(constant16(1000, 30000, -30000))), 1);
    sound_play(1);
    sound_play(2);
    listen(3000);
    // 1000 + 3000 on the left and -2000 + 500 on the right.
    EXPECT_EQ(left(0), 4000);
    EXPECT_EQ(right(0), -1500);
    EXPECT_EQ(left(999), 4000);
    EXPECT_EQ(left(1000), 3000) << "slot 1 has ended, slot 2 plays on";
    EXPECT_EQ(right(1000), 500);
    EXPECT_EQ(sounding(2000), 0u);

    size_t start = heard();
    sound_play(3);
    sound_play(4);
    listen(100);
    // 30000 + 30000 = 60000 is held at the 16-bit limit; wrapping would give 60000 - 65536 =
    // -5536.
    EXPECT_EQ(left(start), 32767);
    EXPECT_EQ(right(start), -32768);
}

TEST_F(Sound, EightBitSamplesAreUnsignedAroundTheMiddle) {
    Wav wav;
    wav.channels = 1;
    wav.bits = 8;
    wav.samples = {128, 0, 255, 200};
    ASSERT_EQ(load(1, wav), 1);
    sound_play(1);
    listen(10);
    // Each byte v becomes (v - 128) * 256 on both channels: 0 gives -32768, 255 gives 32512 and
    // 200 gives 18432. The fifth frame is the silence after the end.
    EXPECT_EQ((std::vector<int16_t>(headless_audio().begin(), headless_audio().begin() + 10)),
              (std::vector<int16_t>{0, 0, -32768, -32768, 32512, 32512, 18432, 18432, 0, 0}));
}

struct Resampled {
    const char* name;
    uint32_t rate;
    uint16_t channels, bits;
    int32_t frames;  // source frames
    // frames * 44100 / rate, for example 4800 * 44100 / 48000 = 4410.
    size_t expected; // output frames at 44100 Hz
};

void PrintTo(const Resampled& c, std::ostream* os) {
    *os << c.name;
}

class SoundResampled : public Sound, public testing::WithParamInterface<Resampled> {};

TEST_P(SoundResampled, SoundsForTheRightLength) {
    const Resampled& r = GetParam();
    Wav wav;
    wav.rate = r.rate;
    wav.channels = r.channels;
    wav.bits = r.bits;
    // As 8-bit samples 0x60 is (96 - 128) * 256 = -8192, and as 16-bit ones 0x6060 is 24672, so
    // every source frame counts as sounding.
    wav.samples.assign(size_t(r.frames) * r.channels * r.bits / 8, 0x60); // never silent
    ASSERT_EQ(load(1, wav), 1);
    sound_play(1);
    listen(r.expected + 2000);
    // A rate that does not divide 44100 may take one frame more (the step is rounded down).
    EXPECT_NEAR(double(sounding()), double(r.expected), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundResampled,
                         testing::Values(Resampled{"Mono8At22050", 22050, 1, 8, 11025, 22050},
                                         Resampled{"Stereo16At11025", 11025, 2, 16, 1000, 4000},
                                         Resampled{"Mono16At48000", 48000, 1, 16, 4800, 4410},
                                         Resampled{"Stereo8At8000", 8000, 2, 8, 800, 4410}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sound, HalfRateSamplesAreInterpolatedBetweenFrames) {
    Wav wav;
    wav.rate = 22050;
    wav.channels = 1;
    for (int16_t value : {0, 1000, 3000, -1000}) put16(wav.samples, uint16_t(value));
    ASSERT_EQ(load(1, wav), 1);
    sound_play(1);
    listen(10);
    std::vector<int16_t> lefts;
    for (size_t i = 0; i < 9; ++i) lefts.push_back(left(i));
    // Every second output frame falls halfway between two source frames: (0 + 1000) / 2 = 500,
    // (3000 - 1000) / 2 = 1000. The last source frame has no successor and is held for its second
    // half, hence -1000 twice.
    EXPECT_EQ(lefts, (std::vector<int16_t>{0, 500, 1000, 2000, 3000, 1000, -1000, -1000, 0}));
}

// ---- slots: empty, out of range, freed ----

TEST_F(Sound, EmptyAndOutOfRangeSlotsDoNothing) {
    Bytes good = wav_file_bytes(stereo16(constant16(10, 1, 1)));
    std::string path = write_file(good);
    EXPECT_EQ(sound_load(11, path.c_str()), 0);
    EXPECT_EQ(sound_load(-1, path.c_str()), 0);
    // Slots 0 and 10 were never loaded, and the others lie below 0 or above max_slot.
    for (int32_t slot : {0, 10, 11, -1, 1000}) {
        sound_play(slot);
        sound_stop(slot);
        sound_free(slot);
    }
    listen(100);
    EXPECT_EQ(sounding(), 0u);
    // The host hears of a play only when there is a sound to start.
    EXPECT_EQ(sounds_started, std::vector<int32_t>{});
    EXPECT_EQ(sound_load(10, path.c_str()), 1) << "the last slot is max_slot";
}

TEST_F(Sound, FreeEmptiesTheSlotAndStopsItsSound) {
    ASSERT_EQ(load(1, stereo16(constant16(5000, 9, 9))), 1);
    ASSERT_EQ(load(2, stereo16(constant16(5000, 9, 9))), 1);
    sound_play(1);
    listen(100);
    // Only about 100 of the 5000 frames have been heard, so the sound is still playing when its
    // slot is freed.
    sound_free(1);
    size_t freed = heard();
    sound_play(1);
    listen(100);
    EXPECT_EQ(sounding(freed), 0u);
    sounds_free_all();
    sound_play(2);
    // Neither play of an emptied slot was reported, only the first one.
    EXPECT_EQ(sounds_started, std::vector<int32_t>{1});
    ASSERT_EQ(load(2, stereo16(constant16(5, 9, 9))), 1) << "the table stays after free_all";
}

TEST_F(Sound, ASecondInitGivesANewEmptyTable) {
    ASSERT_EQ(load(1, stereo16(constant16(50, 9, 9))), 1);
    // The old table still holds a sound here: a second init needs no freeing first.
    EXPECT_EQ(sounds_init(3), 1);
    sound_play(1);
    EXPECT_EQ(sounds_started, std::vector<int32_t>{});
    EXPECT_EQ(load(4, stereo16(constant16(50, 9, 9))), 0) << "slot 4 is beyond max_slot 3";
    ASSERT_EQ(load(3, stereo16(constant16(50, 9, 9))), 1);
    sound_play(3);
    listen(100);
    EXPECT_EQ(sounding(), 50u) << "the device, opened once, still plays";
}

// A plain test without the Sound fixture, whose SetUp would already have opened the device.
TEST(SoundDevice, WithoutAnAudioDeviceInitFailsAndFreeAllDoesNothing) {
    ASSERT_TRUE(platform_select("headless"));
    headless_reset();
    sounds_reset();
    sounds_free_all(); // never initialised
    headless_fail_audio(true);
    EXPECT_EQ(sounds_init(10), 0);
    sounds_free_all();
    // With no table set up, a play has to return without touching one.
    sound_play(1);
    headless_fail_audio(false);
    EXPECT_EQ(sounds_init(10), 1) << "a later init opens the device once there is one";

    // The device is open by now, so this init fails on memory and not on the device.
    heap_fail_after(0);
    EXPECT_EQ(sounds_init(10), 0) << "no memory for the table";
    heap_fail_after(-1);
    sound_play(1);
    sounds_free_all();
    // Both resets leave the sound slots and the host fresh for the next test in the same process.
    sounds_reset();
    headless_reset();
}

} // namespace
