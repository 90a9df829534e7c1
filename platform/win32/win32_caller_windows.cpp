// Windows owned by a caller (screen_open_windowed, examples, tests): made, measured and presented
// into on DirectDraw's normal cooperative level through the shared blit target.
#include "platform/win32/win32_display_parts.h"

namespace {

// Makes plain overlapped windows for a caller and draws its pictures into them. A PlatformWindow
// is just the HWND under another type, so no separate record is kept or freed. These windows share
// the single blit target, which is made on the first present into a window; presenting by turns
// into two windows, or in changing sizes, rebuilds it each time.
constexpr const char* CALLER_CLASS = "VellanorWindow";

LRESULT CALLBACK caller_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) return 0; // the caller destroys its window
    return DefWindowProcA(window, message, wparam, lparam);
}

} // namespace

PlatformWindow* win32_window_create(const char* title, int32_t width, int32_t height) {
    win32_register_class(CALLER_CLASS, caller_proc);
    RECT frame{0, 0, width, height};
    // width and height are the client area; the borders and title grow the rectangle and make left
    // and top negative, so the outer size is taken as a difference of edges.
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
    Win32BlitTarget& t = win32_blit_target();
    // While the display itself is windowed the target is left alone; otherwise it is released
    // before its window goes.
    if (t.window == hwnd && !win32_display().windowed) win32_blit_release(t);
    if (hwnd) DestroyWindow(hwnd);
}

bool win32_window_rect(PlatformWindow* window, PlatformRect* rect) {
    RECT r;
    // The rectangle is the outer frame in screen coordinates; on failure the caller's rectangle is
    // left untouched.
    if (!window || !GetWindowRect(reinterpret_cast<HWND>(window), &r)) return false;
    *rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

int32_t win32_window_depth(PlatformWindow* window) {
    // For a null window GetDC gives the whole screen's DC, so the result is then the screen's
    // depth.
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
    Win32BlitTarget& t = win32_blit_target();
    if (t.window != hwnd || t.width != back->width || t.height != back->height) {
        win32_blit_release(t);
        if (!win32_blit_make(t, hwnd, back->width, back->height, back->depth)) return;
    }
    MSG message; // the caller's loop serves its window; this keeps a test's window drawn
    while (PeekMessageA(&message, hwnd, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    // Blt onto the primary surface takes screen coordinates, so the destination must be given in
    // them, not relative to the window.
    RECT r{destination->left, destination->top, destination->right, destination->bottom};
    win32_blit_present(t, *back, r, gamma);
}
