// Controls of the headless host, for tests and the replay tool: the script of keys, focus
// changes and display losses, the hooks that see every present, sound, message and exit, and
// the captured audio. The host itself is reached through the Platform contract.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum HeadlessEventKind : int32_t {
    HEADLESS_KEYS,         // hold exactly `keys` from here on
    HEADLESS_FOCUS_LOST,   // the display window loses focus
    HEADLESS_FOCUS_GAINED, // and gets it back
    HEADLESS_DISPLAY_LOST, // the display's memory is lost
    HEADLESS_QUIT,         // the window is closed: the game ends
};

// One script line: takes effect from the first query after present number `frame`.
struct HeadlessEvent {
    int32_t frame;
    int32_t kind;
    std::vector<uint8_t> keys; // scan codes, for HEADLESS_KEYS
};

struct HeadlessScript {
    std::vector<HeadlessEvent> events; // in file order, frames never decreasing
};

// Parses a script: one event a line, '#' starts a comment, blank lines ignored.
//   FRAME KEY...        keys by name (escape, space, up, down, left, right) or scan code 0..255;
//                       '-' alone for no key
//   FRAME focus-lost | focus-gained | display-lost | quit
// Frames are whole numbers 0..2^31-1 that never decrease. On a bad line returns false and
// says why in `error` ("line N: ...").
bool headless_parse_script(const char* text, size_t length, HeadlessScript* script,
                           std::string* error);

// The hooks the replay tool and tests set; any may be null.
struct HeadlessHooks {
    // After each present (number from 1) with the picture as shown and the gamma ramp.
    void (*present)(int32_t number, const PlatformImage* image, const PlatformGamma* gamma,
                    void* user);
    // After each present_windowed, with the destination rectangle.
    void (*present_windowed)(const PlatformImage* image, const PlatformRect* destination,
                             void* user);
    void (*sound)(int32_t slot, void* user);
    void (*message)(const char* caption, const char* text, void* user);
    // Before the process ends through the platform's exit.
    void (*exit)(int32_t code, void* user);
    void* user;
};

// Back to the start: no script, no hooks, no data or settings folder, default settings, clock
// 0, no presents, focus on, no display, audio closed, no keys down. Tests call it between cases.
void headless_reset();
void headless_set_script(const HeadlessScript& script);
void headless_set_hooks(const HeadlessHooks& hooks);

// The folder the game's `data` folder stands for: a file name starting `data\` (or `data/`)
// opens from it instead; null or "": such names are found as any other (from the file root).
void headless_set_data_folder(const char* folder);

// The folder this host keeps programs' settings in (each program's in FOLDER/PROGRAM), and
// their player's files too (in FOLDER/PROGRAM/player); null or "": none, as by default.
void headless_set_settings_folder(const char* folder);

// The settings configure handed this host; and a change as the player would make it in the
// game, reported through configure's callback as a desktop host reports Alt+Enter or a key.
const PlatformSettings& headless_settings();
void headless_change_settings(const PlatformSettings& settings);

// Direct control for unit tests, applied at once.
void headless_hold_keys(const std::vector<uint8_t>& scan_codes);
void headless_set_focus(bool focused);
void headless_lose_display();
// Makes the next display_open (or audio_open) fail, as a host without a display (or sound).
void headless_fail_display(bool fail);
void headless_fail_audio(bool fail);

// Places a caller's window (window_create puts it at (100, 100) with a 4-pixel frame and a
// 23-pixel caption around the client area).
void headless_set_window_rect(PlatformWindow* window, const PlatformRect& rect);

// Frames so far: presents, skipped frames of an inactive display and windowed presents.
int32_t headless_present_count();
int64_t headless_clock_us(); // the virtual clock in microseconds (the counter's units)
bool headless_display_is_open();
int32_t headless_restore_count(); // display_restore calls so far

// Audio: the headless device pulls the mixer as the virtual clock advances (735 frames per
// present at 60 Hz). With capture on, the pulled samples (stereo int16) are kept.
void headless_capture_audio(bool on);
const std::vector<int16_t>& headless_audio();
void headless_clear_audio();

// The headless frame period: presents advance the clock by 1/60 s (refresh_rate Hz if set).
constexpr int64_t HEADLESS_COUNTER_FREQUENCY = 1000000;
