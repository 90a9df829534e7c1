// The one contract between the runtime and its host: display, events, keys, audio, clock,
// process, dialogs and files.
//
// The runtime calls these entries; the game never does. Each host is a peer in its own folder
// under platform/ that fills one `Platform` record with designated initialisers and registers
// it in platform/CMakeLists.txt; the peers compiled in form the table that platform_select
// chooses from by name. Any entry may be left null: platform() then answers with the default
// written under the entry. No header outside platform/ includes a system's own headers.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

struct PlatformWindow; // a host window; each peer defines it privately, or never at all
struct PlatformFile;   // a file open for reading; each peer's own
struct PlatformSound;  // one loaded sound's playback buffer; each peer's own
struct PlatformHeap;   // the runtime's private heap; each peer's own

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

// A sound's sample format, as a WAV file's format chunk gives it (the loader has checked it:
// PCM, 1 or 2 channels, 8 or 16 bits, block alignment channels * bits / 8).
struct PlatformWaveFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_second;
    uint32_t bytes_per_second;
    uint16_t block_align;
    uint16_t bits_per_sample;
};
constexpr int32_t PLATFORM_KEY_COUNT = 256;
constexpr uint8_t PLATFORM_KEY_DOWN = 0x80; // a key's entry in key_state while it is down
// Presents per second when the display is opened with a refresh rate of 0.
constexpr int32_t PLATFORM_DEFAULT_REFRESH = 60;

// message_box: the style flags the game passes (the icon bits pick the kind of box) and the
// button identifier it answers.
constexpr int32_t PLATFORM_MB_ICONMASK = 0xF0;
constexpr int32_t PLATFORM_MB_ICONHAND = 0x10;        // an error
constexpr int32_t PLATFORM_MB_ICONEXCLAMATION = 0x30; // a warning
constexpr int32_t PLATFORM_MB_ICONASTERISK = 0x40;    // information
constexpr int32_t PLATFORM_IDOK = 1;

// --- what the player chose for the host: how the picture is shown and the sound played ---
// The program's start-up fills it from the command line and the settings file; the game never
// sees it, and with every field at its default (platform_default_settings) the host behaves
// exactly as the game expects of it.

enum PlatformStartMode : int32_t {
    PLATFORM_START_DEFAULT = 0,    // the host's own choice (a desktop host: full screen)
    PLATFORM_START_WINDOW = 1,     // in a window
    PLATFORM_START_FULLSCREEN = 2, // full screen
};

constexpr int32_t PLATFORM_SCALE_MAX = 16;
constexpr int32_t PLATFORM_VOLUME_MAX = 10;
constexpr int32_t PLATFORM_NO_PLACE = INT32_MIN; // a window place not remembered: centred
// The keys that steer besides the arrows (settings' remapping): up, left, right, down.
constexpr int32_t PLATFORM_ARROW_COUNT = 4;

struct PlatformSettings {
    int32_t start_mode;   // a PlatformStartMode
    int32_t window_scale; // the window's whole multiple of the picture; 0: the largest that fits
    // The window's last place on the desktop; PLATFORM_NO_PLACE: centred.
    int32_t window_x, window_y;
    // The window's client area as the player last sized it, kept within the desktop when
    // shown; 0 x 0: the size of window_scale.
    int32_t window_width, window_height;
    // The display the window was last on, from 0 (full screen goes there too); -1: the first.
    int32_t window_display;
    bool integer_scale; // whole multiples only, black around; false: fill the 4:3 box
    bool no_sound;      // play without a device: audio_open opens a silent one
    bool muted;         // the output is silent until unmuted
    int32_t volume;     // the output's volume, 0..PLATFORM_VOLUME_MAX
    bool extra_keys;    // the host's own keys (mute, volume, pause, screenshot) are on
    uint8_t arrow_keys[PLATFORM_ARROW_COUNT]; // scan codes acting as up, left, right, down; 0: none
    bool record; // the program records every game (the start-up's own; every host ignores it)

    // Field by field, every field: a new one is compared without another list to keep.
    bool operator==(const PlatformSettings& other) const = default;
};

// Called by a host when the player changed a setting in the game (full screen or window, the
// window's size or place, mute, volume): `settings` is the whole record as it now stands.
using PlatformSettingsChanged = void (*)(const PlatformSettings* settings);

// The defaults: start DEFAULT, scale 0, no place, no size, the first display, fill, sound on and
// unmuted at full volume, the host's keys on, no extra steering keys, games recorded.
PlatformSettings platform_default_settings();

// --- dialogs: what a requester asks the host to show, and what comes back ---

