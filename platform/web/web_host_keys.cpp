// The browser host's own keys: pause, mute and volume on the output, screenshots offered as
// downloads, and the player's settings with the page's stored choices over them.
#include "platform/host_keys.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

namespace {

// The page's stored choices, as page.js hands them over: -1 where it stores none.
enum StoredSetting : int32_t {
    STORED_HOST_KEYS,
    STORED_ARROW_FIRST, // then one a direction, up, left, right, down
    STORED_MUTED = STORED_ARROW_FIRST + PLATFORM_ARROW_COUNT,
    STORED_VOLUME,
    STORED_COUNT,
};

struct WebHostKeys {
    PlatformSettings settings;
    bool paused;
    bool screenshot_wanted; // F12 seen: the next presented picture is saved
};

WebHostKeys& host() {
    static WebHostKeys h{platform_default_settings(), false, false};
    return h;
}

// clang-format off
EM_JS(void, page_stored_settings, (int32_t* out, int32_t count), {
    VellanorPage.storedSettings(HEAP32.subarray(out >> 2, (out >> 2) + count));
});

EM_JS(void, page_host_state, (int32_t muted, int32_t volume, int32_t paused, int32_t keep), {
    VellanorPage.hostState(muted !== 0, volume, paused !== 0, keep !== 0);
});

EM_JS(void, page_save_screenshot, (), {
    VellanorPage.saveScreenshot();
});
// clang-format on

void apply_stored(PlatformSettings* settings) {
    int32_t stored[STORED_COUNT];
    page_stored_settings(stored, STORED_COUNT);
    if (stored[STORED_HOST_KEYS] >= 0) settings->extra_keys = stored[STORED_HOST_KEYS] != 0;
    if (stored[STORED_ARROW_FIRST] >= 0) {
        for (int32_t i = 0; i < PLATFORM_ARROW_COUNT; ++i) {
            const int32_t key = stored[STORED_ARROW_FIRST + i];
            settings->arrow_keys[i] = key > 0 && key < PLATFORM_KEY_COUNT ? uint8_t(key) : 0;
        }
    }
    if (stored[STORED_MUTED] >= 0) settings->muted = stored[STORED_MUTED] != 0;
    if (stored[STORED_VOLUME] >= 0 && stored[STORED_VOLUME] <= PLATFORM_VOLUME_MAX) {
        settings->volume = stored[STORED_VOLUME];
    }
}

// Tells the page what to show (and, with `keep`, to store the sound's settings for the next
// visit), and the output its gain.
void publish(bool keep) {
    const WebHostKeys& h = host();
    web_audio_set_gain(host_volume_gain(h.settings));
    page_host_state(h.settings.muted ? 1 : 0, h.settings.volume, h.paused ? 1 : 0, keep ? 1 : 0);
}

} // namespace

void web_host_configure(const PlatformSettings* settings) {
    WebHostKeys& h = host();
    h.settings = settings ? *settings : platform_default_settings();
    apply_stored(&h.settings);
    publish(false);
}

void web_host_settings_stored() {
    apply_stored(&host().settings);
    publish(false);
}

const PlatformSettings& web_host_settings() {
    return host().settings;
}

bool web_host_key_down(int32_t dik) {
    WebHostKeys& h = host();
    const HostKeyAction action = host_key_action(h.settings, dik);
    switch (action) {
    case HOST_KEY_PAUSE:
        h.paused = !h.paused;
        publish(false);
        return true;
    case HOST_KEY_SCREENSHOT:
        h.screenshot_wanted = true;
        return false;
    case HOST_KEY_MUTE:
    case HOST_KEY_VOLUME_DOWN:
    case HOST_KEY_VOLUME_UP:
        if (host_key_apply_sound(&h.settings, action)) publish(true);
        return false;
    default:
        return false;
    }
}

bool web_host_paused() {
    return host().paused;
}

// When F12 asked for it, the page saves the picture just presented: it writes the PNG
// straight into a download, so that no copy stays in the file system.
void web_host_keys_presented() {
    WebHostKeys& h = host();
    if (!h.screenshot_wanted) return;
    h.screenshot_wanted = false;
    page_save_screenshot();
}
