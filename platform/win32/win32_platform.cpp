// The Windows peer's entry in the platform table, and its process services: message boxes,
// the command line, the high-resolution counter, sleeping and the exit.
#include "platform/host_files.h"
#include "platform/host_folders.h"
#include "platform/host_keys.h"
#include "platform/win32/win32_internal.h"

#include <cstdio>

namespace {

// CreateWaitableTimerExW's flag for a timer on the system's high-resolution timers (Windows 10
// 1803 and later); MinGW-w64's headers do not name it yet.
constexpr DWORD HIGH_RESOLUTION_TIMER = 0x00000002;

// The waits' timer: a high-resolution one where the system makes it; else a plain one, with the
// system's timer period set to 1 ms so that it (and Sleep) wakes within about a millisecond.
HANDLE make_wait_timer() {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER,
                                          TIMER_MODIFY_STATE | SYNCHRONIZE);
    if (timer) return timer;
    timeBeginPeriod(1);
    return CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

HANDLE wait_timer() {
    static const HANDLE timer = make_wait_timer();
    return timer;
}

bool win32_init() {
    wait_timer();
    return true;
}

int32_t win32_message_box(const char* caption, int32_t flags, const char* text) {
    // The foreground window becomes the box's owner and is disabled while it is open; if there is
    // none, the box has no owner.
    return MessageBoxA(GetForegroundWindow(), text, caption, static_cast<UINT>(flags));
}

void win32_sleep_ms(int32_t milliseconds) {
    if (milliseconds <= 0) {
        Sleep(0);
        return;
    }
    win32_sleep_until(win32_counter() + milliseconds * win32_frequency() / 1000);
}

bool win32_has_focus() {
    return win32_display().window && win32_display().active;
}

uint32_t win32_focus_losses() {
    // The count goes up with each loss, so comparing two readings reveals a loss even when focus
    // has already come back.
    return win32_display().focus_losses;
}

const char* win32_command_line() {
    return GetCommandLineA();
}

[[noreturn]] void win32_exit(int32_t code) {
    host_screenshot_finish(); // a screenshot being written is finished, not cut off
    platform_exit_process(code);
}

} // namespace

int64_t win32_counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Ticks mean nothing until divided by win32_frequency(): at 10,000,000 per second, a
    // difference of 50,000 is 5 ms.
    return now.QuadPart;
}

int64_t win32_frequency() {
    LARGE_INTEGER frequency;
    // Zero stands for failure here, since a working counter has a positive rate.
    if (!QueryPerformanceFrequency(&frequency)) return 0;
    return frequency.QuadPart;
}

void win32_sleep_until(int64_t counter) {
    const int64_t left = counter - win32_counter();
    const int64_t frequency = win32_frequency();
    if (left <= 0 || frequency <= 0) return;
    // A relative due time, in 100 ns units: the counter and the system time may drift apart.
    LARGE_INTEGER due;
    due.QuadPart = -(left / frequency * 10000000 + left % frequency * 10000000 / frequency);
    const HANDLE timer = wait_timer();
    if (due.QuadPart < 0 && timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
        WaitForSingleObject(timer, INFINITE);
    } else {
        Sleep(static_cast<DWORD>(left * 1000 / frequency));
    }
}

extern const Platform win32_platform = {
    .name = "win32",
    .description = "Windows: DirectDraw 7, DirectSound, DirectInput 7",
    .init = win32_init,
    .configure = win32_configure,
    .executable_folder = host_executable_folder,
    .settings_folder = host_settings_folder,
    .player_folder = host_player_folder,
    .display_open = win32_display_open,
    .display_title = win32_display_title,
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
    // The shared mixer's device, for the sounds of a player without sound (no_sound).
    .audio_open = win32_silent_open,
    .audio_lock = win32_silent_lock,
    .audio_unlock = win32_silent_unlock,
    .sound_device_open = win32_sound_device_open,
    .sound_buffer_create = win32_sound_create,
    .sound_buffer_lock = win32_sound_lock,
    .sound_buffer_unlock = win32_sound_unlock,
    .sound_buffer_play = win32_sound_play,
    .sound_buffer_stop = win32_sound_stop,
    .sound_buffer_release = win32_sound_release,
    .heap_open = win32_heap_open,
    .heap_block = win32_heap_block,
    .heap_block_size = win32_heap_block_size,
    .heap_block_free = win32_heap_block_free,
    .heap_close = win32_heap_close,
    .command_line = win32_command_line,
    .message_box = win32_message_box,
    .counter = win32_counter,
    .frequency = win32_frequency,
    .sleep_ms = win32_sleep_ms,
    .exit = win32_exit,
    .dialog = win32_dialog,
    .file_open = host_file_open,
    .file_size = host_file_size,
    .file_read = host_file_read,
    .file_close = host_file_close,
};
