// The Windows peer's entry in the platform table, and its process services: message boxes,
// the high-resolution counter, sleeping and the exit.
#include "platform/host_folders.h"
#include "platform/host_keys.h"
#include "platform/win32/win32_internal.h"

#include <cstdio>

namespace {

bool win32_init() {
    timeBeginPeriod(1); // Sleep(1) sleeps about 1 ms, for the frame pacing
    return true;
}

int32_t win32_message_box(const char* caption, int32_t flags, const char* text) {
    return MessageBoxA(GetForegroundWindow(), text, caption, static_cast<UINT>(flags));
}

void win32_sleep_ms(int32_t milliseconds) {
    Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

bool win32_has_focus() {
    return win32_display().window && win32_display().active && !win32_host_paused();
}

uint32_t win32_focus_losses() {
    return win32_display().focus_losses;
}

// The sound: DirectSound, or the silent device when the player plays without one.
bool sound_silent() {
    return win32_display().settings.no_sound;
}

void win32_sound_lock() {
    if (sound_silent()) {
        win32_silent_lock();
    } else {
        win32_audio_lock();
    }
}

void win32_sound_unlock() {
    if (sound_silent()) {
        win32_silent_unlock();
    } else {
        win32_audio_unlock();
    }
}

struct MixerPull {
    PlatformAudioPull pull;
    void* user;
};

MixerPull mixer{};

// The mixer's output at the settings' volume.
void pull_at_volume(int16_t* samples, int32_t frames, void*) {
    mixer.pull(samples, frames, mixer.user);
    host_volume_apply(samples, frames * 2, win32_host_gain());
}

bool win32_sound_open(PlatformAudioPull pull, void* user) {
    win32_sound_lock();
    mixer = {pull, user};
    win32_sound_unlock();
    return sound_silent() ? win32_silent_open(pull_at_volume, nullptr)
                          : win32_audio_open(pull_at_volume, nullptr);
}

[[noreturn]] void win32_exit(int32_t code) {
    platform_exit_process(code);
}

} // namespace

int64_t win32_counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

int64_t win32_frequency() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) return 0;
    return frequency.QuadPart;
}

extern const Platform win32_platform = {
    .name = "win32",
    .description = "Windows: DirectDraw 7, DirectSound, DirectInput 7",
    .init = win32_init,
    .configure = win32_configure,
    .executable_folder = host_executable_folder,
    .settings_folder = host_settings_folder,
    .display_open = win32_display_open,
    .display_close = win32_display_close,
    .display_window = win32_display_window,
    .present = win32_present,
    .frame_skipped = win32_frame_skipped,
    .display_restore = win32_display_restore,
    .window_create = win32_window_create,
    .window_destroy = win32_window_destroy,
    .window_rect = win32_window_rect,
    .window_depth = win32_window_depth,
    .present_windowed = win32_present_windowed,
    .next_event = win32_next_event,
    .has_focus = win32_has_focus,
    .focus_losses = win32_focus_losses,
    .key_state = win32_input_state,
    .audio_open = win32_sound_open,
    .audio_lock = win32_sound_lock,
    .audio_unlock = win32_sound_unlock,
    .audio_started = win32_audio_started,
    .message_box = win32_message_box,
    .counter = win32_counter,
    .frequency = win32_frequency,
    .sleep_ms = win32_sleep_ms,
    .exit = win32_exit,
    .dialog = win32_dialog,
    .file_open = win32_file_open,
    .file_size = win32_file_size,
    .file_read = win32_file_read,
    .file_close = win32_file_close,
};
