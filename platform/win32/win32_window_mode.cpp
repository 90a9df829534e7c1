// The display as a window on DirectDraw's normal cooperative level (--window, Alt+Enter): framed,
// resizable and maximisable, sized and placed to fit the desktop's work area, the picture in the
// largest box of its shape in the client area (sharp bilinear; whole multiples with
// integer_scale) with black around; Alt+Enter between it and the exclusive full-screen mode.
// The window comes back on the monitor, at the place and of the size the player last gave it.
#include "platform/frame_diff.h"
#include "platform/picture_fit.h"
#include "platform/picture_scale.h"
#include "platform/win32/win32_display_parts.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW;

// The picture scaled to its box on a 32-bit desktop: a system-memory surface of the box's size
// into which only the rows that changed are converted, blitted unscaled.
struct ScaledPicture {
    LPDIRECTDRAWSURFACE7 surface;
    int32_t width, height;
    PictureScale scale;
    ShownPicture shown;
};

ScaledPicture scaled{};

// Alt+Enter from the window where the exclusive mode cannot be set: the player is told why, once
// a run, after letting go of the keys (a held Return would close the box at once).
struct FullScreenRefused {
    bool pending; // refused, not yet told
    bool told;
};

FullScreenRefused refused{};

constexpr const char* REFUSED_CAPTION = "Vellanor: full screen";
constexpr const char* REFUSED_TEXT =
    "Full screen cannot be set here: this display does not switch to 640 x 480 with 16-bit "
    "colour, so the game stays in a window.";
constexpr const char* REFUSED_UNDER_WINE =
    "\n\nUnder Wine, a virtual desktop lets the game have its own screen: in winecfg, "
    "Graphics, \"Emulate a virtual desktop\" of 640 x 480.";

bool under_wine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void scaled_release() {
    win32_release(scaled.surface);
    scaled.width = scaled.height = 0;
    frame_diff_forget(scaled.shown);
}

bool scaled_ready(int32_t width, int32_t height) {
    if (scaled.surface && scaled.width == width && scaled.height == height) {
        if (scaled.surface->IsLost() != DDERR_SURFACELOST) return true;
        scaled.surface->Restore();
        frame_diff_forget(scaled.shown);
        return true;
    }
    scaled_release();
    DDSURFACEDESC2 description = win32_surface_description();
    description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    description.dwWidth = static_cast<DWORD>(width);
    description.dwHeight = static_cast<DWORD>(height);
    if (win32_display().ddraw->CreateSurface(&description, &scaled.surface, nullptr) != DD_OK) {
        scaled.surface = nullptr;
        return false;
    }
    scaled.width = width;
    scaled.height = height;
    return true;
}

// Converts the rows of `back` that changed into the scaled surface.
bool scaled_update(const PlatformImage& back, const PlatformGamma* gamma) {
    RowBand bands[MAX_ROW_BANDS];
    const int32_t count = frame_diff_rows(scaled.shown, back, gamma, bands);
    if (count == 0) return true;
    DDSURFACEDESC2 description = win32_surface_description();
    if (scaled.surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) !=
        DD_OK) {
        frame_diff_forget(scaled.shown);
        return false;
    }
    picture_scale_prepare(&scaled.scale, back.width, back.height, scaled.width, scaled.height);
    for (int32_t i = 0; i < count; ++i) {
        int32_t first = 0, rows = 0;
        picture_scale_rows_of(scaled.scale, bands[i].first, bands[i].count, &first, &rows);
        picture_scale_rows(&scaled.scale, back, gamma,
                           static_cast<uint32_t*>(description.lpSurface),
                           static_cast<int32_t>(description.lPitch), first, rows);
    }
    scaled.surface->Unlock(nullptr);
    return true;
}

// The picture into `destination`: scaled here and blitted as it is on a 32-bit desktop, else
// stretched by the blit.
void show_picture(const PlatformImage& back, const PlatformGamma* gamma, RECT destination) {
    Win32BlitTarget& t = win32_blit_target();
    const int32_t width = destination.right - destination.left;
    const int32_t height = destination.bottom - destination.top;
    if (t.layout != WIN32_PIXELS_8888 || !scaled_ready(width, height) ||
        !scaled_update(back, gamma)) {
        win32_blit_present(t, back, destination, gamma);
        return;
    }
    RECT source{0, 0, width, height};
    if (t.primary->Blt(&destination, scaled.surface, &source, DDBLT_WAIT, nullptr) ==
        DDERR_SURFACELOST) {
        t.primary->Restore();
    }
}

// The game's own placing of the window, so that the messages it brings are not taken for the
// player's; and whether the player is in the middle of a move or resize.
struct Placing {
    bool placing; // inside the game's own SetWindowPos
    bool sizing;  // between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE
    RECT placed;  // the outer rectangle the game last gave the window
    bool told;    // a scale that does not fit was said once already
};

Placing placing{};

constexpr int32_t MONITORS_KEPT = 16;

