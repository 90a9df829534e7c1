// The display window's mode and place: full screen, or a window that fits the desktop (its size
// from the settings, never below 640 x 480 nor above what SDL can allocate), Alt+Enter between;
// on the display, at the place and of the size the player last gave it.
#include "platform/sdl/sdl_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// When SDL cannot tell the desktop's size, it is taken as this many times the picture's.
constexpr int32_t FALLBACK_FACTOR = 2;
// How long after a switch to a window its frame is watched for, by SDL's clock: the window
// manager tells the frame's size only once the window is mapped with it, and the window is then
// placed again so that frame and all fit the desktop.
constexpr uint64_t FRAME_WATCH_MS = 2000;

struct ModeState {
    SDL_Window* window;
    int32_t width, height; // the picture's
    bool fullscreen;
    WindowFrame frame;           // the window manager's frame as last seen, 0 without one
    WindowFrame placed_with;     // the frame SDL knew of when it placed the window
    uint64_t frame_watch_until;  // SDL_GetTicks64 until which the frame is watched; 0: not
    PictureArea placed_at;       // where the game itself last put the window
    const uint32_t* icon_pixels; // the program's icon, ARGB, icon_size squared; null: none
    int32_t icon_size;
    bool scale_told; // a scale too large for the desktop was said once already
};

ModeState& mode() {
    static ModeState m{};
    return m;
}

// The window manager's frame around the window as SDL knows it now: zero without a window
// manager, and until the window manager has told it for this window.
WindowFrame reported_frame(SDL_Window* window) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return {0, 0, 0, 0};
    return {top, left, bottom, right};
}

bool same_frame(const WindowFrame& a, const WindowFrame& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

int window_display(SDL_Window* window) {
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return display < 0 ? 0 : display;
}

bool watching_frame(const ModeState& m) {
    return m.frame_watch_until != 0 && SDL_GetTicks64() < m.frame_watch_until;
}

bool has_place(const PlatformSettings& settings) {
    return settings.window_x != PLATFORM_NO_PLACE && settings.window_y != PLATFORM_NO_PLACE;
}

constexpr int32_t MAX_DISPLAYS = 16;

// The display the window goes to: the one its remembered place is on, else the remembered
// display while it is there, else the one the window is on.
int chosen_display(const ModeState& m) {
    const PlatformSettings& settings = sdl_settings();
    PictureArea displays[MAX_DISPLAYS];
    const int32_t count = std::clamp(SDL_GetNumVideoDisplays(), 0, MAX_DISPLAYS);
    for (int32_t i = 0; i < count; ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(i, &b) != 0) b = {};
        displays[i] = {b.x, b.y, b.w, b.h};
    }
    return picture_window_display(displays, count, has_place(settings), settings.window_x,
                                  settings.window_y, settings.window_display,
                                  window_display(m.window));
}

// Whether the settings' place lies on that display.
bool place_on(int display, const PlatformSettings& settings) {
    SDL_Rect b{};
    return has_place(settings) && SDL_GetDisplayBounds(display, &b) == 0 &&
           picture_area_holds({b.x, b.y, b.w, b.h}, settings.window_x, settings.window_y);
}

// The desktop's area that windows may use (less panels and docks), of that display.
PictureArea usable_area(const ModeState& m, int display) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        usable = {0, 0, m.width * FALLBACK_FACTOR, m.height * FALLBACK_FACTOR};
    }
    return {usable.x, usable.y, usable.w, usable.h};
}

// The window's least size: the picture's, or the usable area where that is smaller (the
// picture is then scaled down rather than cut); its largest: what SDL can allocate.
void bound_window(const ModeState& m, const PictureArea& usable) {
    SDL_SetWindowMinimumSize(m.window, std::max(1, std::min(m.width, usable.w)),
                             std::max(1, std::min(m.height, usable.h)));
    SDL_SetWindowMaximumSize(m.window, SDL_MAX_WINDOW_SIDE, SDL_MAX_WINDOW_SIDE);
}

