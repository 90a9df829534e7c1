// The Windows peer's sound slots against a recording stand-in for DirectSound: the device set up
// once, a buffer per loaded sound in the file's format, and the calls of play, stop and free.
#include "platform/win32/tests/win32_scratch_files.h"
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_internal.h"
#include "runtime/core/heap.h"
#include "runtime/sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the stand-in was asked, one line a call, and how it answers.
struct Record {
    // Lines are added in call order and compared whole, so a test fails on a missing, extra or
    // reordered call as well as on a wrong argument.
    std::vector<std::string> calls;
    // Returned after the call is noted, so a refused creation still leaves its "create" line in
    // the record.
    HRESULT create_result = DS_OK;
    HRESULT cooperative_result = DS_OK;
    HRESULT buffer_result = DS_OK; // for secondary buffers
    HRESULT lock_result = DS_OK;
    int32_t buffers = 0; // made so far; the primary buffer is #0
};

// Global because the creation function is handed over as a plain function pointer with no context
// argument; SetUp puts a fresh Record here so that no result or number carries over between tests.
Record record;

void note(const std::string& call) {
    record.calls.push_back(call);
}

// A buffer whose sound memory is an ordinary vector, so a test can read back what the loader
// copied in. CreateSoundBuffer makes it with new and it deletes itself on Release. Calls that go
// through call() are noted and succeed; Lock is the one method that can be told to fail.
class StandInBuffer final : public IDirectSoundBuffer {
  public:
    // The 0xEE fill differs from the sample values the tests use, so a byte the loader never wrote
    // shows up in the comparison.
    StandInBuffer(int32_t number, DWORD bytes) : samples(bytes, 0xEE), number_(number) {}
    std::vector<uint8_t> samples;

    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    // There is no reference count: AddRef changes nothing and the first Release destroys the
    // object. Its samples must therefore be read through `live` while a slot still holds the
    // buffer.
    STDMETHOD_(ULONG, Release)() override {
        call("release");
        delete this;
        return 0;
    }
    STDMETHOD(GetCaps)(LPDSBCAPS) override { return call("caps"); }
    // The cursor stays at 0 and the query is not noted, so asking for the position does not alter
    // an expected call list.
    STDMETHOD(GetCurrentPosition)(LPDWORD play, LPDWORD write) override {
        if (play) *play = 0;
        if (write) *write = 0;
        return DS_OK;
    }
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override { return call("get format"); }
    STDMETHOD(GetVolume)(LPLONG) override { return call("get volume"); }
    STDMETHOD(GetPan)(LPLONG) override { return call("get pan"); }
    STDMETHOD(GetFrequency)(LPDWORD) override { return call("get frequency"); }
    // Status 0 means neither playing nor looping, even after Play. Like the position query it
    // leaves no line.
    STDMETHOD(GetStatus)(LPDWORD status) override {
        if (status) *status = 0;
        return DS_OK;
    }
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return call("initialize"); }
    STDMETHOD(Lock)
    (DWORD offset, DWORD bytes, LPVOID* first, LPDWORD first_bytes, LPVOID* second,
     LPDWORD second_bytes, DWORD flags) override {
        // Noted before the result is chosen, so a refused lock appears in the record too, as the
        // "#3 lock 0 4 0" of the failure cases shows.
        call("lock " + std::to_string(offset) + " " + std::to_string(bytes) + " " +
             std::to_string(flags));
        // On refusal the output pointers are left untouched; the caller has to go by the result.
        if (record.lock_result != DS_OK) return record.lock_result;
        *first = samples.data();
        *first_bytes = bytes;
        // The region comes back in one piece from the start of the samples, whatever the offset,
        // so there is never a wrapped second part. The loader locks from 0, for which this is
        // exact.
        if (second) *second = nullptr;
        if (second_bytes) *second_bytes = 0;
        return DS_OK;
    }
    STDMETHOD(Play)(DWORD reserved, DWORD priority, DWORD flags) override {
        return call("play " + std::to_string(reserved) + " " + std::to_string(priority) + " " +
                    std::to_string(flags));
    }
    STDMETHOD(SetCurrentPosition)(DWORD position) override {
        return call("position " + std::to_string(position));
    }
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX f) override {
        return call("format " + std::to_string(f->wFormatTag) + " " + std::to_string(f->nChannels) +
                    " " + std::to_string(f->nSamplesPerSec) + " " +
                    std::to_string(f->nAvgBytesPerSec) + " " + std::to_string(f->nBlockAlign) +
                    " " + std::to_string(f->wBitsPerSample));
    }
    STDMETHOD(SetVolume)(LONG) override { return call("volume"); }
    STDMETHOD(SetPan)(LONG) override { return call("pan"); }
    STDMETHOD(SetFrequency)(DWORD) override { return call("frequency"); }
    STDMETHOD(Stop)() override { return call("stop"); }
    // The pointer and size must be those Lock gave for the whole buffer. Anything else is noted
    // under different words, which makes the expected list fail without a check in each test.
    STDMETHOD(Unlock)(LPVOID first, DWORD first_bytes, LPVOID second, DWORD) override {
        const bool whole = first == samples.data() && first_bytes == samples.size() && !second;
        return call(whole ? "unlock" : "unlock of another region");
    }
    STDMETHOD(Restore)() override { return call("restore"); }

  private:
    // Prefixes the line with the buffer's number, as in "#1 stop", so a test can tell which of
    // several buffers was called.
    HRESULT call(const std::string& what) {
        note("#" + std::to_string(number_) + " " + what);
        return DS_OK;
    }
    int32_t number_;
};

