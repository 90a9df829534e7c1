// What the Windows peer's files share: the peer's one state record and the functions each file
// offers the others. Only platform/win32 includes this (and so windows.h).
#pragma once

#include "platform/frame_pacer.h"
#include "platform/platform.h"

#define DIRECTINPUT_VERSION 0x0700
#include <windows.h>

#include <ddraw.h>
#include <dinput.h>
#include <dsound.h>

#include <cstdint>

struct PlatformWindow; // the caller's window: a HWND behind the opaque type

constexpr int32_t WIN32_ICON_RESOURCE = 1; // the program's icon in its resources (vellanor.rc)

// The display the peer keeps for the runtime's full-screen display.
struct Win32Display {
    HWND window;
    LPDIRECTDRAW7 ddraw;
    LPDIRECTDRAWSURFACE7 primary;
    LPDIRECTDRAWSURFACE7 back; // the flip chain's back buffer
    int32_t width, height, depth, refresh_rate;
    bool windowed; // shown in a window on the normal cooperative level (--window, Alt+Enter)
    bool active;
    uint32_t focus_losses;
    bool quit;          // WM_CLOSE seen, not yet reported
    bool lost;          // a present met DDERR_SURFACELOST
    FramePacer pacer;   // the presents' schedule on the performance counter
    bool cursor_hidden; // ShowCursor(FALSE) is in force (full screen)
    // What the player chose (configure), kept across a close; start_mode follows Alt+Enter.
    PlatformSettings settings;
    PlatformSettingsChanged changed; // told of a change the player made in the game; may be null
};

Win32Display& win32_display();

// Counter and frequency (QueryPerformanceCounter/Frequency).
int64_t win32_counter();
int64_t win32_frequency();
// Sleeps until the counter reads `counter`, on a high-resolution waitable timer where the system
// has one (else a plain one at a 1 ms timer period): it wakes late by the timer's resolution.
void win32_sleep_until(int64_t counter);

// The keyboard device (DirectInput 7), attached to `window`.
bool win32_input_attach(HWND window);
void win32_input_detach();
// While held, the keyboard is let go of, so that a box of the game's own gets the keys (the
// exclusive device takes them all from the program's windows).
void win32_input_hold(bool held);
// Reads the device into the latch; answers the keys down now (the last good read when the
// device is not acquired), without taking the taps.
const uint8_t* win32_input_update();
// The keys gone down since the last call (PLATFORM_KEY_DOWN each), taps included; for the
// host's own keys, apart from the game's taps.
void win32_input_take_presses(uint8_t presses[PLATFORM_KEY_COUNT]);
// The 256 key states by scan code for keyboard_poll: down, or tapped since the last call.
void win32_input_state(uint8_t state[PLATFORM_KEY_COUNT]);

// Gamepads through XInput when the system has it: sets the keys the pads hold to down.
void win32_gamepad_poll(uint8_t keys[PLATFORM_KEY_COUNT]);

// The settings' volume and mute on the sound device (win32_host_keys.cpp): set again after a
// change.
void win32_host_sound_settings();
bool win32_host_paused(); // P or Pause stopped the game

// A sound device that takes the mixed output at the real rate and drops it (no_sound): the
// shared mixer's voices play on it.
bool win32_silent_open(PlatformAudioPull pull, void* user);
void win32_silent_lock();
void win32_silent_unlock();

// DirectSound: one secondary buffer per loaded sound.
bool win32_sound_device_open();
PlatformSound* win32_sound_create(const PlatformWaveFormat* format, uint32_t bytes);
void* win32_sound_lock(PlatformSound* sound);
void win32_sound_unlock(PlatformSound* sound, void* region);
void win32_sound_play(PlatformSound* sound);
void win32_sound_stop(PlatformSound* sound);
void win32_sound_release(PlatformSound* sound);

// The private heap: HeapCreate, HeapAlloc, HeapSize, HeapFree, HeapDestroy.
PlatformHeap* win32_heap_open(size_t initial_size);
void* win32_heap_block(PlatformHeap* heap, size_t size, bool zero);
size_t win32_heap_block_size(PlatformHeap* heap, void* block);
void win32_heap_block_free(PlatformHeap* heap, void* block);
void win32_heap_close(PlatformHeap* heap);

// The requesters' dialogs: the common dialogs and the shell's folder browser.
bool win32_dialog(const PlatformDialogRequest* request, PlatformDialogReply* reply);

// The player's settings, kept for the display and the sound.
void win32_configure(const PlatformSettings* settings, PlatformSettingsChanged changed);

// The full-screen display and windows of callers.
bool win32_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                        int32_t refresh_rate);
void win32_display_title(const char* title);
void win32_display_close();
PlatformWindow* win32_display_window();
int32_t win32_present(const PlatformImage* back, const PlatformGamma* gamma);
void win32_frame_skipped();
void win32_display_hold_frame(); // a frame of the pause: the last picture under the banner
bool win32_display_restore();
int32_t win32_next_event();
PlatformWindow* win32_window_create(const char* title, int32_t width, int32_t height);
void win32_window_destroy(PlatformWindow* window);
bool win32_window_rect(PlatformWindow* window, PlatformRect* rect);
int32_t win32_window_depth(PlatformWindow* window);
void win32_present_windowed(PlatformWindow* window, const PlatformImage* back,
                            const PlatformRect* destination, const PlatformGamma* gamma);
