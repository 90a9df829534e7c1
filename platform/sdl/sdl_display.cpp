// The SDL host's full-screen display: the window, the scaled present, its pacing and stats, and
// the choice of video driver and renderer.
#include "platform/sdl/sdl_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t WINDOWED_FACTOR = 2; // Alt+Enter's window is twice the mode's size
// Sleep until this close to the frame's slot, then spin: a sleep can overrun by a few tens of
// microseconds, a spin this short costs little.
constexpr int64_t SPIN_BEFORE_DUE_US = 300;
// How often VELLANOR_STATS reports the presents.
constexpr uint64_t STATS_EVERY = 30;

struct VideoState {
    SDL_Window* window;
    SDL_Renderer* renderer; // null: the software path into the window surface
    SDL_Texture* texture;
    int32_t width, height, depth;
    bool fullscreen;
    bool lost;
    bool gl_loaded;        // our hold on the GL driver, given back at sdl_video_quit
    uint64_t frame_period; // performance-counter ticks
    uint64_t next_due;
    uint64_t presents;             // for VELLANOR_STATS
    bool report_presents;          // VELLANOR_STATS was set when the display opened
    std::vector<uint32_t> picture; // staging for a window surface of another format
};

VideoState& video() {
    static VideoState v{};
    return v;
}

// A GL renderer that runs on the processor (Mesa's llvmpipe and kin, as under Xvfb) scales
// more slowly than our own one-pass conversion into the window surface.
bool renderer_runs_on_processor(const SDL_RendererInfo& info) {
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name =
        get_string ? reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME)) : nullptr;
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (std::strstr(name, soft)) return true;
    }
    return false;
}

// An accelerated renderer with a streaming texture of the mode's size, or none (software).
// A render driver named in SDL_RENDER_DRIVER is used as it is.
void create_renderer(VideoState& v) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_ACCELERATED);
    if (v.renderer) {
        SDL_RendererInfo info;
        const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
        const bool software = SDL_GetRendererInfo(v.renderer, &info) != 0 ||
                              (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                              (!chosen && renderer_runs_on_processor(info));
        if (!software) {
            v.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, v.width, v.height);
        }
        if (software || !v.texture) {
            SDL_DestroyRenderer(v.renderer);
            v.renderer = nullptr;
        }
    }
    // The window surface straight in the system's framebuffer, not behind a GL texture.
    if (!v.renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void destroy_renderer(VideoState& v) {
    if (v.texture) SDL_DestroyTexture(v.texture);
    if (v.renderer) SDL_DestroyRenderer(v.renderer);
    v.texture = nullptr;
    v.renderer = nullptr;
}

// Where a picture of the mode's size goes in an output of `out_w` x `out_h`: the largest whole
// multiple that fits, centred; the largest size of the same shape if not even 1x fits.
SDL_Rect picture_rect(int32_t out_w, int32_t out_h, int32_t w, int32_t h) {
    const int32_t factor = std::min(out_w / w, out_h / h);
    int32_t shown_w = w * factor, shown_h = h * factor;
    if (factor < 1) {
        shown_w = out_w;
        shown_h = static_cast<int32_t>(int64_t{out_w} * h / w);
        if (shown_h > out_h) {
            shown_h = out_h;
            shown_w = static_cast<int32_t>(int64_t{out_h} * w / h);
        }
    }
    return {(out_w - shown_w) / 2, (out_h - shown_h) / 2, std::max(shown_w, 1),
            std::max(shown_h, 1)};
}

// Black where the picture is not.
void fill_borders(SDL_Surface* target, const SDL_Rect& at) {
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    const SDL_Rect borders[] = {
        {0, 0, target->w, at.y},
        {0, at.y + at.h, target->w, target->h - at.y - at.h},
        {0, at.y, at.x, at.h},
        {at.x + at.w, at.y, target->w - at.x - at.w, at.h},
    };
    for (const SDL_Rect& r : borders) {
        if (r.w > 0 && r.h > 0) SDL_FillRect(target, &r, black);
    }
}

bool present_accelerated(VideoState& v, const PlatformImage* back, const PlatformGamma* gamma) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(v.texture, nullptr, &pixels, &pitch) != 0) return false;
    sdl_convert_image(back, gamma, static_cast<uint32_t*>(pixels), pitch, v.width, v.height);
    SDL_UnlockTexture(v.texture);
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(v.renderer, &out_w, &out_h) != 0) return false;
    const SDL_Rect at = picture_rect(out_w, out_h, v.width, v.height);
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
    SDL_RenderCopy(v.renderer, v.texture, nullptr, &at);
    SDL_RenderPresent(v.renderer);
    return true;
}

// Converts and scales in one pass straight into the window's pixels.
bool present_software(VideoState& v, const PlatformImage* back, const PlatformGamma* gamma) {
    SDL_Surface* target = SDL_GetWindowSurface(v.window);
    if (!target || target->w <= 0 || target->h <= 0) return false;
    const SDL_Rect at = picture_rect(target->w, target->h, v.width, v.height);
    fill_borders(target, at);
    if (target->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(target)) {
        auto* pixels = static_cast<uint8_t*>(target->pixels) + at.y * target->pitch + at.x * 4;
        sdl_convert_image(back, gamma, reinterpret_cast<uint32_t*>(pixels), target->pitch, at.w,
                          at.h);
    } else {
        v.picture.resize(static_cast<size_t>(at.w) * at.h);
        sdl_convert_image(back, gamma, v.picture.data(), at.w * 4, at.w, at.h);
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(v.picture.data(), at.w, at.h, 32,
                                                                 at.w * 4, SDL_PIXELFORMAT_RGB888);
        if (!source) return false;
        SDL_Rect place = at;
        SDL_BlitSurface(source, nullptr, target, &place);
        SDL_FreeSurface(source);
    }
    return SDL_UpdateWindowSurface(v.window) == 0;
}

