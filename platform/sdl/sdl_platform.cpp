// The SDL host's entry table, and its process services: start, message boxes, clock and exit.
#include "platform/sdl/sdl_internal.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t MB_ICONHAND = 0x10;
constexpr int32_t MB_ICONEXCLAMATION = 0x30;
constexpr int32_t MB_ICONASTERISK = 0x40;
constexpr int32_t MB_ICONMASK = 0xF0;
constexpr int32_t IDOK = 1;

// Video starts with the display (sdl_display_open); a host without a display still runs.
bool sdl_init() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    sdl_install_quit_signals();
    sdl_gamepad_init();
    return true;
}

uint32_t message_box_kind(int32_t flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    case MB_ICONASTERISK:
        return SDL_MESSAGEBOX_INFORMATION;
    default:
        return 0;
    }
}

// Shown over the display window when there is one; on stderr when no display can show it.
int32_t sdl_message_box(const char* caption, int32_t flags, const char* text) {
    const char* c = caption ? caption : "";
    const char* t = text ? text : "";
    PlatformWindow* window = sdl_display_window();
    if (SDL_ShowSimpleMessageBox(message_box_kind(flags), c, t,
                                 window ? sdl_window_of(window) : nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", c, t);
    }
    return IDOK;
}

void sdl_audio_started(int32_t) {}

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
    sdl_gamepad_quit();
    sdl_video_quit();
    SDL_Quit();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

} // namespace

extern const Platform sdl_platform = {
    "sdl",
    "SDL2: a desktop-fullscreen window, sound and keys",
    sdl_init,
    sdl_display_open,
    sdl_display_close,
    sdl_display_window,
    sdl_present,
    sdl_frame_skipped,
    sdl_display_restore,
    sdl_window_create,
    sdl_window_destroy,
    sdl_window_rect,
    sdl_window_depth,
    sdl_present_windowed,
    sdl_next_event,
    sdl_has_focus,
    sdl_focus_losses,
    sdl_key_state,
    sdl_audio_open,
    sdl_audio_lock,
    sdl_audio_unlock,
    sdl_audio_started,
    sdl_message_box,
    sdl_counter,
    sdl_frequency,
    sdl_sleep_ms,
    sdl_exit,
};
