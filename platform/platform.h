// The one contract between the runtime and its host: display, events, keys, audio, clock, process.
//
// The runtime calls these entries; the game never does. Two peers implement the contract, chosen
// at start by name from a small table (platform_select): "sdl", a real window with sound, and
// "headless", a deterministic host with no window, no sound device and a virtual clock. No header
// outside platform/ includes SDL.
#pragma once

#include <cstdint>

struct PlatformWindow; // an opaque host window

struct PlatformRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
};

// A picture the runtime hands to the host: `depth` bits per pixel (8, 16 as 5-6-5, 24 as B,G,R
// bytes, 32 as 0x00RRGGBB), rows `pitch` bytes apart.
struct PlatformImage {
    const uint8_t* pixels;
    int32_t width, height, pitch, depth;
};

// The display's gamma ramp: each channel value v (scaled to 0..255) shows as entry[v] / 256.
struct PlatformGamma {
    uint16_t red[256], green[256], blue[256];
};

enum PlatformEventKind : int32_t {
    PLATFORM_EVENT_NONE = 0,
    PLATFORM_EVENT_FOCUS_GAINED, // the display window became the active window
    PLATFORM_EVENT_FOCUS_LOST,   // another window became active
    PLATFORM_EVENT_DISPLAY_LOST, // the display's memory is gone; the next present reports it
    PLATFORM_EVENT_QUIT,         // window closed, Alt+F4, SIGINT or SIGTERM
};

enum PlatformPresentResult : int32_t {
    PLATFORM_PRESENT_OK = 0,
    PLATFORM_PRESENT_FAILED = 1, // the frame was lost, nothing else
    PLATFORM_PRESENT_LOST = 2,   // the display was lost; display_restore brings it back
};

// Fills `frames` stereo frames (2 x int16 each, 44100 Hz) of mixed output. Called by the host's
// audio thread with the audio lock held, or by the headless host on the runtime's thread.
using PlatformAudioPull = void (*)(int16_t* samples, int32_t frames, void* user);

constexpr int32_t PLATFORM_AUDIO_RATE = 44100;
constexpr int32_t PLATFORM_KEY_COUNT = 256;

struct Platform {
    const char* name;
    const char* description;

    // Called once by process_entry before game_main; false when the host cannot run at all.
    bool (*init)();

    // --- full-screen display (screen_open, screen_close, screen_flip) ---
    // Opens the display window with a mode of that size and depth. The picture is shown
    // scaled to the screen; presents are paced to `refresh_rate` Hz (0: 60).
    bool (*display_open)(int32_t width, int32_t height, int32_t depth, const char* title,
                         int32_t refresh_rate);
    // Closes the display window; nothing else.
    void (*display_close)();
    // The display window, or null when none is open.
    PlatformWindow* (*display_window)();
    // Shows the back buffer and waits for the frame's slot. Called by screen_flip while active.
    int32_t (*present)(const PlatformImage* back, const PlatformGamma* gamma);
    // Called by screen_flip instead of present while the display is inactive: the headless host
    // counts the frame on its virtual clock, the SDL host waits for the frame's slot.
    void (*frame_skipped)();
    // Brings a lost display back (mode and window); called by screen_flip's recovery.
    bool (*display_restore)();

    // --- windows owned by a caller (screen_open_windowed, examples, tests) ---
    PlatformWindow* (*window_create)(const char* title, int32_t width, int32_t height);
    void (*window_destroy)(PlatformWindow* window);
    // The window's outer rectangle in screen coordinates, frame and caption included.
    bool (*window_rect)(PlatformWindow* window, PlatformRect* rect);
    // Bits per pixel of the desktop the window is on.
    int32_t (*window_depth)(PlatformWindow* window);
    // Shows `back` (whole) scaled into `destination` (screen coordinates), clipped to the window.
    void (*present_windowed)(PlatformWindow* window, const PlatformImage* back,
                             const PlatformRect* destination, const PlatformGamma* gamma);

    // --- events and keys (screen_flip's pump, keyboard_poll) ---
    // Takes the next pending event; PLATFORM_EVENT_NONE when there is none. Called by
    // screen_flip until it returns NONE.
    int32_t (*next_event)();
    // Whether the display window has keyboard focus now.
    bool (*has_focus)();
    // Counts focus losses since start; the keyboard compares it to notice a loss between polls.
    uint32_t (*focus_losses)();
    // Copies the down state of all 256 keys, indexed by DirectInput scan code, 0x80 when down.
    void (*key_state)(uint8_t state[PLATFORM_KEY_COUNT]);

    // --- audio (sounds_init, the mixer) ---
    // Opens the output device (16-bit stereo, 44100 Hz) that pulls from `pull`.
    bool (*audio_open)(PlatformAudioPull pull, void* user);
    // Hold off the audio thread while the runtime changes what `pull` reads.
    void (*audio_lock)();
    void (*audio_unlock)();
    // Told by sound_play when a loaded slot starts; a trace for the headless host.
    void (*audio_started)(int32_t slot);

    // --- process ---
    // A modal message box; returns the button pressed (1, OK).
    int32_t (*message_box)(const char* caption, int32_t flags, const char* text);
    // High-resolution counter and its ticks per second.
    int64_t (*counter)();
    int64_t (*frequency)();
    void (*sleep_ms)(int32_t milliseconds);
    // Ends the process with that code; never returns.
    void (*exit)(int32_t code);
};

// The platform in use; process_entry selects the first of the table when none was chosen.
const Platform* platform();
// Chooses a platform by name; false when no platform has that name.
bool platform_select(const char* name);
// The table of platforms, ended by a null entry.
const Platform* const* platform_table();
