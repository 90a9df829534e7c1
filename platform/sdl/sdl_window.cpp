// Windows owned by a caller on the SDL host, and the presents of a windowed display into them.
#include "platform/sdl/sdl_internal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The window's client area in screen coordinates.
PlatformRect client_rect(SDL_Window* window) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    return {x, y, x + w, y + h};
}

} // namespace

PlatformWindow* sdl_window_create(const char* title, int32_t width, int32_t height) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    SDL_Window* window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    return window ? sdl_platform_window(window) : nullptr;
}

void sdl_window_destroy(PlatformWindow* window) {
    if (window) SDL_DestroyWindow(sdl_window_of(window));
}

bool sdl_window_rect(PlatformWindow* window, PlatformRect* rect) {
    if (!window || !rect) return false;
    SDL_Window* w = sdl_window_of(window);
    PlatformRect r = client_rect(w);
    int top = 0, left = 0, bottom = 0, right = 0;
    // Without a window manager there is no frame: the outer rectangle is the client area.
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    *rect = {r.left - left, r.top - top, r.right + right, r.bottom + bottom};
    return true;
}

int32_t sdl_window_depth(PlatformWindow* window) {
    if (!window) return 0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(sdl_window_of(window));
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 32;
    // Bits a pixel takes in memory: a desktop of 8-bit channels in 4 bytes is a 32-bit desktop.
    const int32_t bytes = SDL_BYTESPERPIXEL(mode.format);
    return bytes > 0 ? bytes * 8 : 32;
}

void sdl_present_windowed(PlatformWindow* window, const PlatformImage* back,
                          const PlatformRect* destination, const PlatformGamma* gamma) {
    if (!window || !back || !back->pixels || !destination) return;
    SDL_Window* w = sdl_window_of(window);
    SDL_Surface* target = SDL_GetWindowSurface(w);
    if (!target) return;

    // The destination in the window's client coordinates.
    const PlatformRect client = client_rect(w);
    const int32_t left = destination->left - client.left;
    const int32_t top = destination->top - client.top;
    const int32_t width = destination->right - destination->left;
    const int32_t height = destination->bottom - destination->top;
    if (width <= 0 || height <= 0) return;

    static SdlPresenter presenter{};
    const SDL_Rect box{left, top, width, height};
    if (sdl_convert_into(presenter, target, *back, gamma, box, 0, height))
        SDL_UpdateWindowSurface(w);
}
