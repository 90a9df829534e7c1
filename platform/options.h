// The player's command-line options: parsed once in the executable's main, read by the peers.
//
// The game never sees them: they only choose how the host shows the picture and plays the sound.
// Without any option every field keeps its default and the host behaves as it always has.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct PlatformOptions {
    int32_t start_mode;   // a PlatformStartMode
    int32_t window_scale; // the window's whole multiple of 640 x 480; 0: the largest that fits
    bool no_sound;        // --nosound: audio_open runs a silent device instead of failing
};

// What platform_parse_options found on the command line.
enum PlatformParseResult : int32_t {
    PLATFORM_PARSE_RUN = 0,     // start the game with the options
    PLATFORM_PARSE_HELP = 1,    // --help: print the usage on stdout, exit 0
    PLATFORM_PARSE_VERSION = 2, // --version: print the version on stdout, exit 0
    PLATFORM_PARSE_ERROR = 3,   // a bad option: `error` says which; usage on stderr, exit 2
};

// The options in force: all defaults until platform_set_options is called. Read by the peers at
// any time after main has started.
const PlatformOptions& platform_options();
// Replaces the options in force; called by the executable's start-up before process_entry.
void platform_set_options(const PlatformOptions& options);
// The defaults: start mode DEFAULT, scale 0, sound on.
PlatformOptions platform_default_options();

// Parses argv[1 .. argc-1] into `options` (which starts from the defaults). Help and version win
// over everything else on the line. On PLATFORM_PARSE_ERROR a one-line reason is written into
// `error` (at most `error_size` bytes, always terminated); `error` may be null.
int32_t platform_parse_options(int argc, const char* const* argv, PlatformOptions* options,
                               char* error, int32_t error_size);
