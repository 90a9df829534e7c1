// The display window, DirectDraw 7's exclusive full-screen flip chain, Alt+Enter to a window,
// windows of callers on the normal cooperative level with a clipper, and the message pump.
#include "platform/win32/win32_audio.h"
#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_pixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* DISPLAY_CLASS = "DirectXClass";
constexpr const char* CALLER_CLASS = "VellanorWindow";
constexpr int32_t DEFAULT_REFRESH = 60;
constexpr uint8_t KEY_DOWN = 0x80;
constexpr uint64_t STATS_EVERY = 60; // presents between two VELLANOR_STATS lines

// A window presented into by blits: a primary surface on the normal cooperative level, clipped
// to the window, and a system-memory copy source in the desktop's format.
struct BlitTarget {
    HWND window;
    LPDIRECTDRAWSURFACE7 primary;
    LPDIRECTDRAWCLIPPER clipper;
    LPDIRECTDRAWSURFACE7 source;
    int32_t width, height;
    Win32PixelLayout layout;
};

// VELLANOR_STATS=FILE: every STATS_EVERY presents a line with the frames so far, the counter's
// time, the copy-and-flip time of the presents since the last line and the sound latency.
struct PresentStats {
    std::FILE* file;
    uint64_t presents;
    double present_ms_total, present_ms_max;
    double copy_ms_total; // of which the copy into the back buffer
};

struct DisplayExtras {
    std::vector<int32_t> events; // pending, oldest first
    Win32PixelLayout layout = WIN32_PIXELS_SAME;
    BlitTarget blit{};        // Alt+Enter's window, or the caller's window
    bool toggle_held = false; // Return was down with Alt at the last look
    PresentStats stats{};
};

DisplayExtras extras;

template <typename T> void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

void queue(int32_t event) {
    extras.events.push_back(event);
}

LRESULT CALLBACK display_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Win32Display& d = win32_display();
    switch (message) {
    case WM_ACTIVATE: {
        const bool active = LOWORD(wparam) != WA_INACTIVE;
        if (active != d.active) {
            d.active = active;
            if (!active) ++d.focus_losses;
            queue(active ? PLATFORM_EVENT_FOCUS_GAINED : PLATFORM_EVENT_FOCUS_LOST);
        }
        return 0;
    }
    case WM_CLOSE:
        queue(PLATFORM_EVENT_QUIT);
        return 0;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK caller_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) return 0; // the caller destroys its window
    return DefWindowProcA(window, message, wparam, lparam);
}

void register_class(const char* name, WNDPROC procedure) {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = name;
    RegisterClassExA(&c); // a second open finds the class registered: ignored
}

bool ensure_ddraw() {
    Win32Display& d = win32_display();
    if (d.ddraw) return true;
    void* object = nullptr;
    if (DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr) != DD_OK) return false;
    d.ddraw = static_cast<LPDIRECTDRAW7>(object);
    return true;
}

DDSURFACEDESC2 blank_description() {
    DDSURFACEDESC2 description;
    std::memset(&description, 0, sizeof description);
    description.dwSize = sizeof description;
    return description;
}

Win32PixelLayout layout_of(LPDIRECTDRAWSURFACE7 surface, int32_t picture_depth) {
    DDPIXELFORMAT format;
    std::memset(&format, 0, sizeof format);
    format.dwSize = sizeof format;
    if (surface->GetPixelFormat(&format) != DD_OK) return WIN32_PIXELS_SAME;
    return win32_pixel_layout(picture_depth, static_cast<int32_t>(format.dwRGBBitCount),
                              format.dwRBitMask, format.dwGBitMask, format.dwBBitMask);
}

