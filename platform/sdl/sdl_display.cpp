// The SDL host's display: the window (full screen or one that fits the desktop, Alt+Enter between
// them), the scaled present, its pacing and stats.
#include "platform/frame_pacer.h"
#include "platform/options.h"
#include "platform/sdl/sdl_frame_diff.h"
#include "platform/sdl/sdl_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// When SDL cannot tell the desktop's size, it is taken as this many times the picture's.
constexpr int32_t FALLBACK_FACTOR = 2;
// Sleep until this close to the frame's slot, then spin: a sleep can overrun by a few tens of
// microseconds, a spin this short costs little.
constexpr int64_t SPIN_BEFORE_DUE_US = 300;

// How many presents after a switch to a window its frame is watched for: the window manager
// tells the frame's size only once the window is mapped with it, and the window is then placed
// again so that frame and all fit the desktop.
constexpr int32_t FRAME_WATCH_PRESENTS = 120;

struct VideoState {
    SDL_Window* window;
    SdlRenderer gpu; // no renderer: the software path into the window surface
    int32_t width, height, depth;
    bool fullscreen;
    bool lost;
    SdlFrame frame;       // the window manager's frame as last seen, 0 without one
    SdlFrame placed_with; // the frame SDL knew of when it placed the window
    int32_t frame_watch;  // presents left to watch for the frame
    SDL_Surface* painted; // the window surface whose borders are black, null: none
    int32_t painted_w, painted_h;
    bool repaint;                  // the window was exposed or changed: draw all of it again
    SdlShownPicture shown;         // the picture the window shows, to find the rows that change
    FramePacer pacer;              // on SDL's performance counter
    FrameStats stats;              // VELLANOR_STATS
    std::vector<uint32_t> picture; // staging for a window surface of another format
};

VideoState& video() {
    static VideoState v{};
    return v;
}

// The program's icon as the start-up gave it (sdl_program_icon); null pixels: none.
struct ProgramIcon {
    const uint32_t* pixels;
    int32_t size;
};
ProgramIcon program_icon{nullptr, 0};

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

// Converts and scales `band`'s rows of `back` in one pass into `place`, a rectangle of the
// window's pixels.
bool convert_into(VideoState& v, SDL_Surface* target, const PlatformImage& band,
                  const PlatformGamma* gamma, const SDL_Rect& place) {
    if (target->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(target)) {
        auto* pixels =
            static_cast<uint8_t*>(target->pixels) + place.y * target->pitch + place.x * 4;
        sdl_convert_image(&band, gamma, reinterpret_cast<uint32_t*>(pixels), target->pitch, place.w,
                          place.h);
        return true;
    }
    v.picture.resize(static_cast<size_t>(place.w) * place.h);
    sdl_convert_image(&band, gamma, v.picture.data(), place.w * 4, place.w, place.h);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(v.picture.data(), place.w, place.h, 32,
                                                             place.w * 4, SDL_PIXELFORMAT_RGB888);
    if (!source) return false;
    SDL_Rect at = place;
    SDL_BlitSurface(source, nullptr, target, &at);
    SDL_FreeSurface(source);
    return true;
}

