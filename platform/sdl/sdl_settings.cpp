// The SDL host's copy of the player's settings, and the report of the changes made in the game.
#include "platform/sdl/sdl_internal.h"

namespace {

// Holds one process-wide copy of the settings and the callback told of changes. Configuring fills
// it, a first read without that falls back to the defaults, and a change is stored and reported
// only when some compared field differs.
struct SettingsState {
    bool configured;
    PlatformSettings settings;
    PlatformSettingsChanged changed;
};

SettingsState& state() {
    static SettingsState s{};
    return s;
}

} // namespace

void sdl_configure(const PlatformSettings* settings, PlatformSettingsChanged changed) {
    SettingsState& s = state();
    // Copied, so the caller's struct need not outlive the call.
    s.settings = settings ? *settings : platform_default_settings();
    s.changed = changed;
    s.configured = true;
}

// The reference is to the live copy: a later change shows through it.
const PlatformSettings& sdl_settings() {
    SettingsState& s = state();
    if (!s.configured) {
        s.settings = platform_default_settings();
        s.configured = true;
    }
    return s.settings;
}

void sdl_settings_change(const PlatformSettings& now) {
    SettingsState& s = state();
    if (now == sdl_settings()) return;
    s.settings = now;
    if (s.changed) s.changed(&s.settings);
}
