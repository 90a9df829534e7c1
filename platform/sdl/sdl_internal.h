// Names shared between the SDL platform's files (display, events, keys, audio, caller windows).
#pragma once

#include "platform/frame_diff.h"
#include "platform/picture_fit.h"
#include "platform/picture_scale.h"
#include "platform/platform.h"

#include <SDL.h>
#include <cstdint>
#include <vector>

// A window grown past this on a side is brought back before SDL is asked for its surface: SDL
// counts the framebuffer's bytes in an int (23171 x 23171 x 4 overflows it), and 8192 still
// covers an 8K screen.
constexpr int32_t SDL_MAX_WINDOW_SIDE = 8192;
// The most pixels a present converts through a staging picture at once.
constexpr int64_t SDL_MAX_PRESENT_PIXELS = int64_t{1} << 26;

// A caller's window on this platform is an SDL_Window.
inline SDL_Window* sdl_window_of(PlatformWindow* window) {
    return reinterpret_cast<SDL_Window*>(window);
}
inline PlatformWindow* sdl_platform_window(SDL_Window* window) {
    return reinterpret_cast<PlatformWindow*>(window);
}

// sdl_keys.cpp: the DirectInput scan code of an SDL scancode, 0 when the key has none.
int32_t sdl_dik_from_scancode(int32_t sdl_scancode);

// sdl_audio.cpp: the output device, 16-bit stereo 44100 Hz, fed by `pull` on SDL's audio thread,
// its volume a gain of host_volume_gain (taken by the audio thread at its next buffer).
bool sdl_audio_open(PlatformAudioPull pull, void* user);
void sdl_audio_set_gain(int32_t gain);
void sdl_audio_lock();
void sdl_audio_unlock();

// sdl_settings.cpp: the player's settings from configure (the defaults until then), and
// changes made in the game, reported through configure's callback when they differ.
void sdl_configure(const PlatformSettings* settings, PlatformSettingsChanged changed);
const PlatformSettings& sdl_settings();
void sdl_settings_change(const PlatformSettings& now);

// sdl_present.cpp: the software present into a window's surface. The picture goes to the
// largest box of its shape that fits (whole multiples: the largest whole multiple), centred,
// black around; the borders are drawn only when the surface is new, resized or exposed
// (`repaint`), then only the rows that changed are converted and sent.
struct SdlPresenter {
    SDL_Surface* painted; // the surface whose borders are black, null: none
    int32_t painted_w, painted_h;
    bool painted_whole_multiples;
    bool repaint;
    ShownPicture shown; // the picture the window shows, to find the rows that change
    PictureScale scale;
    std::vector<uint32_t> staging; // rows for a surface of another format
};
bool sdl_present_into(SdlPresenter& p, SDL_Window* window, const PlatformImage& back,
                      const PlatformGamma* gamma, bool whole_multiples);
// Converts rows first .. first + count - 1 of `back` scaled to `box` into `target`, clipped to it.
bool sdl_convert_into(SdlPresenter& p, SDL_Surface* target, const PlatformImage& back,
                      const PlatformGamma* gamma, const SDL_Rect& box, int32_t first,
                      int32_t count);

// sdl_window_mode.cpp: the display window's mode, size and place, and the program's icon
// (sdl_program_icon, given by the start-up; none until then). sdl_mode_open makes the
// window full screen or in a window as the settings ask; sdl_mode_toggle is Alt+Enter;
// sdl_mode_watch_frame (at every frame, shown or skipped) places a new window again once the
// window manager tells its frame;
// sdl_mode_size_allowed bounds a window grown past SDL_MAX_WINDOW_SIDE (false: not this frame);
// sdl_mode_window_event reports the player's resizes and moves to the settings.
void sdl_program_icon(const uint32_t* pixels, int32_t size);
SDL_Window* sdl_mode_open(const char* title, int32_t width, int32_t height);
void sdl_mode_close();
void sdl_mode_toggle();
void sdl_mode_watch_frame();
bool sdl_mode_size_allowed();
void sdl_mode_window_event(const SDL_WindowEvent& event);

// sdl_host_keys.cpp: the host's own keys. sdl_host_key_down acts on a key going down (true
// when it toggled the pause, which sdl_next_event then holds); sdl_host_keys_picture saves the
// picture about to be presented when F12 asked for a screenshot. sdl_host_overlay answers the
// picture to present for the game's: itself, or a copy with the pause's banner or the sound's
// notice over it; sdl_host_overlay_last the last one so presented, for the pause's frames (a null
// `pixels` when there is none).
bool sdl_host_key_down(int32_t dik);
bool sdl_host_paused();
void sdl_host_keys_picture(const PlatformImage& picture, const PlatformGamma* gamma);
int64_t sdl_host_clock_ms();
PlatformImage sdl_host_overlay(const PlatformImage& picture);
PlatformImage sdl_host_overlay_last();

// sdl_display.cpp: the full-screen display, its present and pacing.
bool sdl_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate);
void sdl_display_title(const char* title);
void sdl_display_close();
PlatformWindow* sdl_display_window();
int32_t sdl_present(const PlatformImage* back, const PlatformGamma* gamma);
void sdl_frame_skipped();
void sdl_display_hold_frame();      // a frame of the pause: the last picture under the banner
uint32_t sdl_display_hold_frames(); // the pause's frames so far (read from any thread)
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
    SDL_Texture* texture;  // the picture at 1x, streamed each frame
    SDL_Texture* enlarged; // the picture at a whole multiple at least the box, drawn on the GPU
    int32_t enlarged_scale;
};
bool sdl_renderer_create(SDL_Window* window, int32_t width, int32_t height, SdlRenderer* out);
void sdl_renderer_destroy(SdlRenderer* r);
// Shows `back` filling the largest box of its shape that fits the output (with
// `whole_multiples`, the largest whole multiple), centred, black around: enlarged on the GPU
// by a whole multiple with no blending, then scaled down to the box bilinearly, so that only
// the pixels at block edges blend, as in the software present.
bool sdl_renderer_present(SdlRenderer* r, const PlatformImage* back, const PlatformGamma* gamma,
                          int32_t width, int32_t height, bool whole_multiples);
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
