// DirectSound: the primary buffer at 44100 Hz, 16 bits, stereo, and one looping secondary buffer
// that a feeder thread keeps filled from the runtime's mixer a little ahead of the play cursor.
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_internal.h"

#include <cstring>

namespace {

constexpr DWORD FRAME_BYTES = 4;      // 16-bit stereo
constexpr DWORD BUFFER_FRAMES = 8192; // the ring: about 186 ms
constexpr DWORD BUFFER_BYTES = BUFFER_FRAMES * FRAME_BYTES;
constexpr DWORD LEAD_FRAMES = 441 * 2; // written ahead of the play cursor: 20 ms
constexpr DWORD FEED_PERIOD_MS = 4;

struct Win32Audio {
    LPDIRECTSOUND sound;
    LPDIRECTSOUNDBUFFER primary;
    LPDIRECTSOUNDBUFFER stream;
    PlatformAudioPull pull;
    void* user;
    CRITICAL_SECTION lock;
    HANDLE thread;
    volatile LONG running;
    DWORD write_at; // next byte of the ring to fill

    // The latency probe: from a sound_play to the play cursor passing its first sound.
    int64_t started_at;   // counter at the last sound_play still unheard, 0 for none
    bool probe_written;   // its first non-zero sample is in the ring
    DWORD probe_position; // at this byte
    Win32AudioLatency latency;
};

Win32Audio audio{};

WAVEFORMATEX output_format() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = PLATFORM_AUDIO_RATE;
    format.nAvgBytesPerSec = PLATFORM_AUDIO_RATE * FRAME_BYTES;
    format.nBlockAlign = FRAME_BYTES;
    format.wBitsPerSample = 16;
    return format;
}

DWORD ring_distance(DWORD from, DWORD to) {
    return (to + BUFFER_BYTES - from) % BUFFER_BYTES;
}

// Looks for the first non-zero frame of a sound just started in the bytes written.
void probe_scan(const int16_t* samples, DWORD frames, DWORD position) {
    if (audio.started_at == 0 || audio.probe_written) return;
    for (DWORD i = 0; i < frames; ++i) {
        if (samples[2 * i] != 0 || samples[2 * i + 1] != 0) {
            audio.probe_written = true;
            audio.probe_position = (position + i * FRAME_BYTES) % BUFFER_BYTES;
            return;
        }
    }
}

void probe_check(DWORD play) {
    if (!audio.probe_written) return;
    // Heard once the play cursor is past the probe, within the lead that was written.
    if (ring_distance(audio.probe_position, play) > LEAD_FRAMES * FRAME_BYTES * 2) return;
    const int64_t ticks = win32_counter() - audio.started_at;
    const double ms = static_cast<double>(ticks) * 1000.0 / static_cast<double>(win32_frequency());
    Win32AudioLatency& l = audio.latency;
    if (l.count == 0 || ms < l.min_ms) l.min_ms = ms;
    if (l.count == 0 || ms > l.max_ms) l.max_ms = ms;
    l.total_ms += ms;
    ++l.count;
    audio.started_at = 0;
    audio.probe_written = false;
}

void fill(DWORD bytes) {
    void* first = nullptr;
    void* second = nullptr;
    DWORD first_bytes = 0, second_bytes = 0;
    HRESULT result =
        audio.stream->Lock(audio.write_at, bytes, &first, &first_bytes, &second, &second_bytes, 0);
    if (result == DSERR_BUFFERLOST) {
        audio.stream->Restore();
        return;
    }
    if (result != DS_OK) return;
    EnterCriticalSection(&audio.lock);
    audio.pull(static_cast<int16_t*>(first), static_cast<int32_t>(first_bytes / FRAME_BYTES),
               audio.user);
    probe_scan(static_cast<int16_t*>(first), first_bytes / FRAME_BYTES, audio.write_at);
    if (second) {
        audio.pull(static_cast<int16_t*>(second), static_cast<int32_t>(second_bytes / FRAME_BYTES),
                   audio.user);
        probe_scan(static_cast<int16_t*>(second), second_bytes / FRAME_BYTES, 0);
    }
    LeaveCriticalSection(&audio.lock);
    audio.stream->Unlock(first, first_bytes, second, second_bytes);
    audio.write_at = (audio.write_at + first_bytes + second_bytes) % BUFFER_BYTES;
}