void clear_surface(LPDIRECTDRAWSURFACE7 surface) {
    if (!surface) return;
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0;
    surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// Copies the picture into `surface` through Lock; the surface's result code.
HRESULT copy_into(LPDIRECTDRAWSURFACE7 surface, const PlatformImage& picture,
                  Win32PixelLayout layout, const PlatformGamma* gamma) {
    DDSURFACEDESC2 description = blank_description();
    HRESULT result = surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
    if (result != DD_OK) return result;
    PlatformImage clipped = picture;
    clipped.width = std::min<int32_t>(picture.width, static_cast<int32_t>(description.dwWidth));
    clipped.height = std::min<int32_t>(picture.height, static_cast<int32_t>(description.dwHeight));
    win32_copy_picture(clipped, static_cast<uint8_t*>(description.lpSurface),
                       static_cast<int32_t>(description.lPitch), layout, gamma);
    surface->Unlock(nullptr);
    return DD_OK;
}

// --- blit targets: a window on the normal cooperative level ---

void blit_target_release(BlitTarget& t) {
    release(t.source);
    release(t.clipper);
    release(t.primary);
    t = BlitTarget{};
}

bool blit_target_make(BlitTarget& t, HWND window, int32_t width, int32_t height,
                      int32_t picture_depth) {
    Win32Display& d = win32_display();
    if (!ensure_ddraw()) return false;
    if (d.ddraw->SetCooperativeLevel(window, DDSCL_NORMAL) != DD_OK) return false;
    t.window = window;
    t.width = width;
    t.height = height;
    DDSURFACEDESC2 description = blank_description();
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    bool ok = d.ddraw->CreateSurface(&description, &t.primary, nullptr) == DD_OK &&
              d.ddraw->CreateClipper(0, &t.clipper, nullptr) == DD_OK &&
              t.clipper->SetHWnd(0, window) == DD_OK && t.primary->SetClipper(t.clipper) == DD_OK;
    if (ok) {
        description = blank_description();
        description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        description.dwWidth = static_cast<DWORD>(width);
        description.dwHeight = static_cast<DWORD>(height);
        ok = d.ddraw->CreateSurface(&description, &t.source, nullptr) == DD_OK;
    }
    if (!ok) {
        blit_target_release(t);
        return false;
    }
    t.layout = layout_of(t.source, picture_depth);
    return true;
}

void blit_present(BlitTarget& t, const PlatformImage& picture, RECT destination,
                  const PlatformGamma* gamma) {
    if (copy_into(t.source, picture, t.layout, gamma) != DD_OK) return;
    RECT source{0, 0, picture.width, picture.height};
    HRESULT result = t.primary->Blt(&destination, t.source, &source, DDBLT_WAIT, nullptr);
    if (result == DDERR_SURFACELOST) t.primary->Restore();
}

// --- the exclusive full-screen display ---

void release_flip_chain() {
    Win32Display& d = win32_display();
    if (d.primary && d.back) d.primary->DeleteAttachedSurface(0, nullptr);
    release(d.back);
    release(d.primary);
}

bool make_flip_chain() {
    Win32Display& d = win32_display();
    DDSURFACEDESC2 description = blank_description();
    description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    description.dwBackBufferCount = 1;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if (d.ddraw->CreateSurface(&description, &d.primary, nullptr) != DD_OK) return false;
    DDSCAPS2 caps;
    std::memset(&caps, 0, sizeof caps);
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    if (d.primary->GetAttachedSurface(&caps, &d.back) != DD_OK) return false;
    extras.layout = layout_of(d.back, d.depth);
    clear_surface(d.back);
    clear_surface(d.primary);
    return true;
}

bool enter_full_screen() {
    Win32Display& d = win32_display();
    if (d.ddraw->SetCooperativeLevel(d.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK) {
        return false;
    }
    if (d.ddraw->SetDisplayMode(static_cast<DWORD>(d.width), static_cast<DWORD>(d.height),
                                static_cast<DWORD>(d.depth), static_cast<DWORD>(d.refresh_rate),
                                0) != DD_OK) {
        return false;
    }
    return make_flip_chain();
}

void leave_full_screen() {
    Win32Display& d = win32_display();
    release_flip_chain();
    if (d.ddraw) {
        d.ddraw->RestoreDisplayMode();
        d.ddraw->SetCooperativeLevel(d.window, DDSCL_NORMAL);
    }
}

// Alt+Enter: the full-screen display becomes a window of twice the mode's size, and back.
void toggle_windowed() {
    Win32Display& d = win32_display();
    if (!d.windowed) {
        leave_full_screen();
        RECT frame{0, 0, d.width * 2, d.height * 2};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        AdjustWindowRect(&frame, style, FALSE);
        SetWindowLongPtrA(d.window, GWL_STYLE, static_cast<LONG_PTR>(style | WS_VISIBLE));
        SetWindowPos(d.window, HWND_NOTOPMOST, 0, 0, frame.right - frame.left,
                     frame.bottom - frame.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        d.windowed = blit_target_make(extras.blit, d.window, d.width, d.height, d.depth);
        if (d.windowed) return;
    }
    blit_target_release(extras.blit);
    d.windowed = false;
    SetWindowLongPtrA(d.window, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
    if (!enter_full_screen()) d.lost = true; // the next present reports the display lost
    ShowWindow(d.window, SW_SHOWMAXIMIZED);
}

// Alt+Enter and Alt+F4 from the keyboard device: the window takes no keyboard messages.
void check_system_keys() {
    const uint8_t* keys = win32_input_update();
    const bool alt = (keys[DIK_LMENU] | keys[DIK_RMENU]) & KEY_DOWN;
    const bool toggle = alt && (keys[DIK_RETURN] & KEY_DOWN);
    if (toggle && !extras.toggle_held) toggle_windowed();
    extras.toggle_held = toggle;
    if (alt && (keys[DIK_F4] & KEY_DOWN)) queue(PLATFORM_EVENT_QUIT);
}

void stats_open() {
    const char* path = std::getenv("VELLANOR_STATS");
    if (path && *path && !extras.stats.file) extras.stats.file = std::fopen(path, "w");
}

void stats_count(int64_t began, int64_t copied) {
    PresentStats& s = extras.stats;
    if (!s.file) return;
    win32_audio_probe();
    const double frequency = static_cast<double>(win32_frequency());
    const int64_t now = win32_counter();
    const double ms = static_cast<double>(now - began) * 1000.0 / frequency;
    s.copy_ms_total += static_cast<double>(copied - began) * 1000.0 / frequency;
    s.present_ms_total += ms;
    s.present_ms_max = std::max(s.present_ms_max, ms);
    if (++s.presents % STATS_EVERY != 0) return;
    const Win32AudioLatency sound = win32_audio_latency();
    std::fprintf(s.file,
                 "vellanor: frames %llu at %.6f s present mean %.3f ms max %.3f ms "
                 "sound %d mean %.1f ms min %.1f ms max %.1f ms copy mean %.3f ms\n",
                 static_cast<unsigned long long>(s.presents), static_cast<double>(now) / frequency,
                 s.present_ms_total / STATS_EVERY, s.present_ms_max, sound.count,
                 sound.count ? sound.total_ms / sound.count : 0.0, sound.min_ms, sound.max_ms,
                 s.copy_ms_total / STATS_EVERY);
    std::fflush(s.file);
    s.copy_ms_total = 0;
    s.present_ms_total = 0;
    s.present_ms_max = 0;
}

// Waits for the frame's slot when the present came back sooner than the display's period.
void pace_frame() {
    Win32Display& d = win32_display();
    const int64_t due = win32_pace(&d.last_present, win32_counter(), d.frame_ticks);
    if (due == 0) return;
    const int64_t frequency = win32_frequency();
    for (;;) {
        const int64_t left = due - win32_counter();
        if (left <= 0) return;
        // Sleep the whole milliseconds left (timeBeginPeriod(1) makes Sleep that fine; the
        // schedule is absolute, so a late wake-up does not shift the frames after it), then
        // spin on the counter for the rest.
        const int64_t left_ms = left * 1000 / frequency;
        if (left_ms >= 1) Sleep(static_cast<DWORD>(left_ms));
    }
}

void display_reset() {
    Win32Display& d = win32_display();
    LPDIRECTDRAW7 ddraw = d.ddraw;
    const bool active = d.active;
    const uint32_t losses = d.focus_losses;
    d = Win32Display{};
    d.ddraw = ddraw;
    d.active = active; // kept across a close, as the display's own flag is
    d.focus_losses = losses;
}

} // namespace

Win32Display& win32_display() {
    static Win32Display display{};
    return display;
}

bool win32_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                        int32_t refresh_rate) {
    win32_display_close();
    Win32Display& d = win32_display();
    if (!ensure_ddraw()) return false;
    register_class(DISPLAY_CLASS, display_proc);
    d.width = width;
    d.height = height;
    d.depth = depth;
    d.refresh_rate = refresh_rate;
    d.window = CreateWindowExA(0, DISPLAY_CLASS, title, WS_OVERLAPPED, 0, 0, width, height, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!d.window) return false;
    ShowCursor(FALSE);
    if (!enter_full_screen()) {
        win32_display_close();
        return false;
    }
    ShowWindow(d.window, SW_SHOWMAXIMIZED);
    SetForegroundWindow(d.window);
    const int32_t hertz = refresh_rate > 0 ? refresh_rate : DEFAULT_REFRESH;
    d.frame_ticks = win32_frequency() / hertz;
    d.last_present = 0;
    win32_input_attach(d.window);
    stats_open();
    return true;
}

void win32_display_close() {
    Win32Display& d = win32_display();
    if (!d.window) return;
    win32_input_detach();
    blit_target_release(extras.blit);
    leave_full_screen();
    DestroyWindow(d.window);
    extras.events.clear();
    display_reset();
}

PlatformWindow* win32_display_window() {
    return reinterpret_cast<PlatformWindow*>(win32_display().window);
}

int32_t win32_present(const PlatformImage* back, const PlatformGamma* gamma) {
    Win32Display& d = win32_display();
    if (!d.window || !back) return PLATFORM_PRESENT_FAILED;
    check_system_keys();
    if (d.windowed) {
        RECT client;
        GetClientRect(d.window, &client);
        POINT origin{0, 0};
        ClientToScreen(d.window, &origin);
        OffsetRect(&client, origin.x, origin.y);
        blit_present(extras.blit, *back, client, gamma);
        pace_frame();
        return PLATFORM_PRESENT_OK;
    }
    if (d.lost || !d.back) return PLATFORM_PRESENT_LOST;
    const int64_t began = win32_counter();
    HRESULT result = copy_into(d.back, *back, extras.layout, gamma);
    const int64_t copied = win32_counter();
    if (result == DD_OK) result = d.primary->Flip(nullptr, DDFLIP_WAIT);
    stats_count(began, copied);
    pace_frame();
    if (result == DDERR_SURFACELOST) {
        d.lost = true;
        return PLATFORM_PRESENT_LOST;
    }
    return result == DD_OK ? PLATFORM_PRESENT_OK : PLATFORM_PRESENT_FAILED;
}

void win32_frame_skipped() {
    pace_frame(); // in the background the game keeps the display's rate, without spinning
}

bool win32_display_restore() {
    Win32Display& d = win32_display();
    if (!d.window || d.windowed) return false;
    d.ddraw->SetDisplayMode(static_cast<DWORD>(d.width), static_cast<DWORD>(d.height),
                            static_cast<DWORD>(d.depth), static_cast<DWORD>(d.refresh_rate), 0);
    if (!d.primary) {
        d.ddraw->SetCooperativeLevel(d.window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        make_flip_chain();
    }
    d.ddraw->RestoreAllSurfaces();
    ShowWindow(d.window, SW_SHOWMAXIMIZED);
    d.lost = d.primary == nullptr || d.primary->IsLost() != DD_OK;
    return !d.lost;
}

int32_t win32_next_event() {
    if (extras.events.empty()) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    if (extras.events.empty()) return PLATFORM_EVENT_NONE;
    const int32_t event = extras.events.front();
    extras.events.erase(extras.events.begin());
    return event;
}

PlatformWindow* win32_window_create(const char* title, int32_t width, int32_t height) {
    register_class(CALLER_CLASS, caller_proc);
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window =
        CreateWindowExA(0, CALLER_CLASS, title ? title : "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                        nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window) ShowWindow(window, SW_SHOWNORMAL);
    return reinterpret_cast<PlatformWindow*>(window);
}

void win32_window_destroy(PlatformWindow* window) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    if (extras.blit.window == hwnd && !win32_display().windowed) blit_target_release(extras.blit);
    if (hwnd) DestroyWindow(hwnd);
}

bool win32_window_rect(PlatformWindow* window, PlatformRect* rect) {
    RECT r;
    if (!window || !GetWindowRect(reinterpret_cast<HWND>(window), &r)) return false;
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

int32_t win32_window_depth(PlatformWindow* window) {
    HDC dc = GetDC(reinterpret_cast<HWND>(window));
    if (!dc) return 0;
    const int32_t depth = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(reinterpret_cast<HWND>(window), dc);
    return depth;
}

void win32_present_windowed(PlatformWindow* window, const PlatformImage* back,
                            const PlatformRect* destination, const PlatformGamma* gamma) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    if (!hwnd || !back || !destination) return;
    BlitTarget& t = extras.blit;
    if (t.window != hwnd || t.width != back->width || t.height != back->height) {
        blit_target_release(t);
        if (!blit_target_make(t, hwnd, back->width, back->height, back->depth)) return;
    }
    MSG message; // the caller's loop serves its window; this keeps a test's window drawn
    while (PeekMessageA(&message, hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    RECT r{destination->left, destination->top, destination->right, destination->bottom};
    blit_present(t, *back, r, gamma);
}