// Converts and scales straight into the window's pixels. The black around the picture is drawn
// and sent only when the surface is new, resized or was exposed; otherwise only the bands of
// rows of the picture that changed since the last present are converted and sent.
bool present_software(VideoState& v, const PlatformImage* back, const PlatformGamma* gamma) {
    SDL_Surface* target = SDL_GetWindowSurface(v.window);
    if (!target || target->w <= 0 || target->h <= 0) return false;
    const SdlArea fit = sdl_fit_picture(target->w, target->h, back->width, back->height);
    const SDL_Rect at{fit.x, fit.y, fit.w, fit.h};
    const bool whole =
        v.repaint || target != v.painted || target->w != v.painted_w || target->h != v.painted_h;
    if (whole) {
        fill_borders(target, at);
        sdl_rows_forget(v.shown);
    }
    SdlRowBand bands[SDL_MAX_ROW_BANDS];
    int32_t count = sdl_rows_changed(v.shown, *back, gamma, bands);
    // Rows map to whole rows of the screen only at whole multiples.
    if (at.h % back->height != 0 && count > 0) {
        bands[0] = {0, back->height};
        count = 1;
    }
    const int32_t factor = at.h / back->height;
    SDL_Rect places[SDL_MAX_ROW_BANDS];
    for (int32_t i = 0; i < count; ++i) {
        places[i] = bands[i].count == back->height ? at
                                                   : SDL_Rect{at.x, at.y + bands[i].first * factor,
                                                              at.w, bands[i].count * factor};
        PlatformImage rows = *back;
        rows.pixels += static_cast<size_t>(bands[i].first) * back->pitch;
        rows.height = bands[i].count;
        if (!convert_into(v, target, rows, gamma, places[i])) return false;
    }
    if (!whole && count > 0) return SDL_UpdateWindowSurfaceRects(v.window, places, count) == 0;
    if (!whole) return true; // the screen shows this picture already
    if (SDL_UpdateWindowSurface(v.window) != 0) return false;
    v.painted = target;
    v.painted_w = target->w;
    v.painted_h = target->h;
    v.repaint = false;
    return true;
}

int64_t performance_counter(void*) {
    return static_cast<int64_t>(SDL_GetPerformanceCounter());
}

void sleep_microseconds(void*, int64_t microseconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void wait_for_frame_slot(VideoState& v) {
    frame_pacer_wait(&v.pacer, {performance_counter, sleep_microseconds, nullptr});
}

// The window manager's frame around the window as SDL knows it now: zero without a window
// manager, and until the window manager has told it for this window.
SdlFrame reported_frame(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return {0, 0, 0, 0};
    return {top, left, bottom, right};
}

bool same_frame(const SdlFrame& a, const SdlFrame& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

int window_display(SDL_Window* window) {
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return display < 0 ? 0 : display;
}

// The desktop's area that windows may use (less panels and docks), of the window's display.
SdlArea usable_area(VideoState& v) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(window_display(v.window), &usable) != 0 || usable.w <= 0 ||
        usable.h <= 0) {
        usable = {0, 0, v.width * FALLBACK_FACTOR, v.height * FALLBACK_FACTOR};
    }
    return {usable.x, usable.y, usable.w, usable.h};
}

// Sizes and places the window at the largest whole multiple of the picture that fits the
// usable area, frame included. SDL places the client area and leaves room for the frame it
// knows of; a frame it does not know yet is reckoned as the last one seen.
void place_window(VideoState& v) {
    const SdlFrame reported = reported_frame(v.window);
    if (!same_frame(reported, {0, 0, 0, 0})) v.frame = reported;
    const SdlArea at =
        sdl_fit_window(usable_area(v), v.frame, v.width, v.height, platform_options().window_scale);
    SDL_SetWindowSize(v.window, at.w, at.h);
    SDL_SetWindowPosition(v.window, at.x, at.y);
    v.placed_with = reported;
}

// Once the window manager has told the frame (or another one), the window is placed again.
void watch_frame(VideoState& v) {
    if (v.frame_watch <= 0 || v.fullscreen) return;
    --v.frame_watch;
    if (!same_frame(reported_frame(v.window), v.placed_with)) {
        place_window(v);
        v.frame_watch = 0;
    }
}

void enter_window(VideoState& v) {
    SDL_SetWindowFullscreen(v.window, 0);
    SDL_SetWindowBordered(v.window, SDL_TRUE);
    SDL_SetWindowResizable(v.window, SDL_TRUE);
    v.fullscreen = false;
    place_window(v);
    v.frame_watch = FRAME_WATCH_PRESENTS;
    v.repaint = true;
}