enum PlatformDialogKind : int32_t {
    PLATFORM_DIALOG_COLOUR,     // reply: colour, custom colours
    PLATFORM_DIALOG_FONT,       // reply: face name in text, size, weight, italic, colour
    PLATFORM_DIALOG_OPEN_FILE,  // reply: the chosen file's path in text
    PLATFORM_DIALOG_SAVE_FILE,  // reply: the path to save to in text
    PLATFORM_DIALOG_FOLDER,     // reply: the chosen folder's path in text
    PLATFORM_DIALOG_PRINTER,    // reply: copies
    PLATFORM_DIALOG_RESOLUTION, // no dialog: the display's vertical dots per inch in resolution
};

constexpr int32_t PLATFORM_DIALOG_CUSTOM_COLOURS = 16;
constexpr int32_t PLATFORM_DIALOG_TEXT_SIZE = 4096;

struct PlatformDialogFilter {
    const char* description; // "Text files"
    const char* wildcards;   // "*.txt;*.text"
};

// Texts are UTF-8 and null-terminated; a null text means none. Colours are 0x00BBGGRR.
struct PlatformDialogRequest {
    int32_t kind;
    const char* title;  // open, save, folder: the dialog's title; none: the host's own
    const char* folder; // open, save, folder: the folder shown first
    const char* name;   // open, save: the file name preset
    const PlatformDialogFilter* filters; // open, save: `filter_count` filters in order
    int32_t filter_count;
    int32_t filter_index;          // open, save: the filter shown first, from 1
    int32_t colour;                // colour: the colour selected first
    const int32_t* custom_colours; // colour: PLATFORM_DIALOG_CUSTOM_COLOURS presets
    const char* face;              // font: the face preset
    int32_t size_tenths;           // font: the size preset in tenths of a point; 0: none
    bool effects;                  // font: offer a colour (and the other effects) as well
};

// Filled by the host only when it answers true; the caller sets it to zeros first.
struct PlatformDialogReply {
    char text[PLATFORM_DIALOG_TEXT_SIZE]; // a path or a face name, `text_length` bytes
    int32_t text_length;                  // a text that does not fit is a failure
    int32_t colour;                       // colour; font, when has_colour
    bool has_colour;
    int32_t custom_colours[PLATFORM_DIALOG_CUSTOM_COLOURS]; // colour, when has_custom_colours
    bool has_custom_colours;
    int32_t size_tenths; // font: the chosen size in tenths of a point
    int32_t weight;      // font: 100..900, 400 regular, 700 bold; 0 unknown
    bool italic;         // font
    int32_t copies;      // printer
    int32_t resolution;  // resolution
};

// --- the contract ---

struct Platform {
    const char* name;        // chosen by this name with platform_select; never null
    const char* description; // one line for messages

    // Called once by process_entry before game_main; false when the host cannot run at all
    // (process_entry then says so and exits). Default: true.
    bool (*init)();

    // Called by the program's start-up before process_entry (never by the runtime or the game):
    // what the player chose. The peer keeps its own copy of what it honours; `changed` (may be
    // null) is called whenever the player changes a setting in the game. Default: nothing.
    void (*configure)(const PlatformSettings* settings, PlatformSettingsChanged changed);
    // Called by the program's start-up: writes the folder holding the running executable into
    // `folder` (`size` bytes, always terminated) and answers its length; 0 when the host cannot
    // tell or it does not fit. Default: 0.
    int32_t (*executable_folder)(char* folder, int32_t size);
    // Called by the program's start-up: writes the folder where this host keeps the settings of
    // the program called `program` (a lower-case word) into `folder` as executable_folder does
    // (a desktop host: the user's configuration folder and the program's own below it); 0 when
    // the host keeps no settings. The folder need not exist yet. Default: 0.
    int32_t (*settings_folder)(const char* program, char* folder, int32_t size);
    // Called by the program's start-up: the folder where this host keeps the files the program
    // `program` makes for the player (its recorded games), as settings_folder answers (a desktop
    // host: the user's data folder and the program's own below it); 0 when there is none.
    // Default: 0.
    int32_t (*player_folder)(const char* program, char* folder, int32_t size);
    // Called by the program's start-up before process_entry: the program's icon for the windows
    // the host opens (title bar, task switcher), `size` x `size` pixels, top row first, each
    // 0xAARRGGBB; the pixels stay valid for the whole run. Default: nothing (no icon of its own).
    void (*program_icon)(const uint32_t* pixels, int32_t size);

