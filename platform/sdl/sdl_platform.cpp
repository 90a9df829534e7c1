// The SDL host's record of entries, and its process services: start, clock and exit.
#include "platform/gtk_dialogs/dialogs_helper.h"
#include "platform/host_folders.h"
#include "platform/host_keys.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Video starts with the display (sdl_display_open); a host without a display still runs.
// No timer subsystem: nothing here uses SDL's timers (the clock and sleeps need no start), and
// its thread would be running when the message box's child is forked, which then can inherit a
// lock that thread held (the sanitizers' allocator has no fork handling) and never show.
bool sdl_init() {
    sdl_install_quit_signals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return false;
    sdl_gamepad_init();
    return true;
}

int64_t sdl_counter() {
    return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

int64_t sdl_frequency() {
    return static_cast<int64_t>(SDL_GetPerformanceFrequency());
}

void sdl_sleep_ms(int32_t milliseconds) {
    if (milliseconds > 0) SDL_Delay(static_cast<uint32_t>(milliseconds));
}

[[noreturn]] void sdl_exit(int32_t code) {
    host_screenshot_finish(); // a screenshot being written is finished, not cut off
    sdl_gamepad_quit();
    sdl_video_quit();
    SDL_Quit();
    platform_exit_process(code);
}

} // namespace

// The dialog helper's wait for its reply ends, as every wait of this host does, at a quit signal.
bool dialogs_helper_wait_readable(int fd) {
    return sdl_wait_readable(fd);
}

// Left to the contract's defaults: audio_started (a trace only the headless host keeps).
extern const Platform sdl_platform = {
    .name = "sdl",
    .description = "SDL2: a full-screen or fitted window, sound, keys and game controllers",
    .init = sdl_init,
    .configure = sdl_configure,
    .executable_folder = host_executable_folder,
    .settings_folder = host_settings_folder,
    .player_folder = host_player_folder,
    .program_icon = sdl_program_icon,
    .display_open = sdl_display_open,
    .display_title = sdl_display_title,
    .display_close = sdl_display_close,
    .display_window = sdl_display_window,
    .present = sdl_present,
    .frame_skipped = sdl_frame_skipped,
    .display_restore = sdl_display_restore,
    .window_create = sdl_window_create,
    .window_destroy = sdl_window_destroy,
    .window_rect = sdl_window_rect,
    .window_depth = sdl_window_depth,
    .present_windowed = sdl_present_windowed,
    .next_event = sdl_next_event,
    .has_focus = sdl_has_focus,
    .focus_losses = sdl_focus_losses,
    .key_state = sdl_key_state,
    .audio_open = sdl_audio_open,
    .audio_lock = sdl_audio_lock,
    .audio_unlock = sdl_audio_unlock,
    .message_box = sdl_message_box,
    .counter = sdl_counter,
    .frequency = sdl_frequency,
    .sleep_ms = sdl_sleep_ms,
    .exit = sdl_exit,
    .dialog = dialogs_helper_show,
};