// The window is first made the size of the desktop and put at its corner: where no window
// manager carries out the full-screen request (a bare X server), that is what covers the screen.
void enter_fullscreen(VideoState& v) {
    SDL_SetWindowBordered(v.window, SDL_FALSE);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(window_display(v.window), &bounds) == 0 && bounds.w > 0 &&
        bounds.h > 0) {
        SDL_SetWindowPosition(v.window, bounds.x, bounds.y);
        SDL_SetWindowSize(v.window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(v.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    v.fullscreen = true;
    v.frame_watch = 0;
    v.repaint = true;
}

// The program's icon for the window manager's title bar and task switcher, when it gave one.
void set_icon(SDL_Window* window) {
    if (!program_icon.pixels) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(program_icon.pixels), program_icon.size, program_icon.size, 32,
        program_icon.size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The display window: at the desktop's size and corner for full screen (see enter_fullscreen),
// or a window that fits the desktop for --window.
SDL_Window* create_window(const char* title, bool windowed) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        desktop.w = video().width * FALLBACK_FACTOR;
        desktop.h = video().height * FALLBACK_FACTOR;
    }
    const uint32_t flags = windowed ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN
                                    : SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    return SDL_CreateWindow(title ? title : "", 0, 0, desktop.w, desktop.h, flags);
}

} // namespace

void sdl_program_icon(const uint32_t* pixels, int32_t size) {
    program_icon = {size > 0 ? pixels : nullptr, size};
}

bool sdl_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                      int32_t refresh_rate) {
    VideoState& v = video();
    if (v.window) sdl_display_close();
    if (width <= 0 || height <= 0) return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !sdl_video_driver_start()) return false;
    v.width = width;
    v.height = height;
    v.depth = depth;
    const bool windowed = platform_options().start_mode == PLATFORM_START_WINDOW;
    v.window = create_window(title, windowed);
    if (!v.window) return false;
    set_icon(v.window);
    SDL_ShowCursor(SDL_DISABLE);
    v.fullscreen = !windowed;
    v.lost = false;
    v.painted = nullptr;
    v.repaint = true;
    v.frame_watch = 0;
    if (windowed) {
        place_window(v);
        SDL_ShowWindow(v.window);
        v.frame_watch = FRAME_WATCH_PRESENTS;
    }
    sdl_events_display_shown();
    // Without a renderer, the window surface lies straight in the system's framebuffer rather
    // than behind a GL texture.
    if (!sdl_renderer_create(v.window, width, height, &v.gpu)) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }

    const auto frequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    v.pacer = frame_pacer_make(frequency, refresh_rate, SPIN_BEFORE_DUE_US,
                               static_cast<int64_t>(SDL_GetPerformanceCounter()));
    frame_stats_close(&v.stats);
    v.stats = frame_stats_open(SDL_getenv("VELLANOR_STATS"), frequency);
    SDL_RaiseWindow(v.window);
    return true;
}

void sdl_display_close() {
    VideoState& v = video();
    frame_stats_close(&v.stats);
    sdl_renderer_destroy(&v.gpu);
    if (v.window) SDL_DestroyWindow(v.window);
    v.window = nullptr;
    v.painted = nullptr;
    v.lost = false;
}

PlatformWindow* sdl_display_window() {
    return video().window ? sdl_platform_window(video().window) : nullptr;
}

int32_t sdl_present(const PlatformImage* back, const PlatformGamma* gamma) {
    VideoState& v = video();
    if (!v.window || !back || !back->pixels) return PLATFORM_PRESENT_FAILED;
    if (v.lost) return PLATFORM_PRESENT_LOST;
    watch_frame(v);
    const int64_t began = performance_counter(nullptr);
    const bool shown = v.gpu.renderer ? sdl_renderer_present(v.gpu, back, gamma, v.width, v.height)
                                      : present_software(v, back, gamma);
    frame_stats_count(&v.stats, began, performance_counter(nullptr), nullptr);
    wait_for_frame_slot(v);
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
    sdl_renderer_destroy(&v.gpu);
    sdl_renderer_create(v.window, v.width, v.height, &v.gpu);
    v.lost = false;
    v.repaint = true;
    return true;
}

void sdl_video_quit() {
    sdl_display_close();
    sdl_renderer_quit();
}

SDL_Window* sdl_display_sdl_window() {
    return video().window;
}

void sdl_display_toggle_fullscreen() {
    VideoState& v = video();
    if (!v.window) return;
    if (v.fullscreen) {
        enter_window(v);
    } else {
        enter_fullscreen(v);
    }
}

void sdl_display_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        video().repaint = true;
        break;
    default:
        break;
    }
}

bool sdl_display_mark_lost() {
    VideoState& v = video();
    if (!v.window) return false;
    v.lost = true;
    return true;
}
