// Names shared between the SDL platform's files (display, events, keys, audio, caller windows).
#pragma once

#include "platform/platform.h"
#include "platform/sdl/sdl_convert.h"
#include "platform/sdl/sdl_fit.h"

#include <SDL.h>
#include <cstdint>

// A caller's window on this platform is an SDL_Window.
inline SDL_Window* sdl_window_of(PlatformWindow* window) {
    return reinterpret_cast<SDL_Window*>(window);
}
inline PlatformWindow* sdl_platform_window(SDL_Window* window) {
    return reinterpret_cast<PlatformWindow*>(window);
}

// sdl_keys.cpp: the DirectInput scan code of an SDL scancode, 0 when the key has none.
int32_t sdl_dik_from_scancode(int32_t sdl_scancode);

// sdl_audio.cpp: the output device, 16-bit stereo 44100 Hz, fed by `pull` on SDL's audio thread.
bool sdl_audio_open(PlatformAudioPull pull, void* user);
void sdl_audio_lock();
void sdl_audio_unlock();

// sdl_display.cpp: the full-screen display, its present and pacing, and the program's icon.
void sdl_program_icon(const uint32_t* pixels, int32_t size);
bool sdl_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate);
void sdl_display_close();
PlatformWindow* sdl_display_window();
int32_t sdl_present(const PlatformImage* back, const PlatformGamma* gamma);
void sdl_frame_skipped();
bool sdl_display_restore();
// Closes the display and lets go of what video holds, before SDL_Quit.
void sdl_video_quit();
// For the event pump: the display's SDL window (null when none is open), Alt+Enter's switch
// between full screen and a window, an event of the display's window (exposed, resized...),
// and a device reset (false when no display is open).
SDL_Window* sdl_display_sdl_window();
void sdl_display_toggle_fullscreen();
void sdl_display_window_event(const SDL_WindowEvent& event);
bool sdl_display_mark_lost();

// sdl_video_driver.cpp: starts SDL's video on a driver that shows a screen (any driver when
// SDL_VIDEODRIVER names one); false when none starts.
bool sdl_video_driver_start();

// sdl_renderer.cpp: a GPU renderer with a streaming texture of the picture's size. Made only
// when a render driver is asked for by name (SDL_RENDER_DRIVER) or the machine has a GPU, and
// kept only when it does not run on the processor; false: use the software path. GL is loaded
// only for it, and unloaded by sdl_renderer_quit.
struct SdlRenderer {
    SDL_Renderer* renderer;
    SDL_Texture* texture;
};
bool sdl_renderer_create(SDL_Window* window, int32_t width, int32_t height, SdlRenderer* out);
void sdl_renderer_destroy(SdlRenderer* r);
// Shows `back` at the largest whole multiple that fits the output, centred, black around.
bool sdl_renderer_present(const SdlRenderer& r, const PlatformImage* back,
                          const PlatformGamma* gamma, int32_t width, int32_t height);
void sdl_renderer_quit();

// sdl_signals.cpp: SIGINT, SIGTERM and SIGHUP, installed first of all, become a quit request:
// sdl_take_quit_signal tells (once) that one came. sdl_wait_readable waits until `fd` can be
// read (or is closed at the other end); false when a quit signal came first.
void sdl_install_quit_signals();
bool sdl_take_quit_signal();
bool sdl_wait_readable(int fd);

// sdl_message_box.cpp: the message box in a child process; a quit signal ends it.
int32_t sdl_message_box(const char* caption, int32_t flags, const char* text);

// sdl_events.cpp: the event pump; a quit signal is a quit event at the next sdl_next_event; a
// display just opened has the focus.
void sdl_events_display_shown();
int32_t sdl_next_event();
bool sdl_has_focus();
uint32_t sdl_focus_losses();
void sdl_key_state(uint8_t state[PLATFORM_KEY_COUNT]);

// sdl_gamepad.cpp: game controllers as keys (D-pad and left stick: arrows; A, Start: space;
// B, Back: Escape). sdl_gamepad_event takes the controller events (true when it was one);
// sdl_gamepad_read adds the keys the pads hold, or pressed since the last read, into `state`.
void sdl_gamepad_init();
bool sdl_gamepad_event(const SDL_Event& event);
void sdl_gamepad_read(uint8_t state[PLATFORM_KEY_COUNT]);
void sdl_gamepad_quit();

// sdl_window.cpp: windows owned by a caller, and presents into them.
PlatformWindow* sdl_window_create(const char* title, int32_t width, int32_t height);
void sdl_window_destroy(PlatformWindow* window);
bool sdl_window_rect(PlatformWindow* window, PlatformRect* rect);
int32_t sdl_window_depth(PlatformWindow* window);
void sdl_present_windowed(PlatformWindow* window, const PlatformImage* back,
                          const PlatformRect* destination, const PlatformGamma* gamma);
