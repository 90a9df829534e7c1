// The SDL host's copy of the player's settings, and the report of the changes made in the game.
#include "platform/sdl/sdl_internal.h"

#include <cstring>

namespace {

struct SettingsState {
    bool configured;
    PlatformSettings settings;
    PlatformSettingsChanged changed;
};

SettingsState& state() {
    static SettingsState s{};
    return s;
}

bool same_settings(const PlatformSettings& a, const PlatformSettings& b) {
    return a.start_mode == b.start_mode && a.window_scale == b.window_scale &&
           a.window_x == b.window_x && a.window_y == b.window_y &&
           a.window_width == b.window_width && a.window_height == b.window_height &&
           a.window_display == b.window_display && a.integer_scale == b.integer_scale &&
           a.no_sound == b.no_sound && a.muted == b.muted && a.volume == b.volume &&
           a.extra_keys == b.extra_keys &&
           std::memcmp(a.arrow_keys, b.arrow_keys, sizeof a.arrow_keys) == 0;
}

} // namespace

void sdl_configure(const PlatformSettings* settings, PlatformSettingsChanged changed) {
    SettingsState& s = state();
    s.settings = settings ? *settings : platform_default_settings();
    s.changed = changed;
    s.configured = true;
}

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
    if (same_settings(now, sdl_settings())) return;
    s.settings = now;
    if (s.changed) s.changed(&s.settings);
}