std::vector<StandInBuffer*> live; // the secondary buffers not yet released, by number - 1

class StandInSound final : public IDirectSound {
  public:
    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    // Nothing is deleted, because the one device is a static object that is handed out again by
    // the next creation.
    STDMETHOD_(ULONG, Release)() override {
        note("device release");
        return 0;
    }
    STDMETHOD(CreateSoundBuffer)
    (LPCDSBUFFERDESC d, LPLPDIRECTSOUNDBUFFER out, IUnknown* outer) override {
        std::string line = "buffer size " + std::to_string(d->dwSize) + " flags " +
                           std::to_string(d->dwFlags) + " bytes " +
                           std::to_string(d->dwBufferBytes);
        const WAVEFORMATEX* f = d->lpwfxFormat;
        // A primary buffer is described without a format, so its line ends after the byte count:
        // "flags 129 bytes 0". A sound's line goes on with "wave 1 1 22050 1 8".
        if (f) {
            line += " wave " + std::to_string(f->wFormatTag) + " " + std::to_string(f->nChannels) +
                    " " + std::to_string(f->nSamplesPerSec) + " " + std::to_string(f->nBlockAlign) +
                    " " + std::to_string(f->wBitsPerSample);
        }
        if (outer) line += " outer";
        note(line);
        const bool primary = (d->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
        // The chosen failure applies to secondary buffers alone, so the device can still be set
        // up. A refused buffer takes no number, since the counter moves on the next line.
        if (!primary && record.buffer_result != DS_OK) return record.buffer_result;
        StandInBuffer* buffer = new StandInBuffer(record.buffers++, d->dwBufferBytes);
        // The primary is left out, so with the counter starting at 0 buffer #1 is live[0] and #2
        // is live[1].
        if (!primary) live.push_back(buffer);
        *out = buffer;
        return DS_OK;
    }
    STDMETHOD(GetCaps)(LPDSCAPS) override { return DS_OK; }
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) override {
        return E_NOTIMPL;
    }
    STDMETHOD(SetCooperativeLevel)(HWND window, DWORD level) override {
        // The handle differs from run to run, so the line says just whether a window was given.
        note(std::string("cooperative ") + (window ? "window" : "none") + " " +
             std::to_string(level));
        return record.cooperative_result;
    }
    STDMETHOD(Compact)() override { return DS_OK; }
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override { return DS_OK; }
    STDMETHOD(SetSpeakerConfig)(DWORD) override { return DS_OK; }
    STDMETHOD(Initialize)(LPCGUID) override { return DS_OK; }
};

