// The silent sound device of --nosound: a thread takes the mixed output at the real rate and
// drops it, so the game runs as with a sound card, without one.
#include "platform/win32/win32_internal.h"

namespace {

constexpr DWORD PERIOD_MS = 10;
constexpr int32_t CHUNK_FRAMES = 1024;

struct SilentDevice {
    PlatformAudioPull pull;
    void* user;
    CRITICAL_SECTION lock;
    HANDLE thread;
    int64_t frames_taken;
};

SilentDevice silent{};

// The frames due since the device started, pulled in chunks and dropped.
DWORD WINAPI drain(void*) {
    const int64_t started = win32_counter();
    const int64_t frequency = win32_frequency();
    int16_t samples[CHUNK_FRAMES * 2];
    for (;;) {
        const int64_t ticks = win32_counter() - started;
        const int64_t due = ticks / frequency * PLATFORM_AUDIO_RATE +
                            ticks % frequency * PLATFORM_AUDIO_RATE / frequency;
        while (silent.frames_taken < due) {
            const int64_t left = due - silent.frames_taken;
            const int32_t frames = left < CHUNK_FRAMES ? static_cast<int32_t>(left) : CHUNK_FRAMES;
            EnterCriticalSection(&silent.lock);
            silent.pull(samples, frames, silent.user);
            LeaveCriticalSection(&silent.lock);
            silent.frames_taken += frames;
        }
        Sleep(PERIOD_MS);
    }
}

} // namespace

bool win32_silent_open(PlatformAudioPull pull, void* user) {
    if (!silent.thread) InitializeCriticalSection(&silent.lock);
    EnterCriticalSection(&silent.lock);
    silent.pull = pull;
    silent.user = user;
    LeaveCriticalSection(&silent.lock);
    if (!silent.thread) silent.thread = CreateThread(nullptr, 0, drain, nullptr, 0, nullptr);
    return silent.thread != nullptr;
}

void win32_silent_lock() {
    if (silent.thread) EnterCriticalSection(&silent.lock);
}

void win32_silent_unlock() {
    if (silent.thread) LeaveCriticalSection(&silent.lock);
}
