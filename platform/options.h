// The options in force as the SDL peer still reads them: a copy of the start-up's settings kept
// until every peer takes them through the contract's configure entry.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct PlatformOptions {
    int32_t start_mode;   // a PlatformStartMode
    int32_t window_scale; // the window's whole multiple of 640 x 480; 0: the largest that fits
    bool no_sound;        // --nosound: audio_open runs a silent device instead of failing
};

// The options in force: all defaults until platform_set_options is called. Read by the peers at
// any time after main has started.
const PlatformOptions& platform_options();
// Replaces the options in force; called by the executable's start-up before process_entry.
void platform_set_options(const PlatformOptions& options);
// The defaults: start mode DEFAULT, scale 0, sound on.
PlatformOptions platform_default_options();