    // --- full-screen display (screen_open, screen_close, screen_flip) ---
    // Called by screen_open: opens the display window with a mode of that size and depth. The
    // picture is shown scaled to the screen; presents are paced to `refresh_rate` Hz (0:
    // PLATFORM_DEFAULT_REFRESH). Default: false, no display.
    bool (*display_open)(int32_t width, int32_t height, int32_t depth, const char* title,
                         int32_t refresh_rate);
    // Called by the program's start-up (never by the runtime or the game): the display window's
    // title from now on, in place of the one display_open was given. Default: nothing.
    void (*display_title)(const char* title);
    // Called by screen_close: closes the display window; nothing else. Default: nothing.
    void (*display_close)();
    // Called by screen_open after display_open: the display window, or null when none is open
    // (screen_open then fails). Default: null.
    PlatformWindow* (*display_window)();
    // Called by screen_flip while the display is active: shows the back buffer and waits for the
    // frame's slot. Answers a PlatformPresentResult. Default: PLATFORM_PRESENT_FAILED.
    int32_t (*present)(const PlatformImage* back, const PlatformGamma* gamma);
    // Called by screen_flip instead of present while the display is inactive: the headless host
    // counts the frame on its virtual clock, a real host waits for the frame's slot.
    // Default: nothing.
    void (*frame_skipped)();
    // Called by screen_flip's recovery after PLATFORM_PRESENT_LOST: brings the display back
    // (mode and window). Default: false.
    bool (*display_restore)();

    // --- windows owned by a caller (screen_open_windowed, examples, tests) ---
    // Called by the caller that owns the window; the runtime never makes one itself.
    // Default: null (no such windows on this host).
    PlatformWindow* (*window_create)(const char* title, int32_t width, int32_t height);
    // Default: nothing.
    void (*window_destroy)(PlatformWindow* window);
    // Called by screen_flip of a windowed display before each present: the window's outer
    // rectangle in screen coordinates, frame and caption included. Default: false.
    bool (*window_rect)(PlatformWindow* window, PlatformRect* rect);
    // Called by screen_open_windowed: bits per pixel of the desktop the window is on.
    // Default: 0 (unknown, which screen_open_windowed refuses).
    int32_t (*window_depth)(PlatformWindow* window);
    // Called by screen_flip of a windowed display: shows `back` (whole) scaled into
    // `destination` (screen coordinates), clipped to the window. Default: nothing.
    void (*present_windowed)(PlatformWindow* window, const PlatformImage* back,
                             const PlatformRect* destination, const PlatformGamma* gamma);

    // --- events and keys (screen_flip's pump, keyboard_poll) ---
    // Called by screen_flip until it answers PLATFORM_EVENT_NONE: takes the next pending event.
    // Key events are taken here too, into the state key_state reads. Default: NONE.
    int32_t (*next_event)();
    // Called by keyboard_poll and screen_flip: whether the display window has keyboard focus
    // now. Default: true.
    bool (*has_focus)();
    // Called by keyboard_poll: focus losses since start, to notice a loss between two polls.
    // Default: 0.
    uint32_t (*focus_losses)();
    // Called by keyboard_poll: copies the state of all 256 keys, indexed by DirectInput scan
    // code, PLATFORM_KEY_DOWN when down or tapped since the last call; the call clears the latched
    // taps (platform/key_latch.h keeps both for a peer). Default: every key up.
    void (*key_state)(uint8_t state[PLATFORM_KEY_COUNT]);

    // --- audio (sounds_init, the mixer) ---
    // Called once by sounds_init: opens the output device (16-bit stereo, 44100 Hz) that pulls
    // from `pull` from then on. Default: false, no sound.
    bool (*audio_open)(PlatformAudioPull pull, void* user);
    // Called by the sound family around every change to what `pull` reads: holds off the audio
    // thread, so a pull never sees half a change. Default: nothing.
    void (*audio_lock)();
    void (*audio_unlock)();
    // Called by sound_play when a loaded slot starts: a trace for the headless host.
    // Default: nothing.
    void (*audio_started)(int32_t slot);

    // --- sounds (sounds_init, sound_load, sound_play, sound_stop, sound_free) ---
    // Each loaded sound is one buffer in its file's own format, played by the host. The
    // defaults are the shared mixer (platform/mixer.h) on the device audio_open opens.
    // Called once by sounds_init: the output device at 44100 Hz, 16-bit stereo. Default:
    // audio_open pulling the shared mixer.
    bool (*sound_device_open)();
    // Called by sound_load: a stopped buffer of `bytes` bytes of samples in `format`, at its
    // start; null when it cannot be made. Default: a voice of the mixer.
    PlatformSound* (*sound_buffer_create)(const PlatformWaveFormat* format, uint32_t bytes);
    // Called by sound_load: the whole buffer as one writable region; null on failure.
    void* (*sound_buffer_lock)(PlatformSound* sound);
    // Called by sound_load after the samples were written into the region from the lock.
    void (*sound_buffer_unlock)(PlatformSound* sound, void* region);
    // Called by sound_play: stops the buffer, rewinds it and plays it once from its start.
    void (*sound_buffer_play)(PlatformSound* sound);
    // Called by sound_stop: stops the buffer and rewinds it.
    void (*sound_buffer_stop)(PlatformSound* sound);
    // Called by sound_free: the buffer is gone.
    void (*sound_buffer_release)(PlatformSound* sound);