// Keeps LEAD_FRAMES written ahead of the play cursor; after an underrun, starts again at the
// device's write cursor.
void feed_once() {
    DWORD play = 0, device_write = 0;
    if (audio.stream->GetCurrentPosition(&play, &device_write) != DS_OK) return;
    EnterCriticalSection(&audio.lock);
    probe_check(play);
    LeaveCriticalSection(&audio.lock);
    const DWORD lead = LEAD_FRAMES * FRAME_BYTES;
    DWORD ahead = ring_distance(play, audio.write_at);
    if (ahead < ring_distance(play, device_write) || ahead > lead * 2) {
        audio.write_at = device_write;
        ahead = ring_distance(play, device_write);
    }
    if (ahead < lead) fill(lead - ahead);
}

DWORD WINAPI feeder(void*) {
    while (InterlockedCompareExchange(&audio.running, 1, 1) == 1) {
        feed_once();
        Sleep(FEED_PERIOD_MS);
    }
    return 0;
}

bool create_stream() {
    WAVEFORMATEX format = output_format();
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    description.dwBufferBytes = BUFFER_BYTES;
    description.lpwfxFormat = &format;
    if (audio.sound->CreateSoundBuffer(&description, &audio.stream, nullptr) != DS_OK) {
        return false;
    }
    void* first = nullptr;
    DWORD first_bytes = 0;
    if (audio.stream->Lock(0, BUFFER_BYTES, &first, &first_bytes, nullptr, nullptr, 0) == DS_OK) {
        std::memset(first, 0, first_bytes);
        audio.stream->Unlock(first, first_bytes, nullptr, 0);
    }
    return audio.stream->Play(0, 0, DSBPLAY_LOOPING) == DS_OK;
}

} // namespace

bool win32_audio_open(PlatformAudioPull pull, void* user) {
    if (audio.thread) return true;
    if (!audio.sound) {
        if (DirectSoundCreate(nullptr, &audio.sound, nullptr) != DS_OK) {
            audio.sound = nullptr;
            return false;
        }
        HWND window = GetForegroundWindow();
        if (!window) window = GetDesktopWindow();
        if (audio.sound->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) return false;
        DSBUFFERDESC description{};
        description.dwSize = sizeof description;
        description.dwFlags = DSBCAPS_PRIMARYBUFFER;
        if (audio.sound->CreateSoundBuffer(&description, &audio.primary, nullptr) != DS_OK) {
            return false;
        }
        WAVEFORMATEX format = output_format();
        audio.primary->SetFormat(&format);
        InitializeCriticalSection(&audio.lock);
    }
    audio.pull = pull;
    audio.user = user;
    if (!audio.stream && !create_stream()) return false;
    audio.running = 1;
    audio.thread = CreateThread(nullptr, 0, feeder, nullptr, 0, nullptr);
    if (audio.thread) SetThreadPriority(audio.thread, THREAD_PRIORITY_TIME_CRITICAL);
    return audio.thread != nullptr;
}

void win32_audio_lock() {
    if (audio.sound) EnterCriticalSection(&audio.lock);
}

void win32_audio_unlock() {
    if (audio.sound) LeaveCriticalSection(&audio.lock);
}

void win32_audio_started(int32_t) {
    if (!audio.thread) return;
    EnterCriticalSection(&audio.lock);
    if (audio.started_at == 0) audio.started_at = win32_counter();
    LeaveCriticalSection(&audio.lock);
}

Win32AudioLatency win32_audio_latency() {
    if (!audio.sound) return {};
    EnterCriticalSection(&audio.lock);
    Win32AudioLatency l = audio.latency;
    LeaveCriticalSection(&audio.lock);
    return l;
}