// Waits for the frame's slot: sleeps until about a millisecond before it is due, then spins.
void wait_for_frame_slot(VideoState& v) {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t spin_ticks = frequency * SPIN_BEFORE_DUE_US / 1000000;
    uint64_t now = SDL_GetPerformanceCounter();
    v.next_due += v.frame_period;
    // Far behind (a stall, a debugger): start the rhythm again from now.
    if (now > v.next_due + v.frame_period || v.next_due > now + 2 * v.frame_period) {
        v.next_due = now;
        return;
    }
    while (now + spin_ticks < v.next_due) {
        const uint64_t sleep_us = (v.next_due - now - spin_ticks) * 1000000 / frequency;
        std::this_thread::sleep_for(std::chrono::microseconds(sleep_us > 0 ? sleep_us : 1));
        now = SDL_GetPerformanceCounter();
    }
    while (now < v.next_due) now = SDL_GetPerformanceCounter();
}

// With VELLANOR_STATS set, a line on stderr every STATS_EVERY presents: how many frames were
// presented by when (seconds of the performance counter), for the pacing measurements.
void count_present(VideoState& v) {
    ++v.presents;
    if (!v.report_presents || v.presents % STATS_EVERY != 0) return;
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter()) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    std::fprintf(stderr, "vellanor: frames %llu at %.6f s\n",
                 static_cast<unsigned long long>(v.presents), seconds);
    std::fflush(stderr);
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

bool sdl_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate) {
    VideoState& v = video();
    if (v.window) sdl_display_close();
    if (width <= 0 || height <= 0) return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        offer_screen_drivers_only();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        if (!video_driver_shows_anything()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        // Loaded once for the process, so that closing a display does not unload the GL
        // driver and reload it at the next open. No GL is fine: the software path needs none.
        video().gl_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    }

    // Made at the desktop's size and place, so that the window covers the screen even where
    // no window manager carries out the full-screen request (a bare X server).
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        desktop.w = width * WINDOWED_FACTOR;
        desktop.h = height * WINDOWED_FACTOR;
    }
    v.window = SDL_CreateWindow(title ? title : "", 0, 0, desktop.w, desktop.h,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (!v.window) return false;
    SDL_ShowCursor(SDL_DISABLE);
    v.width = width;
    v.height = height;
    v.depth = depth;
    v.fullscreen = true;
    v.lost = false;
    sdl_events_display_shown();
    create_renderer(v);

    const int32_t rate = refresh_rate > 0 ? refresh_rate : PLATFORM_DEFAULT_REFRESH;
    v.frame_period = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(rate);
    v.next_due = SDL_GetPerformanceCounter();
    v.report_presents = SDL_getenv("VELLANOR_STATS") != nullptr;
    SDL_RaiseWindow(v.window);
    return true;
}

void sdl_display_close() {
    VideoState& v = video();
    destroy_renderer(v);
    if (v.window) SDL_DestroyWindow(v.window);
    v.window = nullptr;
    v.lost = false;
}

PlatformWindow* sdl_display_window() {
    return video().window ? sdl_platform_window(video().window) : nullptr;
}

int32_t sdl_present(const PlatformImage* back, const PlatformGamma* gamma) {
    VideoState& v = video();
    if (!v.window || !back || !back->pixels) return PLATFORM_PRESENT_FAILED;
    if (v.lost) return PLATFORM_PRESENT_LOST;
    const bool shown =
        v.renderer ? present_accelerated(v, back, gamma) : present_software(v, back, gamma);
    wait_for_frame_slot(v);
    count_present(v);
    return shown ? PLATFORM_PRESENT_OK : PLATFORM_PRESENT_FAILED;
}

// The window is in the background: nothing is shown, but the frame still takes its slot, so the
// game neither races ahead nor burns a core while the player is away.
void sdl_frame_skipped() {
    VideoState& v = video();
    if (v.window) wait_for_frame_slot(v);
}

bool sdl_display_restore() {
    VideoState& v = video();
    if (!v.window) return false;
    destroy_renderer(v);
    create_renderer(v);
    v.lost = false;
    return true;
}

void sdl_video_quit() {
    sdl_display_close();
    if (video().gl_loaded) SDL_GL_UnloadLibrary();
    video().gl_loaded = false;
}

SDL_Window* sdl_display_sdl_window() {
    return video().window;
}

void sdl_display_toggle_fullscreen() {
    VideoState& v = video();
    if (!v.window) return;
    if (v.fullscreen) {
        SDL_SetWindowFullscreen(v.window, 0);
        SDL_SetWindowBordered(v.window, SDL_TRUE);
        SDL_SetWindowSize(v.window, v.width * WINDOWED_FACTOR, v.height * WINDOWED_FACTOR);
        SDL_SetWindowPosition(v.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else {
        SDL_SetWindowBordered(v.window, SDL_FALSE);
        SDL_SetWindowFullscreen(v.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    v.fullscreen = !v.fullscreen;
}

bool sdl_display_mark_lost() {
    VideoState& v = video();
    if (!v.window) return false;
    v.lost = true;
    return true;
}
