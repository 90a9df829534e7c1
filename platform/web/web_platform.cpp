// The browser host's entry table, and its process services: start, message boxes, clock, exit.
#include "platform/host_folders.h"
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

namespace {

constexpr unsigned PARKED_SLEEP_MS = 3600000;
// The page mounts the browser's storage here before the game starts (page_replays.js).
constexpr const char* PLAYER_ROOT = "/player/";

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

EM_JS(void, page_configure, (int32_t whole_pixels, int32_t silent), {
    VellanorPage.configure(whole_pixels !== 0, silent !== 0);
});
// clang-format on

// The player's settings the page can honour: whole multiples only (unless the page's own stored
// setting says otherwise), no sound, and the host's keys, mute, volume and steering keys (the
// page's stored choices over them). The player's changes stay in the page's local storage: the
// settings file of the player's folder is read, never written from the page, so that clearing
// the page's storage starts afresh as before.
void web_configure(const PlatformSettings* settings, PlatformSettingsChanged) {
    web_host_configure(settings);
    page_configure(settings && settings->integer_scale ? 1 : 0,
                   settings && settings->no_sound ? 1 : 0);
}

bool web_init() {
    if (!page_ready()) return false;
    web_input_init();
    return true;
}

int32_t web_message_box(const char* caption, int32_t, const char* text) {
    page_message_box(caption ? caption : "", text ? text : "");
    return PLATFORM_IDOK;
}

// The player's files (settings, best scores, recorded games): one folder of the page's file
// system that the page keeps in the browser's storage, loaded before the game starts and stored
// again after each file the program writes.
int32_t web_player_folder(const char* program, char* folder, int32_t size) {
    if (!program || !*program) return host_folder_answer("", folder, size);
    return host_folder_answer(std::string(PLAYER_ROOT) + program, folder, size);
}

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

// Windows of a caller's are left to the contract's defaults: a page has none.
extern const Platform web_platform = {
    .name = "web",
    .description = "the browser: a canvas in the page, Web Audio and the page's keys",
    .init = web_init,
    .configure = web_configure,
    .settings_folder = web_player_folder,
    .player_folder = web_player_folder,
    .display_open = web_display_open,
    .display_title = web_display_title,
    .display_close = web_display_close,
    .display_window = web_display_window,
    .present = web_present,
    .frame_skipped = web_frame_skipped,
    .display_restore = web_display_restore,
    .next_event = web_next_event,
    .has_focus = web_has_focus,
    .focus_losses = web_focus_losses,
    .key_state = web_key_state,
    .audio_open = web_audio_open,
    .message_box = web_message_box,
    .counter = web_counter,
    .frequency = web_frequency,
    .sleep_ms = web_sleep_ms,
    .exit = web_exit,
    .dialog = web_dialog,
    // Files: the data folder's from the bytes the page fetched before the game started (also
    // written into the page's file system), any other through that file system.
    .file_open = web_file_open,
    .file_size = web_file_size,
    .file_read = web_file_read,
    .file_close = web_file_close,
};
