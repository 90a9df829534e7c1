// Keys, focus and visibility of the browser host: the page keeps them, the host reads them.
#include "platform/host_keys.h"
#include "platform/key_codes.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

namespace {

// The page's event kinds, as page.js numbers them: a key going down (not a repeat, without
// Ctrl, Alt or Meta) is PAGE_EVENT_KEY_DOWN plus its scan code.
constexpr int32_t PAGE_EVENT_FOCUS_GAINED = 1;
constexpr int32_t PAGE_EVENT_FOCUS_LOST = 2;
constexpr int32_t PAGE_EVENT_SETTINGS_STORED = 3;
constexpr int32_t PAGE_EVENT_KEY_DOWN = 0x100;

struct WebInput {
    bool active; // as last reported: the page focused
};

WebInput input{true};

// clang-format off
EM_JS(void, page_add_key, (const char* code, int32_t dik), {
    VellanorPage.addKey(UTF8ToString(code), dik);
});

EM_JS(int32_t, page_next_event, (), {
    return VellanorPage.nextEvent();
});

EM_JS(int32_t, page_has_focus, (), {
    return VellanorPage.hasFocus() ? 1 : 0;
});

EM_JS(uint32_t, page_focus_losses, (), {
    return VellanorPage.focusLosses();
});

EM_JS(void, page_key_state, (uint8_t* state), {
    VellanorPage.readKeys(HEAPU8.subarray(state, state + 256));
});
// clang-format on

// The event the game sees when the page's focus changed. The host's pause is not one: it holds
// the game in the pump instead (web_next_event).
int32_t focus_event() {
    const bool now = page_has_focus() != 0;
    if (now == input.active) return PLATFORM_EVENT_NONE;
    input.active = now;
    return now ? PLATFORM_EVENT_FOCUS_GAINED : PLATFORM_EVENT_FOCUS_LOST;
}

int32_t translate(int32_t event) {
    switch (event) {
    case PAGE_EVENT_FOCUS_GAINED:
    case PAGE_EVENT_FOCUS_LOST:
        return focus_event();
    case PAGE_EVENT_SETTINGS_STORED:
        web_host_settings_stored();
        return PLATFORM_EVENT_NONE;
    default:
        if (event >= PAGE_EVENT_KEY_DOWN && event < PAGE_EVENT_KEY_DOWN + PLATFORM_KEY_COUNT) {
            web_host_key_down(event - PAGE_EVENT_KEY_DOWN);
        }
        return PLATFORM_EVENT_NONE;
    }
}

} // namespace

// Hands the page the browser code of every key position the table knows; others are ignored.
void web_input_init() {
    for (int32_t i = 0; i < key_code_count(); ++i) {
        const KeyCode& key = key_codes()[i];
        if (key.browser_code) page_add_key(key.browser_code, key.dik);
    }
    input.active = page_has_focus() != 0;
}

// While the host's pause holds, the pump does not answer NONE: the game stays inside
// screen_flip, its frame neither shown nor counted, and yields to the page a frame at a time
// (the banner is the page's own) until P or Pause comes. A focus change is still answered at
// once; the game's next call comes back here while the pause lasts.
int32_t web_next_event() {
    for (;;) {
        for (int32_t event = page_next_event(); event != 0; event = page_next_event()) {
            const int32_t kind = translate(event);
            if (kind != PLATFORM_EVENT_NONE) return kind;
        }
        if (!web_host_paused() || !web_display_window()) return PLATFORM_EVENT_NONE;
        web_display_hold_frame(input.active);
    }
}

bool web_has_focus() {
    return input.active;
}

uint32_t web_focus_losses() {
    return page_focus_losses();
}

// The page's keys, touches and pads together; the settings' remapped keys read as the arrows too.
void web_key_state(uint8_t state[PLATFORM_KEY_COUNT]) {
    page_key_state(state);
    host_keys_remap_arrows(web_host_settings(), state);
}
