// The display as a window on DirectDraw's normal cooperative level (--window, Alt+Enter): framed,
// resizable and maximisable, sized and placed to fit the desktop's work area, the picture in the
// largest box of its shape in the client area with black around; Alt+Enter between it and the
// exclusive full-screen mode.
#include "platform/picture_fit.h"
#include "platform/win32/win32_display_parts.h"

#include <algorithm>

namespace {

constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW;

RECT work_area() { // of the monitor the display window is on
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(win32_display().window, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && GetMonitorInfoA(monitor, &info)) return info.rcWork;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

WindowFrame window_frame() {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, WINDOW_STYLE, FALSE, 0);
    return {-r.top, -r.left, r.bottom, r.right};
}

// The window's outer rectangle: the client area that fits the work area at the chosen scale,
// centred, or moved to the remembered place as far as the work area allows.
RECT window_place() {
    const Win32Display& d = win32_display();
    const RECT work = work_area();
    const WindowFrame f = window_frame();
    const PictureArea usable{work.left, work.top, work.right - work.left, work.bottom - work.top};
    const PictureArea client =
        picture_fit_window(usable, f, d.width, d.height, d.settings.window_scale);
    RECT outer{client.x - f.left, client.y - f.top, client.x + client.w + f.right,
               client.y + client.h + f.bottom};
    if (d.settings.window_x == PLATFORM_NO_PLACE || d.settings.window_y == PLATFORM_NO_PLACE) {
        return outer;
    }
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
    SetWindowPos(d.window, HWND_NOTOPMOST, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    ShowWindow(d.window, SW_SHOWNORMAL);
    d.windowed = win32_blit_make(win32_blit_target(), d.window, d.width, d.height, d.depth);
    return d.windowed;
}

void win32_window_mode_leave() {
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

void win32_window_mode_present(const PlatformImage& back, const PlatformGamma* gamma) {
    Win32Display& d = win32_display();
    Win32BlitTarget& t = win32_blit_target();
    RECT client;
    if (!GetClientRect(d.window, &client) || client.right <= 0 || client.bottom <= 0) return;
    POINT origin{0, 0};
    ClientToScreen(d.window, &origin);
    const PictureArea box = picture_fit(client.right, client.bottom, back.width, back.height, true);
    const LONG left = origin.x + box.x, top = origin.y + box.y;
    const LONG right = left + box.w, bottom = top + box.h;
    const LONG end_x = origin.x + client.right, end_y = origin.y + client.bottom;
    fill_black(t.primary, origin.x, origin.y, end_x, top);
    fill_black(t.primary, origin.x, bottom, end_x, end_y);
    fill_black(t.primary, origin.x, top, left, bottom);
    fill_black(t.primary, right, top, end_x, bottom);
    win32_blit_present(t, back, RECT{left, top, right, bottom}, gamma);
}

void win32_window_mode_min_size(MINMAXINFO* limits) {
    const Win32Display& d = win32_display();
    if (!d.window || !(GetWindowLongPtrA(d.window, GWL_STYLE) & WS_THICKFRAME)) return;
    const RECT work = work_area();
    const WindowFrame f = window_frame();
    limits->ptMinTrackSize.x = std::min<LONG>(d.width + f.left + f.right, work.right - work.left);
    limits->ptMinTrackSize.y = std::min<LONG>(d.height + f.top + f.bottom, work.bottom - work.top);
}

void win32_window_mode_placed() {
    Win32Display& d = win32_display();
    RECT outer, client;
    if (!d.windowed || !GetWindowRect(d.window, &outer) || !GetClientRect(d.window, &client)) {
        return;
    }
    d.settings.window_x = outer.left;
    d.settings.window_y = outer.top;
    d.settings.window_scale = std::clamp<int32_t>(
        std::min(client.right / d.width, client.bottom / d.height), 1, PLATFORM_SCALE_MAX);
    win32_settings_changed();
}
