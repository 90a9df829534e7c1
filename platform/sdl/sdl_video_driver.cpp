// The SDL host's choice of video driver: only drivers that show a screen, unless SDL_VIDEODRIVER
// names one.
#include "platform/sdl/sdl_internal.h"

#include <cstring>
#include <string>

namespace {

// SDL falls back to a driver without a screen (offscreen, dummy) when there is no display;
// such a driver counts only when SDL_VIDEODRIVER names it, as the tests do.
bool video_driver_shows_anything() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && std::strstr(asked, driver) != nullptr;
}

// Unless SDL_VIDEODRIVER names a driver, SDL is offered only the drivers that show a screen,
// so that without a display it fails at once instead of starting its offscreen driver (which
// brings up a software GL stack only to be refused).
void offer_screen_drivers_only() {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || !std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy")) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

} // namespace

bool sdl_video_driver_start() {
    offer_screen_drivers_only();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (!video_driver_shows_anything()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}
