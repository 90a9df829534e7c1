// Keys, focus and visibility of the browser host: the page keeps them, the host reads them.
#include "platform/key_codes.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

namespace {

// The page's event kinds, as page.js numbers them.
constexpr int32_t PAGE_EVENT_FOCUS_GAINED = 1;
constexpr int32_t PAGE_EVENT_FOCUS_LOST = 2;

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

} // namespace

// Hands the page the browser code of every key position the table knows; others are ignored.
void web_input_init() {
    for (int32_t i = 0; i < key_code_count(); ++i) {
        const KeyCode& key = key_codes()[i];
        if (key.browser_code) page_add_key(key.browser_code, key.dik);
    }
}

int32_t web_next_event() {
    switch (page_next_event()) {
    case PAGE_EVENT_FOCUS_GAINED:
        return PLATFORM_EVENT_FOCUS_GAINED;
    case PAGE_EVENT_FOCUS_LOST:
        return PLATFORM_EVENT_FOCUS_LOST;
    default:
        return PLATFORM_EVENT_NONE;
    }
}

bool web_has_focus() {
    return page_has_focus() != 0;
}

uint32_t web_focus_losses() {
    return page_focus_losses();
}

void web_key_state(uint8_t state[PLATFORM_KEY_COUNT]) {
    page_key_state(state);
}
