// The SDL host's choice of video driver: the X display that DISPLAY names when it is set, else
// only drivers that show a screen, unless SDL_VIDEODRIVER names one.
#include "platform/sdl/sdl_internal.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// An X server with no other client resets itself when its last client leaves, and refuses
// connections while it resets (Xvfb does by default; SDL's own probe of the display can be
// that last client). Such a refusal is a race outside the program, so the X display is tried
// this many times, this long apart, before it counts as unusable.
constexpr int32_t X11_ATTEMPTS = 5;
constexpr uint32_t X11_RETRY_MS = 200;

bool driver_compiled_in(const char* name) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (driver && !std::strcmp(driver, name)) return true;
    }
    return false;
}

// Starts SDL's X11 driver on the display DISPLAY names; says in one line why when it cannot.
bool start_x11(const char* display) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    for (int32_t attempt = 1; attempt <= X11_ATTEMPTS; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (attempt < X11_ATTEMPTS) SDL_Delay(X11_RETRY_MS);
    }
    std::fprintf(stderr, "vellanor: the X display %s does not open (%s)\n", display,
                 SDL_GetError());
    return false;
}

// SDL falls back to a driver without a screen (offscreen, dummy) when there is no display;
// such a driver counts only when SDL_VIDEODRIVER names it, as the tests do.
bool video_driver_shows_anything() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && std::strstr(asked, driver) != nullptr;
}

// The driver hints override an empty SDL_VIDEODRIVER, which SDL would take as "any driver".
// SDL is offered only the drivers that show a screen (but `skipped`), so that without a display
// it fails at once instead of starting its offscreen driver (which brings up a software GL
// stack only to be refused).
void offer_screen_drivers_only(const char* skipped) {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || !std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") ||
            (skipped && !std::strcmp(name, skipped)))
            continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    if (!drivers.empty())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

// With DISPLAY set the program runs in an X session: a failing X display is said, and only a
// Wayland session (WAYLAND_DISPLAY set) is tried after it, never the console's drivers.
bool start_any_driver() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const char* display = SDL_getenv("DISPLAY");
    const bool x_session = display && *display && driver_compiled_in("x11");
    if (x_session) {
        if (start_x11(display)) return true;
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if (!wayland || !*wayland) return false;
    }
    offer_screen_drivers_only(x_session ? "x11" : nullptr);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

} // namespace

bool sdl_video_driver_start() {
    if (!start_any_driver()) return false;
    if (!video_driver_shows_anything()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}
