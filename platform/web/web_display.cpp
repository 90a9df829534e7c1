// The display of the browser host: the page's canvas, fed one picture per animation frame.
#include "platform/web/web_internal.h"

#include <emscripten.h>

#include <cstdlib>
#include <vector>

namespace {

// The display window: the page's canvas, known to the runtime only by its address.
struct WebWindow {
    int32_t width, height;
};

constexpr unsigned BACKGROUND_FRAME_MS = 16;

struct WebDisplay {
    bool open;
    WebWindow window;
    std::vector<uint8_t> rgba;
};

WebDisplay display{false, {0, 0}, {}};

// clang-format off
EM_JS(void, page_display_open, (int32_t width, int32_t height, const char* title), {
    VellanorPage.displayOpen(width, height, UTF8ToString(title));
});

EM_JS(void, page_display_title, (const char* title), {
    VellanorPage.displayTitle(UTF8ToString(title));
});

EM_JS(void, page_display_close, (), {
    VellanorPage.displayClose();
});

EM_JS(void, page_show, (const uint8_t* rgba, int32_t width, int32_t height), {
    VellanorPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});

EM_JS(void, page_frame_skipped, (), {
    VellanorPage.frameSkipped();
});

// Resolves at the animation frame that is the next 60 Hz slot (a 120 Hz display skips one).
EM_ASYNC_JS(void, page_wait_frame, (), {
    await VellanorPage.waitFrame();
});
// clang-format on

} // namespace

bool web_display_open(int32_t width, int32_t height, int32_t, const char* title, int32_t) {
    if (width <= 0 || height <= 0) return false;
    display.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    display.window = {width, height};
    display.open = true;
    page_display_open(width, height, title);
    return true;
}

void web_display_title(const char* title) {
    page_display_title(title ? title : "");
}

void web_display_close() {
    if (!display.open) return;
    display.open = false;
    page_display_close();
}

PlatformWindow* web_display_window() {
    return display.open ? reinterpret_cast<PlatformWindow*>(&display.window) : nullptr;
}

// Shows the picture, then yields to the page until the frame's slot: the game's loop stays a
// loop while the browser draws, handles keys and plays sound.
int32_t web_present(const PlatformImage* back, const PlatformGamma* gamma) {
    if (!display.open || back->width != display.window.width ||
        back->height != display.window.height) {
        return PLATFORM_PRESENT_FAILED;
    }
    web_convert_image(back, gamma, display.rgba.data());
    page_show(display.rgba.data(), back->width, back->height);
    web_host_keys_presented();
    page_wait_frame();
    return PLATFORM_PRESENT_OK;
}

// In the background the page gets no animation frames: wait a frame's time on a timer instead.
void web_frame_skipped() {
    page_frame_skipped();
    emscripten_sleep(BACKGROUND_FRAME_MS);
}

// A frame of the host's pause: no picture and no frame of the game's, only the wait, on the
// page's animation frames while it is in front and on a timer behind.
void web_display_hold_frame(bool in_front) {
    if (in_front) {
        page_wait_frame();
    } else {
        emscripten_sleep(BACKGROUND_FRAME_MS);
    }
}

bool web_display_restore() {
    return display.open;
}