    // --- the private heap (runtime/core/heap.h) ---
    // Called by heap_create: a growable heap with `initial_size` bytes to start, no maximum,
    // serialised; null when it cannot be made. Default: a list of C-runtime blocks.
    PlatformHeap* (*heap_open)(size_t initial_size);
    // A block of `size` bytes from the heap, zero-filled when `zero` is set; null when none.
    void* (*heap_block)(PlatformHeap* heap, size_t size, bool zero);
    // The size `block` was asked with.
    size_t (*heap_block_size)(PlatformHeap* heap, void* block);
    // Returns one block to the heap.
    void (*heap_block_free)(PlatformHeap* heap, void* block);
    // Destroys the heap and every block in it at once.
    void (*heap_close)(PlatformHeap* heap);

    // --- process ---
    // Called by process_arguments: the process's whole command line, the program's name
    // first, as the system gives it. Default: null, none (it is rebuilt from argv).
    const char* (*command_line)();
    // Called by message_box (the game's start-up failures): a modal box with the caption and
    // text; `flags` are the PLATFORM_MB_ style bits. Answers the button pressed.
    // Default: the caption and text as one line on stderr, PLATFORM_IDOK.
    int32_t (*message_box)(const char* caption, int32_t flags, const char* text);
    // Called by screen_flip's wait for the frame period and the runtime's timings: a
    // high-resolution counter that never goes back, and its ticks per second.
    // Default: the C++ steady clock in nanoseconds.
    int64_t (*counter)();
    int64_t (*frequency)();
    // Called by sleep_ms: waits that long (a virtual host advances its clock). Default: the
    // thread sleeps.
    void (*sleep_ms)(int32_t milliseconds);
    // Called by game_exit after the shutdown sequence, and by process_entry when init failed:
    // lets go of the host and ends the process with that code; never returns.
    // Default: platform_exit_process(code).
    void (*exit)(int32_t code);

    // --- dialogs (the requesters of runtime/dialogs) ---
    // Called by the requesters: shows the dialog the request describes and waits until it is
    // closed. True when the user made a choice, which is then in `reply`; false when the dialog
    // was cancelled or could not be shown. Default: false (every requester answers cancelled).
    bool (*dialog)(const PlatformDialogRequest* request, PlatformDialogReply* reply);

    // --- files (sprite_load's BMP files, sound_load's WAV files) ---
    // Called by the loaders: opens a file for reading by the game's name for it, in which a
    // '\\' separates folders as '/' does (a host that takes '\\' itself passes it through). A
    // relative name is found from the file root (platform_set_file_root). Only a regular file
    // opens, and opening never waits: a FIFO, a device or a folder is refused at once. Null when
    // the file cannot be opened. Default (for all four file entries): the build's system's own
    // files (platform/host_files.h), POSIX where there is POSIX, else standard C I/O.
    PlatformFile* (*file_open)(const char* path);
    // Called by the loaders after file_open: the file's size in bytes; -1 when it cannot be told.
    int64_t (*file_size)(PlatformFile* file);
    // Called by the loaders: reads up to `size` bytes from `offset` bytes into the file, stopping
    // early only at its end. Answers the bytes read (0 at or past the end), -1 on an error.
    int64_t (*file_read)(PlatformFile* file, int64_t offset, void* buffer, int64_t size);
    // Called by the loaders once they are done with a file from file_open.
    void (*file_close)(PlatformFile* file);
};

// The platform in use, every entry filled (a peer's null entries by their defaults);
// process_entry selects the first of the table when none was chosen.
const Platform* platform();
// Chooses a platform by name; false when no peer compiled in has that name. The table holds
// the peers in the order platform/CMakeLists.txt adds them, the headless peer last.
bool platform_select(const char* name);
// Puts `peer` in the place of the platform in use, its null entries by their defaults: the
// program's start-up puts its recorder between the runtime and the chosen peer this way. The
// record must live until the process ends.
void platform_use(const Platform* peer);

// The folder relative file names are found from (file_open), set once at start; null or ""
// (or never called): the working folder. A peer's file_open reads it with platform_file_root.
void platform_set_file_root(const char* folder);
// The folder set by platform_set_file_root; "" when there is none.
const char* platform_file_root();

// Writes a message box's caption and text as one line "caption: text" on stderr (null as "")
// and answers PLATFORM_IDOK: message_box's default, and a peer's when it cannot show a box.
int32_t platform_message_to_stderr(const char* caption, const char* text);

// Flushes stdout and stderr and ends the process with `code`: the last step of every peer's
// exit.
[[noreturn]] void platform_exit_process(int32_t code);
