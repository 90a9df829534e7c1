// The message pump: the display window's procedure, the events it queues for next_event, and
// the window classes.
#include "platform/win32/win32_display_loss.h"
#include "platform/win32/win32_display_parts.h"

#include <vector>

namespace {

// Window messages become platform events in one shared queue, from which win32_next_event takes
// the oldest at each call. It pumps messages only when that queue is empty; dispatching them runs
// win32_display_proc, which queues focus and quit events and passes sizing messages to the window
// mode. The queue has no lock, so its users must share one thread.
std::vector<int32_t>& events() { // pending, oldest first
    static std::vector<int32_t> queue;
    return queue;
}

void activate(bool active) {
    Win32Display& d = win32_display();
    // A click can report activation for a window that is already active; without this test the
    // repeat would queue a second event.
    if (active == d.active) return;
    d.active = active;
    if (!active) ++d.focus_losses;
    win32_queue_event(active ? PLATFORM_EVENT_FOCUS_GAINED : PLATFORM_EVENT_FOCUS_LOST);
}

} // namespace

LRESULT CALLBACK win32_display_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_ACTIVATE:
        activate(LOWORD(wparam) != WA_INACTIVE);
        return 0;
    case WM_CLOSE:
        win32_queue_event(PLATFORM_EVENT_QUIT);
        return 0;
    case WM_SETCURSOR: // no pointer over the picture; the frame's own in a window
        if (win32_display().windowed && LOWORD(lparam) != HTCLIENT) break;
        SetCursor(nullptr);
        return TRUE;
    case WM_GETMINMAXINFO:
        win32_window_mode_min_size(reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
    case WM_ENTERSIZEMOVE:
        win32_window_mode_sizing(true);
        return 0;
    case WM_EXITSIZEMOVE:
        win32_window_mode_sizing(false);
        return 0;
    case WM_SIZE:
        if (wparam != SIZE_MINIMIZED) win32_window_mode_placed();
        break;
    case WM_MOVE:
        win32_window_mode_placed();
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void win32_register_class(const char* name, WNDPROC procedure) {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hIcon = LoadIconA(c.hInstance, MAKEINTRESOURCEA(WIN32_ICON_RESOURCE));
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = name;
    RegisterClassExA(&c); // a second open finds the class registered: ignored
}

void win32_queue_event(int32_t event) {
    events().push_back(event);
}

void win32_clear_events() {
    events().clear();
}

// While the host's pause holds, the pump does not answer NONE: the game stays inside
// screen_flip, its frame neither presented nor counted, while the pause's frames show the last
// picture under the banner. A quit, a display loss or a focus change is still answered at once;
// the game's next call comes back here while the pause lasts.
int32_t win32_next_event() {
    std::vector<int32_t>& queue = events();
    for (;;) {
        if (win32_loss_poll()) win32_queue_event(PLATFORM_EVENT_DISPLAY_LOST);
        if (queue.empty()) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        if (!queue.empty()) break;
        if (!win32_host_paused() || !win32_display().window) return PLATFORM_EVENT_NONE;
        win32_display_hold_frame();
    }
    const int32_t event = queue.front();
    queue.erase(queue.begin());
    return event;
}
