// The SDL host's own keys at work: pause, mute and volume on the output, screenshots into the
// player's pictures folder (written on a thread of their own), and the overlay that shows the
// pause and the sound's changes.
#include "platform/host_keys.h"
#include "platform/host_overlay.h"
#include "platform/sdl/sdl_internal.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

struct HostKeysState {
    bool paused;
    bool screenshot_wanted; // F12 seen: the next present's picture is saved
    HostOverlay overlay;
};

HostKeysState& host() {
    static HostKeysState h{};
    return h;
}

// $XDG_PICTURES_DIR, else ~/Pictures (made when missing); "" without either.
std::string pictures_folder() {
    const char* xdg = std::getenv("XDG_PICTURES_DIR");
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    const std::string folder = std::string(home) + "/Pictures";
    mkdir(folder.c_str(), 0755); // an existing folder stays as it is
    return folder;
}

// Called on the screenshot's own thread once its file is written or could not be.
void report_screenshot(const std::string& path, const std::string& problem) {
    if (path.empty()) {
        std::fprintf(stderr, "vellanor: could not save a screenshot: %s\n", problem.c_str());
    } else {
        std::fprintf(stderr, "vellanor: screenshot saved to %s\n", path.c_str());
    }
}

} // namespace

bool sdl_host_key_down(int32_t dik) {
    PlatformSettings settings = sdl_settings();
    const HostKeyAction action = host_key_action(settings, dik);
    switch (action) {
    case HOST_KEY_PAUSE:
        host().paused = !host().paused;
        host_overlay_set_paused(&host().overlay, host().paused);
        return true;
    case HOST_KEY_SCREENSHOT:
        host().screenshot_wanted = true;
        return false;
    case HOST_KEY_MUTE:
    case HOST_KEY_VOLUME_DOWN:
    case HOST_KEY_VOLUME_UP:
        if (host_key_apply_sound(&settings, action)) {
            host_overlay_tick(&host().overlay, sdl_host_clock_ms());
            host_overlay_sound_notice(&host().overlay, sdl_settings(), settings);
            sdl_settings_change(settings);
            sdl_audio_set_gain(host_volume_gain(settings));
        }
        return false;
    default:
        return false;
    }
}

bool sdl_host_paused() {
    return host().paused;
}

int64_t sdl_host_clock_ms() {
    return host_overlay_ms(static_cast<int64_t>(SDL_GetPerformanceCounter()),
                           static_cast<int64_t>(SDL_GetPerformanceFrequency()));
}

PlatformImage sdl_host_overlay(const PlatformImage& picture) {
    host_overlay_tick(&host().overlay, sdl_host_clock_ms());
    return host_overlay_apply(&host().overlay, picture);
}

PlatformImage sdl_host_overlay_last() {
    host_overlay_tick(&host().overlay, sdl_host_clock_ms());
    return host_overlay_apply_last(&host().overlay);
}

// F12's picture: its pixels copied now, the file written on a thread of its own.
void sdl_host_keys_picture(const PlatformImage& picture, const PlatformGamma* gamma) {
    if (!host().screenshot_wanted) return;
    host().screenshot_wanted = false;
    const std::string folder = pictures_folder();
    if (folder.empty()) return report_screenshot("", "no pictures folder (no HOME)");
    host_screenshot_start(picture, gamma, folder, report_screenshot);
}
