// The display window: opened in the exclusive full-screen mode or as a window as the player
// chose, presented into and paced, Alt+Enter and Alt+F4 seen on the keyboard, closed.
#include "platform/win32/win32_display_loss.h"
#include "platform/win32/win32_display_parts.h"

namespace {

constexpr const char* DISPLAY_CLASS = "DirectXClass";

struct DisplayKeys {
    bool toggle_held; // Return was down with Alt at the last look
};

DisplayKeys display_keys{};

// The last present's gamma ramp, to show its picture again while paused.
struct LastGamma {
    PlatformGamma ramp;
    bool given;
};

LastGamma last_gamma{};

// Alt+Enter, Alt+F4 and the host's keys from the keyboard device: the window takes no keyboard
// messages.
void check_system_keys(const PlatformImage* back, const PlatformGamma* gamma) {
    const uint8_t* keys = win32_input_update();
    win32_host_keys_check(back, gamma);
    const bool alt = (keys[DIK_LMENU] | keys[DIK_RMENU]) & PLATFORM_KEY_DOWN;
    const bool toggle = alt && (keys[DIK_RETURN] & PLATFORM_KEY_DOWN);
    if (toggle && !display_keys.toggle_held) win32_window_mode_toggle();
    display_keys.toggle_held = toggle;
    if (!toggle && !alt) win32_window_mode_explain();
    if (alt && (keys[DIK_F4] & PLATFORM_KEY_DOWN)) win32_queue_event(PLATFORM_EVENT_QUIT);
}

int64_t pacer_counter(void*) {
    return win32_counter();
}

void pacer_sleep_until(void*, int64_t counter) {
    win32_sleep_until(counter);
}

// Waits for the frame's slot when the present came back sooner than the display's period.
void pace_frame() {
    frame_pacer_wait(&win32_display().pacer, {pacer_counter, pacer_sleep_until, nullptr});
}

void display_reset() {
    Win32Display& d = win32_display();
    Win32Display kept = d;
    d = Win32Display{};
    d.ddraw = kept.ddraw;
    d.active = kept.active; // kept across a close, as the display's own flag is
    d.focus_losses = kept.focus_losses;
    d.cursor_hidden = kept.cursor_hidden;
    d.settings = kept.settings;
    d.changed = kept.changed;
}

// The full-screen mode, or the window when the player asked for one.
bool show_display() {
    Win32Display& d = win32_display();
    if (d.settings.start_mode == PLATFORM_START_WINDOW) return win32_window_mode_enter();
    if (!d.cursor_hidden) ShowCursor(FALSE);
    d.cursor_hidden = true;
    if (!win32_full_screen_enter()) return false;
    ShowWindow(d.window, SW_SHOWMAXIMIZED);
    return true;
}

} // namespace

Win32Display& win32_display() {
    static Win32Display display = [] {
        Win32Display d{};
        d.settings = platform_default_settings();
        return d;
    }();
    return display;
}

void win32_configure(const PlatformSettings* settings, PlatformSettingsChanged changed) {
    Win32Display& d = win32_display();
    d.settings = settings ? *settings : platform_default_settings();
    d.changed = changed;
    win32_host_sound_settings();
}

void win32_settings_changed() {
    const Win32Display& d = win32_display();
    if (d.changed) d.changed(&d.settings);
}

void win32_display_title(const char* title) {
    const Win32Display& d = win32_display();
    if (d.window) SetWindowTextA(d.window, title ? title : "");
}

bool win32_display_open(int32_t width, int32_t height, int32_t depth, const char* title,
                        int32_t refresh_rate) {
    win32_display_close();
    Win32Display& d = win32_display();
    if (!win32_ddraw_ready()) return false;
    win32_register_class(DISPLAY_CLASS, win32_display_proc);
    d.width = width;
    d.height = height;
    d.depth = depth;
    d.refresh_rate = refresh_rate;
    d.window = CreateWindowExA(0, DISPLAY_CLASS, title, WS_OVERLAPPED, 0, 0, width, height, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!d.window) return false;
    if (!show_display()) {
        win32_display_close();
        return false;
    }
    SetForegroundWindow(d.window);
    d.pacer =
        frame_pacer_make(win32_frequency(), refresh_rate, FRAME_PACER_SPIN_US, win32_counter());
    win32_input_attach(d.window);
    return true;
}

void win32_display_close() {
    Win32Display& d = win32_display();
    if (!d.window) return;
    win32_input_detach();
    win32_window_mode_leave();
    win32_full_screen_leave();
    DestroyWindow(d.window);
    win32_clear_events();
    display_reset();
}

PlatformWindow* win32_display_window() {
    return reinterpret_cast<PlatformWindow*>(win32_display().window);
}

int32_t win32_present(const PlatformImage* back, const PlatformGamma* gamma) {
    Win32Display& d = win32_display();
    if (!d.window || !back) return PLATFORM_PRESENT_FAILED;
    check_system_keys(back, gamma); // a screenshot is of the game's own picture
    last_gamma.given = gamma != nullptr;
    if (gamma) last_gamma.ramp = *gamma;
    const PlatformImage shown = win32_host_overlay(*back);
    if (d.windowed) {
        win32_window_mode_present(shown, gamma);
        win32_loss_presented(&shown, gamma);
        pace_frame();
        return PLATFORM_PRESENT_OK;
    }
    if (d.lost || !d.back) {
        win32_loss_presented(nullptr, gamma);
        return PLATFORM_PRESENT_LOST;
    }
    const int32_t result = win32_full_screen_present(shown, gamma);
    win32_loss_presented(result == PLATFORM_PRESENT_OK ? &shown : nullptr, gamma);
    pace_frame();
    return result;
}

// In the background nothing is shown, but the frame keeps the display's rate, without spinning.
void win32_frame_skipped() {
    win32_loss_presented(nullptr, nullptr);
    pace_frame();
}

// One frame of the host's pause, the game held in the pump: the keys looked at (P or Pause ends
// it, Alt+F4 quits), the last picture shown again under the banner where it can be seen (in a
// window, or full screen while active), in the display's slot. Not one of the game's frames.
void win32_display_hold_frame() {
    Win32Display& d = win32_display();
    if (!d.window) return;
    check_system_keys(nullptr, nullptr);
    const PlatformImage last = win32_host_overlay_last();
    const PlatformGamma* gamma = last_gamma.given ? &last_gamma.ramp : nullptr;
    if (last.pixels && d.windowed) {
        win32_window_mode_present(last, gamma);
    } else if (last.pixels && d.active && !d.lost && d.back) {
        win32_full_screen_present(last, gamma);
    }
    pace_frame();
}

bool win32_display_restore() {
    Win32Display& d = win32_display();
    if (!d.window || d.windowed) return false;
    return win32_full_screen_restore();
}
