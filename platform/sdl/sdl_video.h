// The SDL host's full-screen display and event pump, as the platform table reaches them.
#pragma once

#include "platform/platform.h"

#include <cstdint>

bool sdl_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate);
void sdl_display_close();
PlatformWindow* sdl_display_window();
int32_t sdl_present(const PlatformImage* back, const PlatformGamma* gamma);
void sdl_frame_skipped();
bool sdl_display_restore();
// Closes the display and lets go of what video holds, before SDL_Quit.
void sdl_video_quit();

// SIGINT and SIGTERM become a quit event at the next sdl_next_event.
void sdl_install_quit_signals();
int32_t sdl_next_event();
bool sdl_has_focus();
uint32_t sdl_focus_losses();
void sdl_key_state(uint8_t state[PLATFORM_KEY_COUNT]);
