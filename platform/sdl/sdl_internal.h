// Names shared between the SDL platform's files (video and events, keys, audio, caller windows).
#pragma once

#include "platform/platform.h"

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

// sdl_convert.cpp: converts `source` (any depth) through `gamma` (null: identity) into 32-bit
// XRGB8888 pixels, scaled by nearest neighbour to `width` x `height` at `destination`.
void sdl_convert_image(const PlatformImage* source, const PlatformGamma* gamma,
                       uint32_t* destination, int32_t destination_pitch, int32_t width,
                       int32_t height);

// sdl_window.cpp: windows owned by a caller, and presents into them.
PlatformWindow* sdl_window_create(const char* title, int32_t width, int32_t height);
void sdl_window_destroy(PlatformWindow* window);
bool sdl_window_rect(PlatformWindow* window, PlatformRect* rect);
int32_t sdl_window_depth(PlatformWindow* window);
void sdl_present_windowed(PlatformWindow* window, const PlatformImage* back,
                          const PlatformRect* destination, const PlatformGamma* gamma);
