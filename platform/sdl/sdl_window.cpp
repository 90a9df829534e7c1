// Windows owned by a caller on the SDL host, and the presents of a windowed display into them.
#include "platform/sdl/sdl_internal.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A destination larger than this (a stretch into absurd margins) is not drawn.
constexpr int64_t MAX_PICTURE_PIXELS = int64_t{1} << 26;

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

    const bool inside =
        left >= 0 && top >= 0 && left + width <= target->w && top + height <= target->h;
    if (inside && target->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(target)) {
        // The common case: straight into the window's pixels.
        auto* pixels = static_cast<uint8_t*>(target->pixels) + top * target->pitch + left * 4;
        sdl_convert_image(back, gamma, reinterpret_cast<uint32_t*>(pixels), target->pitch, width,
                          height);
    } else {
        // Otherwise through a picture of the destination's size, which SDL clips and converts.
        if (int64_t{width} * height > MAX_PICTURE_PIXELS) return;
        std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
        sdl_convert_image(back, gamma, picture.data(), width * 4, width, height);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), width, height, 32,
                                                                 width * 4, SDL_PIXELFORMAT_RGB888);
        if (!source) return;
        SDL_Rect at{left, top, width, height};
        SDL_BlitSurface(source, nullptr, target, &at);
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurface(w);
}
