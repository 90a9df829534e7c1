// The browser host's entry table, and its process services: start, message boxes, clock, exit.
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstdio>

namespace {

constexpr int32_t IDOK = 1;
constexpr int32_t BROWSER_DEPTH = 32;
constexpr unsigned PARKED_SLEEP_MS = 3600000;

// clang-format off
EM_JS(int32_t, page_ready, (), {
    return typeof VellanorPage === 'object' ? 1 : 0;
});

// Shown in the page; the game waits until the player presses OK.
EM_ASYNC_JS(void, page_message_box, (const char* caption, const char* text), {
    await VellanorPage.messageBox(UTF8ToString(caption), UTF8ToString(text));
});

EM_JS(void, page_exit, (int32_t code), {
    VellanorPage.exit(code);
});
// clang-format on

bool web_init() {
    if (!page_ready()) return false;
    web_input_init();
    return true;
}

int32_t web_message_box(const char* caption, int32_t, const char* text) {
    page_message_box(caption ? caption : "", text ? text : "");
    return IDOK;
}

// A page has no windows of a caller's: the windowed display cannot open here.
PlatformWindow* web_window_create(const char*, int32_t, int32_t) {
    return nullptr;
}

void web_window_destroy(PlatformWindow*) {}

bool web_window_rect(PlatformWindow*, PlatformRect*) {
    return false;
}

int32_t web_window_depth(PlatformWindow*) {
    return BROWSER_DEPTH;
}

void web_present_windowed(PlatformWindow*, const PlatformImage*, const PlatformRect*,
                          const PlatformGamma*) {}

void web_audio_started(int32_t) {}

// Microseconds of the page's monotonic clock.
int64_t web_counter() {
    return static_cast<int64_t>(emscripten_get_now() * 1000.0);
}

int64_t web_frequency() {
    return 1000000;
}

// Yields to the page for that long: it keeps drawing, handling keys and playing sound.
void web_sleep_ms(int32_t milliseconds) {
    emscripten_sleep(milliseconds > 0 ? static_cast<unsigned>(milliseconds) : 0);
}

// Stops the game: the page shows its end card and keeps the code for whoever asks. The game's
// stack then stays parked here; leaving through exit() would throw into the page's event loop.
[[noreturn]] void web_exit(int32_t code) {
    web_display_close();
    std::fflush(stdout);
    std::fflush(stderr);
    page_exit(code);
    for (;;) emscripten_sleep(PARKED_SLEEP_MS);
}

} // namespace

extern const Platform web_platform = {
    "web",
    "the browser: a canvas in the page, Web Audio and the page's keys",
    web_init,
    web_display_open,
    web_display_close,
    web_display_window,
    web_present,
    web_frame_skipped,
    web_display_restore,
    web_window_create,
    web_window_destroy,
    web_window_rect,
    web_window_depth,
    web_present_windowed,
    web_next_event,
    web_has_focus,
    web_focus_losses,
    web_key_state,
    web_audio_open,
    web_audio_lock,
    web_audio_unlock,
    web_audio_started,
    web_message_box,
    web_counter,
    web_frequency,
    web_sleep_ms,
    web_exit,
};