// A scale asked for that does not fit the desktop: one line says what was chosen instead.
void tell_scale(ModeState& m, const PlatformSettings& settings, const PictureArea& usable,
                const PictureArea& at) {
    char line[160];
    if (m.scale_told || settings.window_width > 0 ||
        !picture_scale_note(m.width, m.height, settings.window_scale, usable, at, line,
                            sizeof line)) {
        return;
    }
    m.scale_told = true;
    std::fprintf(stderr, "%s\n", line);
}

// Sizes and places the window: at the size the player last gave it, else at the largest whole
// multiple of the picture that fits the usable area (at most the settings' scale), frame
// included, within the usable area; at the settings' place when it has one on the display,
// else centred on the display chosen. SDL places the client area and leaves room for the frame
// it knows of; a frame it does not know yet is reckoned as the last one seen.
void place_window(ModeState& m) {
    const WindowFrame reported = reported_frame(m.window);
    if (!same_frame(reported, {0, 0, 0, 0})) m.frame = reported;
    const PlatformSettings& settings = sdl_settings();
    const int display = chosen_display(m);
    const PictureArea usable = usable_area(m, display);
    PictureArea at =
        settings.window_width > 0 && settings.window_height > 0
            ? picture_fit_window_size(usable, m.frame, m.width, m.height, settings.window_width,
                                      settings.window_height)
            : picture_fit_window(usable, m.frame, m.width, m.height, settings.window_scale);
    tell_scale(m, settings, usable, at);
    if (place_on(display, settings)) {
        at.x =
            std::clamp(settings.window_x, usable.x, std::max(usable.x, usable.x + usable.w - at.w));
        at.y =
            std::clamp(settings.window_y, usable.y, std::max(usable.y, usable.y + usable.h - at.h));
    }
    bound_window(m, usable);
    SDL_SetWindowSize(m.window, at.w, at.h);
    SDL_SetWindowPosition(m.window, at.x, at.y);
    m.placed_with = reported;
    m.placed_at = at;
}

void enter_window(ModeState& m) {
    SDL_SetWindowFullscreen(m.window, 0);
    SDL_SetWindowBordered(m.window, SDL_TRUE);
    SDL_SetWindowResizable(m.window, SDL_TRUE);
    m.fullscreen = false;
    place_window(m);
    m.frame_watch_until = SDL_GetTicks64() + FRAME_WATCH_MS;
}

// The window is first made the size of the desktop and put at its corner: where no window
// manager carries out the full-screen request (a bare X server), that is what covers the screen.
void enter_fullscreen(ModeState& m) {
    SDL_SetWindowBordered(m.window, SDL_FALSE);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(window_display(m.window), &bounds) == 0 && bounds.w > 0 &&
        bounds.h > 0) {
        SDL_SetWindowPosition(m.window, bounds.x, bounds.y);
        SDL_SetWindowSize(m.window, std::min(bounds.w, SDL_MAX_WINDOW_SIDE),
                          std::min(bounds.h, SDL_MAX_WINDOW_SIDE));
    }
    SDL_SetWindowFullscreen(m.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    m.fullscreen = true;
    m.frame_watch_until = 0;
}

// The program's icon for the window manager's title bar and task switcher, when it gave one.
void set_icon(const ModeState& m) {
    if (!m.icon_pixels) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(m.icon_pixels), m.icon_size, m.icon_size, 32, m.icon_size * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(m.window, icon);
    SDL_FreeSurface(icon);
}

// A window asked for, by the settings' start mode or by a scale (which implies one).
bool starts_windowed(const PlatformSettings& settings) {
    if (settings.start_mode == PLATFORM_START_WINDOW) return true;
    return settings.start_mode == PLATFORM_START_DEFAULT && settings.window_scale > 0;
}

void report_mode(const ModeState& m) {
    PlatformSettings now = sdl_settings();
    now.start_mode = m.fullscreen ? PLATFORM_START_FULLSCREEN : PLATFORM_START_WINDOW;
    sdl_settings_change(now);
}