struct Monitors {
    HMONITOR handle[MONITORS_KEPT];
    PictureArea bounds[MONITORS_KEPT];
    RECT work[MONITORS_KEPT];
    int32_t count;
};

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* list = reinterpret_cast<Monitors*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (list->count >= MONITORS_KEPT || !GetMonitorInfoA(monitor, &info)) return TRUE;
    const RECT& b = info.rcMonitor;
    list->handle[list->count] = monitor;
    list->bounds[list->count] = {b.left, b.top, b.right - b.left, b.bottom - b.top};
    list->work[list->count] = info.rcWork;
    ++list->count;
    return TRUE;
}

// The monitors in the system's order: the numbers the settings keep.
Monitors monitors() {
    Monitors list{};
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&list));
    return list;
}

// The number of the monitor the display window is on; 0 when it is none of the list.
int32_t current_monitor(const Monitors& list) {
    HMONITOR monitor = MonitorFromWindow(win32_display().window, MONITOR_DEFAULTTOPRIMARY);
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.handle[i] == monitor) return i;
    }
    return 0;
}

bool has_place(const PlatformSettings& s) {
    return s.window_x != PLATFORM_NO_PLACE && s.window_y != PLATFORM_NO_PLACE;
}

// The monitor the window goes to (the one its client area's corner is on at its place, else
// the one it was last on, else the one it is on).
int32_t chosen_monitor(const Monitors& list, const WindowFrame& f) {
    const PlatformSettings& s = win32_display().settings;
    return picture_window_display(list.bounds, list.count, has_place(s), s.window_x + f.left,
                                  s.window_y + f.top, s.window_display, current_monitor(list));
}

RECT work_area_of(const Monitors& list, int32_t monitor) {
    if (monitor >= 0 && monitor < list.count) return list.work[monitor];
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

RECT work_area() { // of the monitor the display window is on
    const Monitors list = monitors();
    return work_area_of(list, current_monitor(list));
}

WindowFrame window_frame() {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, WINDOW_STYLE, FALSE, 0);
    return {-r.top, -r.left, r.bottom, r.right};
}

// A scale asked for that does not fit the work area: one line on stderr says what was chosen.
void tell_scale(const PictureArea& usable, const PictureArea& client) {
    const Win32Display& d = win32_display();
    char line[160];
    if (placing.told || d.settings.window_width > 0 ||
        !picture_scale_note(d.width, d.height, d.settings.window_scale, usable, client, line,
                            sizeof line)) {
        return;
    }
    placing.told = true;
    std::fprintf(stderr, "%s\n", line);
}

// The window's outer rectangle: the client area of the size the player last gave it, else the
// one that fits the work area at the chosen scale, on the monitor chosen, centred, or moved to
// the remembered place (when that is on the monitor) as far as the work area allows.
RECT window_place() {
    const Win32Display& d = win32_display();
    const Monitors list = monitors();
    const WindowFrame f = window_frame();
    const int32_t monitor = chosen_monitor(list, f);
    const RECT work = work_area_of(list, monitor);
    const PictureArea usable{work.left, work.top, work.right - work.left, work.bottom - work.top};
    const PictureArea client =
        d.settings.window_width > 0 && d.settings.window_height > 0
            ? picture_fit_window_size(usable, f, d.width, d.height, d.settings.window_width,
                                      d.settings.window_height)
            : picture_fit_window(usable, f, d.width, d.height, d.settings.window_scale);
    tell_scale(usable, client);
    RECT outer{client.x - f.left, client.y - f.top, client.x + client.w + f.right,
               client.y + client.h + f.bottom};
    const bool on_monitor = monitor >= 0 && monitor < list.count &&
                            picture_area_holds(list.bounds[monitor], d.settings.window_x + f.left,
                                               d.settings.window_y + f.top);
    if (!has_place(d.settings) || !on_monitor) return outer;
    const LONG w = outer.right - outer.left, h = outer.bottom - outer.top;
    const LONG x =
        std::clamp<LONG>(d.settings.window_x, work.left, std::max(work.left, work.right - w));
    const LONG y =
        std::clamp<LONG>(d.settings.window_y, work.top, std::max(work.top, work.bottom - h));
    return {x, y, x + w, y + h};
}

void set_cursor_hidden(bool hidden) {
    Win32Display& d = win32_display();
    if (hidden == d.cursor_hidden) return;
    ShowCursor(hidden ? FALSE : TRUE);
    d.cursor_hidden = hidden;
}

// The exclusive mode; false (and the window's style left as a popup) when it cannot be set.
bool go_full_screen() {
    Win32Display& d = win32_display();
    SetWindowLongPtrA(d.window, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
    set_cursor_hidden(true);
    if (!win32_full_screen_enter()) {
        win32_full_screen_leave();
        return false;
    }
    ShowWindow(d.window, SW_SHOWMAXIMIZED);
    return true;
}

void fill_black(LPDIRECTDRAWSURFACE7 surface, LONG left, LONG top, LONG right, LONG bottom) {
    if (left >= right || top >= bottom) return;
    RECT area{left, top, right, bottom};
    win32_surface_fill_black(surface, &area);
}

} // namespace

