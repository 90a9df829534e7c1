// What the display's files share: DirectDraw's surfaces, the blit target of a window, the
// window mode beside the exclusive flip chain, and the event queue of the message pump.
#pragma once

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_pixels.h"

// A window presented into by blits: a primary surface on the normal cooperative level, clipped
// to the window, and a system-memory copy source in the desktop's format.
struct Win32BlitTarget {
    HWND window;
    LPDIRECTDRAWSURFACE7 primary;
    LPDIRECTDRAWCLIPPER clipper;
    LPDIRECTDRAWSURFACE7 source;
    int32_t width, height;
    Win32PixelLayout layout;
};

// The one blit target: the display's own window in window mode, or a caller's window.
Win32BlitTarget& win32_blit_target();

template <typename T> void win32_release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// --- DirectDraw's surfaces (win32_surfaces.cpp) ---
bool win32_ddraw_ready();                   // the DirectDraw 7 object, made once
DDSURFACEDESC2 win32_surface_description(); // zeroed, its size set
Win32PixelLayout win32_surface_layout(LPDIRECTDRAWSURFACE7 surface, int32_t picture_depth);
void win32_surface_fill_black(LPDIRECTDRAWSURFACE7 surface, RECT* area); // null: all of it
// Copies the picture into `surface` through Lock; the surface's result code.
HRESULT win32_surface_copy(LPDIRECTDRAWSURFACE7 surface, const PlatformImage& picture,
                           Win32PixelLayout layout, const PlatformGamma* gamma);

// --- blit targets (win32_blit.cpp) ---
void win32_blit_release(Win32BlitTarget& t);
bool win32_blit_make(Win32BlitTarget& t, HWND window, int32_t width, int32_t height,
                     int32_t picture_depth);
// Shows the picture stretched into `destination` (screen coordinates).
void win32_blit_present(Win32BlitTarget& t, const PlatformImage& picture, RECT destination,
                        const PlatformGamma* gamma);

// --- the exclusive full-screen flip chain (win32_flip_chain.cpp) ---
bool win32_full_screen_enter(); // exclusive level, the mode, the chain
void win32_full_screen_leave(); // the chain released, the desktop's mode back
// Copies and flips; a PlatformPresentResult.
int32_t win32_full_screen_present(const PlatformImage& back, const PlatformGamma* gamma);
bool win32_full_screen_restore();

// --- the window mode (win32_window_mode.cpp) ---
bool win32_window_mode_enter(); // the display window framed, sized to the work area, shown
void win32_window_mode_leave();
void win32_window_mode_present(const PlatformImage& back, const PlatformGamma* gamma);
// Alt+Enter: full screen to the window and back; the player's settings are told.
void win32_window_mode_toggle();
// Once Alt+Enter is let go: says, once a run, why full screen was refused.
void win32_window_mode_explain();
// The display window's messages that only the window mode answers.
void win32_window_mode_min_size(MINMAXINFO* limits);
void win32_window_mode_placed(); // the window moved or changed size: the player's is kept
void win32_window_mode_sizing(bool sizing); // the system's move or size loop began or ended

// --- the host's own keys (win32_host_keys.cpp) ---
// Acts on the keys gone down since the last look (after win32_input_update); `back` is the
// picture being presented (null for a skipped frame).
void win32_host_keys_check(const PlatformImage* back, const PlatformGamma* gamma);
// The picture to present for the game's `picture`: itself, or a copy with the pause's banner or
// the sound's notice over it; win32_host_overlay_last the last one so presented, for the frames
// skipped while paused (a null `pixels` when there is none).
PlatformImage win32_host_overlay(const PlatformImage& picture);
PlatformImage win32_host_overlay_last();

// Tells the start-up that the player changed the settings (win32_display.cpp).
void win32_settings_changed();

// --- the message pump (win32_messages.cpp) ---
void win32_register_class(const char* name, WNDPROC procedure);
LRESULT CALLBACK win32_display_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void win32_queue_event(int32_t event);
void win32_clear_events();