StandInSound device;

// Stands in for DirectSoundCreate. A device GUID or an outer object would add a word to the line,
// so the expected plain "create" also checks that both are null.
long __stdcall create_stand_in(const void* guid, void** sound, void* outer) {
    note(std::string("create") + (guid ? " guid" : "") + (outer ? " outer" : ""));
    if (record.create_result != DS_OK) return record.create_result;
    *sound = static_cast<IDirectSound*>(&device);
    return DS_OK;
}

// A WAV file: the canonical 44-byte header (or F = 18) and `data` as its samples, of which the
// header claims `claimed` bytes.
std::vector<uint8_t> wav(const std::vector<uint8_t>& data, uint32_t claimed, uint32_t format = 16) {
    // 28 is the 12 bytes of RIFF and WAVE, the 8-byte head of the format chunk and the 8-byte head
    // of the data chunk. With a format of 16 the samples start at 44, with 18 at 46; the two extra
    // format bytes stay zero.
    std::vector<uint8_t> b(28 + format + data.size(), 0);
    // Writes the low byte first, as WAV files need: 22050 is 0x5622 and goes in as 0x22, 0x56, 0,
    // 0.
    auto put = [&b](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::memcpy(&b[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: with format 16 and 6 claimed bytes it is 42,
    // for a file of 50.
    put(4, 20 + format + claimed, 4);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put(16, format, 4);
    put(20, 1, 2);     // PCM
    put(22, 1, 2);     // mono
    put(24, 22050, 4); // samples per second
    put(28, 22050, 4); // bytes per second
    put(32, 1, 2);     // block alignment
    put(34, 8, 2);     // bits
    std::memcpy(&b[20 + format], "data", 4);
    put(24 + format, claimed, 4);
    // All of `data` is written whatever the header claims, so a test can make a file with bytes
    // left over or with too few.
    std::copy(data.begin(), data.end(), b.begin() + 28 + format);
    return b;
}

class Win32Sound : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform_select("win32"));
        record = Record{};
        live.clear();
        win32_audio_use_create(create_stand_in);
        sounds_reset();
        ASSERT_TRUE(scratch_.open("vellanor-sound"));
    }
    void TearDown() override {
        sounds_reset();
        win32_audio_use_create(nullptr);
        scratch_.remove();
    }
    std::string write(const std::vector<uint8_t>& bytes) { return scratch_.write(bytes); }
    // The calls made by `action` alone.
    template <typename Action> std::vector<std::string> calls_of(Action action) {
        // Clearing first drops the lines of earlier setup. The result is a copy, so it outlives
        // the next clearing.
        record.calls.clear();
        action();
        return record.calls;
    }
    ScratchFiles scratch_;
};

using Calls = std::vector<std::string>;

// The buffer description's size: 36 bytes in the 32-bit layout, padded for the pointer on 64 bits.
static_assert(sizeof(void*) != 4 || sizeof(DSBUFFERDESC) == 36);
std::string buffer() {
    return "buffer size " + std::to_string(sizeof(DSBUFFERDESC)) + " ";
}

TEST_F(Win32Sound, TheDeviceIsSetUpOnceWithItsPrimaryFormat) {
    // DSBCAPS_PRIMARYBUFFER with DSBCAPS_CTRLVOLUME: the host's volume keys turn the primary.
    EXPECT_EQ(calls_of([] { EXPECT_EQ(sounds_init(10), 1); }),
              (Calls{"create", "cooperative window 2", buffer() + "flags 129 bytes 0",
                     "#0 format 1 2 44100 176400 4 16"}));
    // The empty list shows that the device and primary buffer are kept, even though the slot count
    // changes from 10 to 3.
    EXPECT_EQ(calls_of([] { EXPECT_EQ(sounds_init(3), 1); }), Calls{})
        << "a second init only makes a new table";
}