bool win32_window_mode_enter() {
    Win32Display& d = win32_display();
    set_cursor_hidden(false);
    SetWindowLongPtrA(d.window, GWL_STYLE, static_cast<LONG_PTR>(WINDOW_STYLE | WS_VISIBLE));
    const RECT outer = window_place();
    placing.placing = true;
    SetWindowPos(d.window, HWND_NOTOPMOST, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    ShowWindow(d.window, SW_SHOWNORMAL);
    placing.placing = false;
    GetWindowRect(d.window, &placing.placed);
    d.windowed = win32_blit_make(win32_blit_target(), d.window, d.width, d.height, d.depth);
    return d.windowed;
}

void win32_window_mode_leave() {
    scaled_release();
    win32_blit_release(win32_blit_target());
    win32_display().windowed = false;
}

void win32_window_mode_toggle() {
    Win32Display& d = win32_display();
    if (d.windowed) {
        win32_window_mode_leave();
        if (go_full_screen()) {
            d.settings.start_mode = PLATFORM_START_FULLSCREEN;
            win32_settings_changed();
            return;
        }
        if (!refused.told) refused.pending = true;
    } else {
        win32_full_screen_leave();
    }
    // To the window; also where the exclusive mode cannot be set.
    if (!win32_window_mode_enter()) {
        d.lost = true; // the next present reports the display lost
        return;
    }
    d.settings.start_mode = PLATFORM_START_WINDOW;
    win32_settings_changed();
}

void win32_window_mode_explain() {
    if (!refused.pending) return;
    refused.pending = false;
    refused.told = true;
    std::string text = REFUSED_TEXT;
    if (under_wine()) text += REFUSED_UNDER_WINE;
    win32_input_hold(true);
    MessageBoxA(win32_display().window, text.c_str(), REFUSED_CAPTION, MB_OK | MB_ICONINFORMATION);
    win32_input_hold(false);
}

void win32_window_mode_present(const PlatformImage& back, const PlatformGamma* gamma) {
    Win32Display& d = win32_display();
    Win32BlitTarget& t = win32_blit_target();
    RECT client;
    if (!GetClientRect(d.window, &client) || client.right <= 0 || client.bottom <= 0) return;
    POINT origin{0, 0};
    ClientToScreen(d.window, &origin);
    const PictureArea box =
        picture_fit(client.right, client.bottom, back.width, back.height, d.settings.integer_scale);
    const LONG left = origin.x + box.x, top = origin.y + box.y;
    const LONG right = left + box.w, bottom = top + box.h;
    const LONG end_x = origin.x + client.right, end_y = origin.y + client.bottom;
    fill_black(t.primary, origin.x, origin.y, end_x, top);
    fill_black(t.primary, origin.x, bottom, end_x, end_y);
    fill_black(t.primary, origin.x, top, left, bottom);
    fill_black(t.primary, right, top, end_x, bottom);
    show_picture(back, gamma, RECT{left, top, right, bottom});
}

void win32_window_mode_min_size(MINMAXINFO* limits) {
    const Win32Display& d = win32_display();
    if (!d.window || !(GetWindowLongPtrA(d.window, GWL_STYLE) & WS_THICKFRAME)) return;
    const RECT work = work_area();
    const WindowFrame f = window_frame();
    limits->ptMinTrackSize.x = std::min<LONG>(d.width + f.left + f.right, work.right - work.left);
    limits->ptMinTrackSize.y = std::min<LONG>(d.height + f.top + f.bottom, work.bottom - work.top);
}

void win32_window_mode_sizing(bool sizing) {
    placing.sizing = sizing;
    if (!sizing) win32_window_mode_placed();
}

// The window moved or sized, by the player through the system's own loop (reported at its end)
// or from outside it (a window manager under Wine, another program): its place, size, scale and
// monitor become the settings'. What the game itself placed is not the player's.
void win32_window_mode_placed() {
    Win32Display& d = win32_display();
    RECT outer, client;
    if (!d.windowed || placing.placing || placing.sizing || IsIconic(d.window) ||
        !GetWindowRect(d.window, &outer) || !GetClientRect(d.window, &client) ||
        client.right <= 0 || client.bottom <= 0) {
        return;
    }
    if (EqualRect(&outer, &placing.placed)) return;
    PlatformSettings& s = d.settings;
    const PlatformSettings before = s;
    s.window_x = outer.left;
    s.window_y = outer.top;
    s.window_width = client.right;
    s.window_height = client.bottom;
    s.window_scale = std::clamp<int32_t>(std::min(client.right / d.width, client.bottom / d.height),
                                         1, PLATFORM_SCALE_MAX);
    s.window_display = current_monitor(monitors());
    if (s.window_x == before.window_x && s.window_y == before.window_y &&
        s.window_width == before.window_width && s.window_height == before.window_height &&
        s.window_scale == before.window_scale && s.window_display == before.window_display) {
        return;
    }
    win32_settings_changed();
}
