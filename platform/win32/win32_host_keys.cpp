// The host's own keys on Windows: M mutes, - and = set the volume, P or Pause holds the game in
// the pump until pressed again, F12 saves the presented picture in the Pictures folder. Seen on
// the keyboard device's key events at each present, and at each of the pause's frames so that
// it can end. The overlay shows the pause and the sound's changes over the picture presented.
#include "platform/host_keys.h"
#include "platform/host_overlay.h"
#include "platform/utf8_path.h"
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_display_parts.h"

#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

struct HostKeys {
    bool paused;
    HostOverlay overlay;
};

HostKeys host{};

void tick() {
    host_overlay_tick(&host.overlay, host_overlay_ms(win32_counter(), win32_frequency()));
}

// The Pictures folder in UTF-8, read by its wide name whatever the code page.
std::string pictures_folder() {
    wchar_t path[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         path) != S_OK) {
        return "";
    }
    return utf8_string(std::filesystem::path(path));
}

// Called on the screenshot's own thread once its file is written or could not be.
void report_screenshot(const std::string& path, const std::string& problem) {
    if (path.empty()) {
        std::fprintf(stderr, "vellanor: the screenshot could not be saved: %s\n", problem.c_str());
    } else {
        std::fprintf(stderr, "vellanor: screenshot saved as %s\n", path.c_str());
    }
}

// F12's picture: its pixels copied now, the file written on a thread of its own.
void save_screenshot(const PlatformImage* back, const PlatformGamma* gamma) {
    if (!back) return; // a frame of the pause: nothing new is shown to save
    const std::string folder = pictures_folder();
    if (folder.empty()) return report_screenshot("", "no Pictures folder");
    host_screenshot_start(*back, gamma, folder, report_screenshot);
}

// The pump holds the game while paused (win32_next_event); the game sees no focus change.
void set_paused(bool paused) {
    host.paused = paused;
    host_overlay_set_paused(&host.overlay, paused);
}

void act(HostKeyAction action, const PlatformImage* back, const PlatformGamma* gamma) {
    Win32Display& d = win32_display();
    switch (action) {
    case HOST_KEY_MUTE:
    case HOST_KEY_VOLUME_DOWN:
    case HOST_KEY_VOLUME_UP: {
        const PlatformSettings before = d.settings;
        if (!host_key_apply_sound(&d.settings, action)) return;
        tick();
        host_overlay_sound_notice(&host.overlay, before, d.settings);
        win32_host_sound_settings();
        win32_settings_changed();
        return;
    }
    case HOST_KEY_PAUSE:
        set_paused(!host.paused);
        return;
    case HOST_KEY_SCREENSHOT:
        save_screenshot(back, gamma);
        return;
    case HOST_KEY_NONE:
        return;
    }
}

} // namespace

void win32_host_keys_check(const PlatformImage* back, const PlatformGamma* gamma) {
    uint8_t presses[PLATFORM_KEY_COUNT];
    win32_input_take_presses(presses);
    const PlatformSettings& settings = win32_display().settings;
    for (int32_t k = 1; k < PLATFORM_KEY_COUNT; ++k) {
        if (presses[k]) act(host_key_action(settings, k), back, gamma);
    }
}

PlatformImage win32_host_overlay(const PlatformImage& picture) {
    tick();
    return host_overlay_apply(&host.overlay, picture);
}

PlatformImage win32_host_overlay_last() {
    tick();
    return host_overlay_apply_last(&host.overlay);
}

bool win32_host_paused() {
    return host.paused;
}

void win32_host_sound_settings() {
    win32_audio_set_gain(host_volume_gain(win32_display().settings));
}
