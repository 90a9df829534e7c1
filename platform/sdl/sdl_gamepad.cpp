// Game controllers as keys: the D-pad and left stick as the arrows, A and Start as space, B and
// Back as Escape, held in a scan-code state of their own that the keyboard's is combined with.
#include "platform/key_codes.h"
#include "platform/sdl/sdl_internal.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t MAX_PADS = 8;
// The stick counts as pushed beyond PRESS and as let go within RELEASE, so that a stick held
// near the threshold does not chatter.
constexpr int32_t STICK_PRESS = 16384;
constexpr int32_t STICK_RELEASE = 8192;

// What on a pad can hold a key: its buttons, and the four directions of the left stick.
enum PadSource : uint32_t {
    SOURCE_DPAD_UP,
    SOURCE_DPAD_DOWN,
    SOURCE_DPAD_LEFT,
    SOURCE_DPAD_RIGHT,
    SOURCE_A,
    SOURCE_START,
    SOURCE_B,
    SOURCE_BACK,
    SOURCE_STICK_UP,
    SOURCE_STICK_DOWN,
    SOURCE_STICK_LEFT,
    SOURCE_STICK_RIGHT,
    SOURCE_COUNT,
};

constexpr uint8_t KEY_OF_SOURCE[SOURCE_COUNT] = {
    SCAN_UP,     SCAN_DOWN,   SCAN_LEFT, SCAN_RIGHT, SCAN_SPACE, SCAN_SPACE,
    SCAN_ESCAPE, SCAN_ESCAPE, SCAN_UP,   SCAN_DOWN,  SCAN_LEFT,  SCAN_RIGHT,
};

struct Pad {
    SDL_GameController* controller; // null: a free entry
    SDL_JoystickID id;
    uint32_t held; // bit per PadSource
};

struct GamepadState {
    Pad pads[MAX_PADS];
    uint8_t keys[PLATFORM_KEY_COUNT];   // 0x80 while any pad holds the key
    uint8_t tapped[PLATFORM_KEY_COUNT]; // pressed since the last read
};

GamepadState& gamepads() {
    static GamepadState g{};
    return g;
}

Pad* pad_of(SDL_JoystickID id) {
    for (Pad& p : gamepads().pads) {
        if (p.controller && p.id == id) return &p;
    }
    return nullptr;
}

// The keys as all pads hold them; a key newly held is also latched for the next read.
void update_keys() {
    GamepadState& g = gamepads();
    uint8_t keys[PLATFORM_KEY_COUNT] = {};
    for (const Pad& p : g.pads) {
        if (!p.controller) continue;
        for (uint32_t s = 0; s < SOURCE_COUNT; ++s) {
            if (p.held & (1u << s)) keys[KEY_OF_SOURCE[s]] = 0x80;
        }
    }
    for (int32_t k = 0; k < PLATFORM_KEY_COUNT; ++k) {
        if (keys[k] && !g.keys[k]) g.tapped[k] = 0x80;
    }
    std::memcpy(g.keys, keys, sizeof keys);
}

void set_source(Pad& p, uint32_t source, bool on) {
    if (on) {
        p.held |= 1u << source;
    } else {
        p.held &= ~(1u << source);
    }
}

int32_t source_of_button(uint8_t button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return SOURCE_DPAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return SOURCE_DPAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return SOURCE_DPAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return SOURCE_DPAD_RIGHT;
    case SDL_CONTROLLER_BUTTON_A:
        return SOURCE_A;
    case SDL_CONTROLLER_BUTTON_START:
        return SOURCE_START;
    case SDL_CONTROLLER_BUTTON_B:
        return SOURCE_B;
    case SDL_CONTROLLER_BUTTON_BACK:
        return SOURCE_BACK;
    default:
        return -1;
    }
}

// One stick axis: `negative` and `positive` are the sources of its two directions.
void set_axis(Pad& p, int32_t value, uint32_t negative, uint32_t positive) {
    const bool was_negative = p.held & (1u << negative), was_positive = p.held & (1u << positive);
    set_source(p, negative, value < -STICK_PRESS || (was_negative && value < -STICK_RELEASE));
    set_source(p, positive, value > STICK_PRESS || (was_positive && value > STICK_RELEASE));
}

// What the pad holds as it is opened: a button already down when it is plugged in counts.
uint32_t held_now(SDL_GameController* controller) {
    Pad p{controller, 0, 0};
    for (int32_t b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const int32_t source = source_of_button(static_cast<uint8_t>(b));
        if (source >= 0 &&
            SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b))) {
            set_source(p, static_cast<uint32_t>(source), true);
        }
    }
    set_axis(p, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX), SOURCE_STICK_LEFT,
             SOURCE_STICK_RIGHT);
    set_axis(p, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY), SOURCE_STICK_UP,
             SOURCE_STICK_DOWN);
    return p.held;
}

void open_pad(int32_t device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pad_of(id)) { // already open: SDL counts one more reference, give it back
        SDL_GameControllerClose(controller);
        return;
    }
    for (Pad& p : gamepads().pads) {
        if (!p.controller) {
            p = {controller, id, held_now(controller)};
            update_keys();
            return;
        }
    }
    SDL_GameControllerClose(controller); // more pads than we keep
}

void close_pad(Pad& p) {
    SDL_GameControllerClose(p.controller);
    p = {};
    update_keys();
}

} // namespace

void sdl_gamepad_init() {
    // Pads are read while the window is in the background too, so that a button let go there
    // is not left held.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); // no pads without it, the game runs on
}

bool sdl_gamepad_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        open_pad(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (Pad* p = pad_of(e.cdevice.which)) close_pad(*p);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad* p = pad_of(e.cbutton.which);
        const int32_t source = source_of_button(e.cbutton.button);
        if (!p || source < 0) return true;
        set_source(*p, static_cast<uint32_t>(source), e.type == SDL_CONTROLLERBUTTONDOWN);
        update_keys();
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Pad* p = pad_of(e.caxis.which);
        if (!p) return true;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            set_axis(*p, e.caxis.value, SOURCE_STICK_LEFT, SOURCE_STICK_RIGHT);
        } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            set_axis(*p, e.caxis.value, SOURCE_STICK_UP, SOURCE_STICK_DOWN);
        }
        update_keys();
        return true;
    }
    default:
        return false;
    }
}

void sdl_gamepad_read(uint8_t state[PLATFORM_KEY_COUNT]) {
    GamepadState& g = gamepads();
    for (int32_t k = 0; k < PLATFORM_KEY_COUNT; ++k) state[k] |= g.keys[k] | g.tapped[k];
    std::memset(g.tapped, 0, sizeof g.tapped);
}

void sdl_gamepad_quit() {
    for (Pad& p : gamepads().pads) {
        if (p.controller) close_pad(p);
    }
}