TEST_F(Win32Sound, ALoadMakesABufferInTheFilesFormatAndReadsTheSamplesIntoIt) {
    ASSERT_EQ(sounds_init(10), 1);
    const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6};
    const std::string canonical = write(wav(samples, 6));
    // Six sample bytes with four claimed behind an 18-byte format: the loader must find the data
    // by the format's size, at 46 rather than 44, and stop at the claimed length.
    const std::string longer_format = write(wav(samples, 4, 18));
    EXPECT_EQ(
        calls_of([&] { EXPECT_EQ(sound_load(1, canonical.c_str()), 1); }),
        (Calls{buffer() + "flags 98304 bytes 6 wave 1 1 22050 1 8", "#1 lock 0 6 0", "#1 unlock"}));
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->samples, samples);
    ASSERT_EQ(sound_load(2, longer_format.c_str()), 1);
    EXPECT_EQ(live[1]->samples, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(Win32Sound, PlayRestartsOneBufferAndTwoSlotsPlayTogether) {
    ASSERT_EQ(sounds_init(10), 1);
    const std::string path = write(wav({9, 9, 9, 9}, 4));
    ASSERT_EQ(sound_load(1, path.c_str()), 1);
    ASSERT_EQ(sound_load(2, path.c_str()), 1);
    // Play on a buffer that is already playing does not rewind it, so a restart needs the stop and
    // the position first.
    const Calls restart1 = {"#1 stop", "#1 position 0", "#1 play 0 0 0"};
    EXPECT_EQ(calls_of([] { sound_play(1); }), restart1);
    EXPECT_EQ(calls_of([] { sound_play(1); }), restart1) << "a second play restarts it";
    EXPECT_EQ(calls_of([] { sound_play(2); }), (Calls{"#2 stop", "#2 position 0", "#2 play 0 0 0"}))
        << "slot 1 is left playing";
    EXPECT_EQ(calls_of([] { sound_stop(1); }), (Calls{"#1 stop", "#1 position 0"}));
    EXPECT_EQ(calls_of([] { sound_play(1); }), restart1) << "from the start after a stop";
    EXPECT_EQ(calls_of([] { sound_free(1); }), Calls{"#1 release"});
    EXPECT_EQ(calls_of([] {
                  sound_play(1);
                  sound_stop(1);
                  sound_free(1);
              }),
              Calls{})
        << "an empty slot does nothing";
    // Slot 1 is already empty, so #2 is the one release left, and the primary buffer is not among
    // them.
    EXPECT_EQ(calls_of([] { sounds_free_all(); }), Calls{"#2 release"});
}

TEST_F(Win32Sound, TheOldSoundGoesOnlyOnceTheNewOneIsIn) {
    ASSERT_EQ(sounds_init(10), 1);
    const std::string old_sound = write(wav({1, 2, 3, 4}, 4));
    ASSERT_EQ(sound_load(1, old_sound.c_str()), 1);
    // The order is the point: #1 is released after the lock of #2 has succeeded, when the load can
    // no longer fail. From here slot 1 holds #2, which the checks below rely on.
    EXPECT_EQ(calls_of([&] { EXPECT_EQ(sound_load(1, old_sound.c_str()), 1); }),
              (Calls{buffer() + "flags 98304 bytes 4 wave 1 1 22050 1 8", "#2 lock 0 4 0",
                     "#1 release", "#2 unlock"}));

    struct Failure {
        const char* what;
        std::string path;
        HRESULT buffer_result, lock_result;
        Calls calls;
    };
    // The first three fail while the file is read, so they expect no DirectSound call; the last
    // two load a good file and fail at the buffer or at its lock.
    const Failure failures[] = {
        {"a missing file", scratch_.folder + "\\missing.wav", DS_OK, DS_OK, {}},
        {"a folder", scratch_.folder, DS_OK, DS_OK, {}},
        {"a header without RIFF",
         write({'R', 'I', 'F', 'X', 0,  0, 0, 0, 'W', 'A', 'V', 'E',
                'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   1,   0}),
         DS_OK,
         DS_OK,
         {}},
        {"a buffer refused",
         old_sound,
         DSERR_OUTOFMEMORY,
         DS_OK,
         {buffer() + "flags 98304 bytes 4 wave 1 1 22050 1 8"}},
        {"a lock refused",
         old_sound,
         DS_OK,
         DSERR_BUFFERLOST,
         {buffer() + "flags 98304 bytes 4 wave 1 1 22050 1 8", "#3 lock 0 4 0", "#3 release"}},
    };
    for (const Failure& f : failures) {
        record.buffer_result = f.buffer_result;
        record.lock_result = f.lock_result;
        // Numbers 0 to 2 are taken by the primary and the two loads above. Setting the counter
        // back makes the next buffer #3 whichever cases ran before.
        record.buffers = 3;
        EXPECT_EQ(calls_of([&] { EXPECT_EQ(sound_load(1, f.path.c_str()), 0); }), f.calls)
            << f.what;
        // Playing still reaches #2, which shows that the failed load neither released nor replaced
        // the slot's buffer.
        EXPECT_EQ(calls_of([] { sound_play(1); }),
                  (Calls{"#2 stop", "#2 position 0", "#2 play 0 0 0"}))
            << f.what << ": the slot keeps its sound";
    }
}

TEST_F(Win32Sound, DataShorterThanItsSizeIsRefusedBeforeABufferIsMade) {
    ASSERT_EQ(sounds_init(10), 1);
    // The header claims 8 bytes and the file holds 6, so the data would end at 52 in a file of 50.
    const std::string path = write(wav({1, 2, 3, 4, 5, 6}, 8));
    EXPECT_EQ(calls_of([&] { EXPECT_EQ(sound_load(1, path.c_str()), 0); }), Calls{});
}

// Where DirectSound cannot be set up the game still starts: one line says so, and the sounds
// load and play as voices of the silent device, with no DirectSound call.
TEST_F(Win32Sound, WithoutADeviceTheSoundsPlayOnTheSilentDevice) {
    struct Case {
        const char* what;
        HRESULT create, cooperative;
        Calls calls;
        const char* said;
    };
    const Case cases[] = {
        {"no device", DSERR_NODRIVER, DS_OK, {"create"}, "(DirectSoundCreate failed)"},
        {"the priority level refused",
         DS_OK,
         DSERR_INVALIDPARAM,
         {"create", "cooperative window 2", "device release"},
         "(SetCooperativeLevel failed)"},
    };
    const std::string path = write(wav({9, 9, 9, 9}, 4));
    for (const Case& c : cases) {
        // Without this the second case would find the sound system already set up by the first and
        // never reach the creation call.
        sounds_reset();
        win32_audio_use_create(create_stand_in);
        record.create_result = c.create;
        record.cooperative_result = c.cooperative;
        // The capture must begin before sounds_init, which writes the message, and is read back
        // right after it.
        testing::internal::CaptureStderr();
        EXPECT_EQ(calls_of([] { EXPECT_EQ(sounds_init(10), 1); }), c.calls) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, std::string("vellanor: no sound device ") + c.said +
                            ": the game plays without sound\n")
            << c.what;
        EXPECT_EQ(calls_of([&] { EXPECT_EQ(sound_load(1, path.c_str()), 1); }), Calls{}) << c.what;
        // The slot does hold a buffer here, so the load's answer of 1 stands for a real voice and
        // not for an ignored request.
        EXPECT_NE(sound_slot_buffer(1), nullptr) << c.what;
        EXPECT_EQ(calls_of([] { sound_play(1); }), Calls{}) << c.what;
        EXPECT_EQ(calls_of([] { sounds_free_all(); }), Calls{}) << c.what;
        EXPECT_EQ(sound_slot_buffer(1), nullptr) << c.what;
    }
}

} // namespace