// The player resized or moved the window: its size and scale (the whole multiple that fits in
// it), or its place and display, become the settings'. A size or place that is the game's own
// placing is not the player's, nor is a move while the window manager is still placing a new
// window (its frame watched).
void report_window(const ModeState& m, uint8_t event) {
    if (m.fullscreen) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m.window, &x, &y);
    SDL_GetWindowSize(m.window, &w, &h);
    PlatformSettings now = sdl_settings();
    if (event == SDL_WINDOWEVENT_SIZE_CHANGED && (w != m.placed_at.w || h != m.placed_at.h)) {
        now.window_scale = std::clamp(std::min(w / m.width, h / m.height), 1, PLATFORM_SCALE_MAX);
        now.window_width = w;
        now.window_height = h;
        // Where the window is now too: it is no longer the one the game centred.
        now.window_x = x;
        now.window_y = y;
        now.window_display = window_display(m.window);
    }
    if (event == SDL_WINDOWEVENT_MOVED && !watching_frame(m) &&
        (x != m.placed_at.x || y != m.placed_at.y)) {
        now.window_x = x;
        now.window_y = y;
        now.window_display = window_display(m.window);
    }
    sdl_settings_change(now);
}

} // namespace

void sdl_program_icon(const uint32_t* pixels, int32_t size) {
    ModeState& m = mode();
    m.icon_pixels = size > 0 ? pixels : nullptr;
    m.icon_size = size;
}

SDL_Window* sdl_mode_open(const char* title, int32_t width, int32_t height) {
    ModeState& m = mode();
    const ModeState kept = m;
    m = ModeState{};
    m.icon_pixels = kept.icon_pixels;
    m.icon_size = kept.icon_size;
    m.scale_told = kept.scale_told;
    m.width = width;
    m.height = height;
    // On the display chosen, full screen or not: the window is made at its corner.
    const int display = chosen_display(m);
    SDL_Rect bounds{};
    SDL_DisplayMode desktop{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) bounds = {};
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        desktop.w = width * FALLBACK_FACTOR;
        desktop.h = height * FALLBACK_FACTOR;
    }
    const bool windowed = starts_windowed(sdl_settings());
    const uint32_t flags = windowed ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN
                                    : SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    m.window = SDL_CreateWindow(title ? title : "", bounds.x, bounds.y,
                                std::min(desktop.w, SDL_MAX_WINDOW_SIDE),
                                std::min(desktop.h, SDL_MAX_WINDOW_SIDE), flags);
    if (!m.window) return nullptr;
    set_icon(m);
    SDL_ShowCursor(SDL_DISABLE);
    m.fullscreen = !windowed;
    if (windowed) {
        place_window(m);
        SDL_ShowWindow(m.window);
        m.frame_watch_until = SDL_GetTicks64() + FRAME_WATCH_MS;
    }
    return m.window;
}

void sdl_mode_close() {
    ModeState& m = mode();
    if (m.window) SDL_DestroyWindow(m.window);
    m.window = nullptr;
}

void sdl_mode_toggle() {
    ModeState& m = mode();
    if (!m.window) return;
    if (m.fullscreen) {
        enter_window(m);
    } else {
        enter_fullscreen(m);
    }
    report_mode(m);
}

// Once the window manager has told the frame (or another one), the window is placed again.
void sdl_mode_watch_frame() {
    ModeState& m = mode();
    if (!m.window || !watching_frame(m) || m.fullscreen) return;
    if (!same_frame(reported_frame(m.window), m.placed_with)) {
        place_window(m);
        m.frame_watch_until = 0;
    }
}

bool sdl_mode_size_allowed() {
    ModeState& m = mode();
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    if (w <= SDL_MAX_WINDOW_SIDE && h <= SDL_MAX_WINDOW_SIDE) return true;
    SDL_SetWindowSize(m.window, std::min(w, SDL_MAX_WINDOW_SIDE), std::min(h, SDL_MAX_WINDOW_SIDE));
    return false;
}

void sdl_mode_window_event(const SDL_WindowEvent& event) {
    ModeState& m = mode();
    if (m.window) report_window(m, event.event);
}
