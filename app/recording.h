// A recorded game: a replay script (platform/headless/headless.h) that vellanor-replay plays as
// it is, behind a header of comment lines that say what the game came to.
//
//   # vellanor-recording 1
//   # program 1.0.0
//   # peer sdl
//   # date 2027-01-03T21:45:12Z
//   # frames 4711
//   # score 120
//   # level 3
//   # state 0123456789abcdef
//   0 -
//   ...
//   4711 quit
//
// The script holds what the game read from the process's start to the end of the recorded
// game; its last line ends the run there. `frames` is the presents up to that end, and score,
// level and state are the game's at the last of them (app/game_summary.h).
#pragma once

#include "platform/headless/headless.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr char APP_RECORDING_FORMAT[] = "vellanor-recording";
constexpr int32_t APP_RECORDING_VERSION = 1;
// The most of a recording that is read: hours of play.
constexpr int64_t APP_RECORDING_MAX = 4 * 1024 * 1024;

struct AppRecordingHeader {
    int32_t version;
    std::string program; // the program's version that made it
    std::string peer;    // the platform peer it was played on
    std::string date;    // when the game ended, UTC, 2027-01-03T21:45:12Z
    int32_t frames;
    int32_t score;
    int32_t level;
    uint64_t state;
};

// What a text is to app_parse_recording.
enum AppRecordingResult : int32_t {
    APP_RECORDING_OK = 0,
    APP_RECORDING_NOT = 1,     // not a recording at all (no format line)
    APP_RECORDING_LATER = 2,   // a recording of a format version this program does not know
    APP_RECORDING_DAMAGED = 3, // a recording whose header or script cannot be read
};

// The header's comment lines, each ending in a newline.
std::string app_format_recording_header(const AppRecordingHeader& header);

// Reads a recording: its header and its script. On anything but APP_RECORDING_OK, `error`
// says in one line what is wrong.
int32_t app_parse_recording(const char* text, size_t length, AppRecordingHeader* header,
                            HeadlessScript* script, std::string* error);

// The bytes of the recording file at `path` (at most APP_RECORDING_MAX, a regular file only),
// or of the recording a share link carries when `path` is one (app/recording_link.h):
// APP_RECORDING_OK, or APP_RECORDING_NOT with the reason when they cannot be read.
int32_t app_read_recording_text(const std::string& path, std::string* text, std::string* error);

// Reads the recording at `path` (a file or a link, as app_read_recording_text) and parses it.
int32_t app_read_recording(const std::string& path, AppRecordingHeader* header,
                           HeadlessScript* script, std::string* error);

// The state hash as 16 hex digits, and back (false for anything else).
std::string app_state_text(uint64_t state);
bool app_state_of_text(const std::string& text, uint64_t* state);
