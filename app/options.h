// The player's command line: parsed once by the start-up into the settings it sets for this run.
//
// The game never sees it: the options only choose how the host shows the picture and plays the
// sound. Without any option every setting keeps the value of the settings file (or its default).
#pragma once

#include "platform/platform.h"

#include <cstdint>

// The settings a command line can set, each with its bit in AppOptions::given.
enum AppOptionGiven : uint32_t {
    APP_GIVEN_START_MODE = 1u << 0,
    APP_GIVEN_SCALE = 1u << 1,
    APP_GIVEN_INTEGER = 1u << 2,
    APP_GIVEN_NO_SOUND = 1u << 3,
};

struct AppOptions {
    int32_t start_mode;   // a PlatformStartMode; --scale alone implies a window
    int32_t window_scale; // 1..PLATFORM_SCALE_MAX when given
    bool integer_scale;   // --integer
    bool no_sound;        // --nosound
    uint32_t given;       // AppOptionGiven bits: which of the above the command line set
    // What the run does with recordings and the table (not settings of the host).
    const char* record_path = nullptr; // --record FILE: the next game's recording there too
    const char* play_path = nullptr;   // --play FILE: play the recording (a file or a link)
    bool no_record = false;            // --no-record: no game is kept in the replays folder
    bool scores = false;               // --scores: print the best-scores table and exit
    bool verify = false;               // with --scores: verify each game's recording too
    const char* verify_path = nullptr; // --verify-recording FILE: verify one recording, exit
    const char* link_path = nullptr;   // --link FILE [PAGE]: print the recording's link, exit
    const char* link_page = nullptr;   // the PAGE of --link; null: APP_LINK_DEFAULT_PAGE
};

// What app_parse_options found on the command line.
enum AppParseResult : int32_t {
    APP_PARSE_RUN = 0,     // start the game with the options
    APP_PARSE_HELP = 1,    // --help: print the usage on stdout, exit 0
    APP_PARSE_VERSION = 2, // --version: print the version on stdout, exit 0
    APP_PARSE_ERROR = 3,   // a bad option: `error` says which; usage on stderr, exit 2
};

// Parses argv[1 .. argc-1] into `options` (which starts with nothing given). Help and version win
// over everything else on the line. On APP_PARSE_ERROR a one-line reason is written into `error`
// (at most `error_size` bytes, always terminated); `error` may be null.
int32_t app_parse_options(int argc, const char* const* argv, AppOptions* options, char* error,
                          int32_t error_size);

// The settings with the options given on the command line put over them.
void app_apply_options(const AppOptions& options, PlatformSettings* settings);
