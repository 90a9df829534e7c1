// The SDL host's event pump: focus, the host's pause (held here), quit (window, Alt+F4, a quit
// signal), device loss, keys, game controllers, Alt+Enter and the host's own keys.
#include "platform/host_keys.h"
#include "platform/key_latch.h"
#include "platform/sdl/sdl_internal.h"

#include <cstdint>

namespace {

struct EventState {
    bool focused; // the display window has the keyboard focus
    bool active;  // as last reported to the game
    uint32_t focus_losses;
    KeyLatch keys;
};

EventState& events() {
    static EventState e{};
    return e;
}

// The event the game sees when the window's focus changed. The host's pause is not one: it holds
// the game in the pump instead (sdl_next_event).
int32_t focus_event() {
    EventState& s = events();
    const bool now = s.focused;
    if (now == s.active) return PLATFORM_EVENT_NONE;
    s.active = now;
    if (now) return PLATFORM_EVENT_FOCUS_GAINED;
    ++s.focus_losses;
    key_latch_release_all(s.keys); // keys let go elsewhere never come up here
    return PLATFORM_EVENT_FOCUS_LOST;
}

int32_t translate_window_event(const SDL_WindowEvent& w) {
    EventState& s = events();
    SDL_Window* display = sdl_display_sdl_window();
    if (!display || w.windowID != SDL_GetWindowID(display)) return PLATFORM_EVENT_NONE;
    sdl_display_window_event(w);
    switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        s.focused = true;
        return focus_event();
    case SDL_WINDOWEVENT_FOCUS_LOST:
        s.focused = false;
        return focus_event();
    case SDL_WINDOWEVENT_CLOSE:
        return PLATFORM_EVENT_QUIT;
    default:
        return PLATFORM_EVENT_NONE;
    }
}

// Handles one SDL event; the platform event it means, or NONE.
int32_t translate(const SDL_Event& e) {
    EventState& s = events();
    if (sdl_gamepad_event(e)) return PLATFORM_EVENT_NONE;
    switch (e.type) {
    case SDL_QUIT:
        return PLATFORM_EVENT_QUIT;
    case SDL_WINDOWEVENT:
        return translate_window_event(e.window);
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        return sdl_display_mark_lost() ? PLATFORM_EVENT_DISPLAY_LOST : PLATFORM_EVENT_NONE;
    case SDL_KEYDOWN:
        if (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0 &&
            !e.key.repeat && sdl_display_sdl_window()) {
            sdl_display_toggle_fullscreen();
            return PLATFORM_EVENT_NONE;
        }
        {
            const int32_t dik = sdl_dik_from_scancode(e.key.keysym.scancode);
            key_latch_set(s.keys, dik, true);
            const bool plain = (e.key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) == 0;
            if (!e.key.repeat && plain) sdl_host_key_down(dik);
            return PLATFORM_EVENT_NONE;
        }
    case SDL_KEYUP:
        key_latch_set(s.keys, sdl_dik_from_scancode(e.key.keysym.scancode), false);
        return PLATFORM_EVENT_NONE;
    default:
        return PLATFORM_EVENT_NONE;
    }
}

} // namespace

void sdl_events_display_shown() {
    EventState& s = events();
    s.focused = true; // showing the window makes it the active one
    s.active = true;
}

// While the host's pause holds, the pump does not answer NONE: the game stays inside
// screen_flip, its frame neither presented nor counted, while the pause's frames show the last
// picture under the banner at the display's rate. A quit, a display loss or a focus change is
// still answered at once; the game's next call comes back here while the pause lasts.
int32_t sdl_next_event() {
    for (;;) {
        if (sdl_take_quit_signal()) return PLATFORM_EVENT_QUIT;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            const int32_t kind = translate(e);
            if (kind != PLATFORM_EVENT_NONE) return kind;
        }
        if (!sdl_host_paused() || !sdl_display_sdl_window()) return PLATFORM_EVENT_NONE;
        sdl_display_hold_frame();
    }
}

bool sdl_has_focus() {
    return events().active;
}

uint32_t sdl_focus_losses() {
    return events().focus_losses;
}

// The keyboard's keys and the pads' together: a key reads as down while either holds it; the
// settings' remapped keys read as the arrows too.
void sdl_key_state(uint8_t state[PLATFORM_KEY_COUNT]) {
    key_latch_read(events().keys, state);
    sdl_gamepad_read(state);
    host_keys_remap_arrows(sdl_settings(), state);
}
