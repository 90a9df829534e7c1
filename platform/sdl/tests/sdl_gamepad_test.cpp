// Game controllers on the SDL host, through SDL's virtual joystick under the offscreen driver:
// buttons and the left stick read as keys, combined with the keyboard, plugged in during play.
#include "platform/sdl/tests/sdl_fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace screen_fixture;

namespace {

constexpr int32_t DIK_ESCAPE = 1, DIK_SPACE = 57, DIK_UP = 200, DIK_LEFT = 203, DIK_RIGHT = 205,
                  DIK_DOWN = 208;

// A virtual game controller plugged in for the life of the object.
struct VirtualPad {
    int32_t index = -1;
    SDL_Joystick* joystick = nullptr;

    VirtualPad() {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) joystick = SDL_JoystickOpen(index);
    }
    ~VirtualPad() { unplug(); }
    void unplug() {
        if (joystick) SDL_JoystickClose(joystick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        joystick = nullptr;
        index = -1;
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis a, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick, a, value);
    }
};

class SdlGamepad : public SdlTest {
  protected:
    void SetUp() override {
        SdlTest::SetUp();
        ASSERT_EQ(screen_open(640, 480, 16, "Vellanor"), 1) << SDL_GetError();
    }
};

// A pad plugged in and seen by the platform, as at the next frame of the game.
class SdlGamepadPlugged : public SdlGamepad {
  protected:
    void SetUp() override {
        SdlGamepad::SetUp();
        ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
        screen_flip();
    }
    VirtualPad pad;
};

// The key state after the events so far have been pumped.
bool down_after_flip(int32_t dik) {
    screen_flip();
    uint8_t keys[PLATFORM_KEY_COUNT];
    platform()->key_state(keys);
    return keys[dik] == 0x80;
}

void push_key(uint32_t type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

struct ButtonCase {
    const char* name;
    SDL_GameControllerButton button;
    int32_t dik;
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlGamepadButtons : public SdlGamepadPlugged,
                          public testing::WithParamInterface<ButtonCase> {};

TEST_P(SdlGamepadButtons, HoldTheirKeyWhileDown) {
    EXPECT_FALSE(down_after_flip(GetParam().dik));
    pad.button(GetParam().button, true);
    EXPECT_TRUE(down_after_flip(GetParam().dik));
    EXPECT_TRUE(down_after_flip(GetParam().dik)) << "still held";
    pad.button(GetParam().button, false);
    EXPECT_FALSE(down_after_flip(GetParam().dik));
}

INSTANTIATE_TEST_SUITE_P(
    Mapping, SdlGamepadButtons,
    testing::Values(ButtonCase{"DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP, DIK_UP},
                    ButtonCase{"DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, DIK_DOWN},
                    ButtonCase{"DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, DIK_LEFT},
                    ButtonCase{"DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, DIK_RIGHT},
                    ButtonCase{"A", SDL_CONTROLLER_BUTTON_A, DIK_SPACE},
                    ButtonCase{"Start", SDL_CONTROLLER_BUTTON_START, DIK_SPACE},
                    ButtonCase{"B", SDL_CONTROLLER_BUTTON_B, DIK_ESCAPE},
                    ButtonCase{"Back", SDL_CONTROLLER_BUTTON_BACK, DIK_ESCAPE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlGamepadPlugged, LeftStickPushedFarEnoughIsAnArrow) {
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_TRUE(down_after_flip(DIK_LEFT));
    EXPECT_FALSE(down_after_flip(DIK_RIGHT));
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_TRUE(down_after_flip(DIK_RIGHT));
    EXPECT_FALSE(down_after_flip(DIK_LEFT));
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_TRUE(down_after_flip(DIK_DOWN));
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    EXPECT_TRUE(down_after_flip(DIK_UP));
    // A stick resting a little off centre is no key.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -4000);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 4000);
    EXPECT_FALSE(down_after_flip(DIK_UP));
    EXPECT_FALSE(down_after_flip(DIK_RIGHT));
    // The right stick moves nothing.
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, -30000);
    EXPECT_FALSE(down_after_flip(DIK_LEFT));
}

TEST_F(SdlGamepadPlugged, ReleasingOneSourceKeepsAKeyOthersStillHold) {
    // Keyboard space held, pad A pressed and let go: space stays down.
    push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(down_after_flip(DIK_SPACE));
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(down_after_flip(DIK_SPACE)) << "the keyboard still holds space";
    // The reverse: pad Start held, the keyboard's space let go.
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    push_key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    EXPECT_TRUE(down_after_flip(DIK_SPACE)) << "the pad still holds space";
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_FALSE(down_after_flip(DIK_SPACE));
    // D-pad and stick both left, the D-pad let go.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_TRUE(down_after_flip(DIK_LEFT));
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_TRUE(down_after_flip(DIK_LEFT)) << "the stick still holds left";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_FALSE(down_after_flip(DIK_LEFT));
}

TEST_F(SdlGamepad, PadPluggedInDuringPlayCountsAndUnpluggingLetsGo) {
    EXPECT_FALSE(down_after_flip(DIK_RIGHT));
    // Plugged in with the D-pad already held: the held button counts from the first frame.
    VirtualPad pad;
    ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_TRUE(down_after_flip(DIK_RIGHT));
    pad.unplug();
    EXPECT_FALSE(down_after_flip(DIK_RIGHT)) << "a pad pulled out holds nothing";
    // A second pad later: it is opened as the first was.
    VirtualPad second;
    ASSERT_NE(second.joystick, nullptr) << SDL_GetError();
    screen_flip();
    second.button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_TRUE(down_after_flip(DIK_ESCAPE));
}

TEST_F(SdlGamepadPlugged, ButtonTappedWithinOneFrameReadsDownOnce) {
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    SDL_JoystickUpdate(); // the press becomes an event before the release
    pad.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(down_after_flip(DIK_SPACE));
    uint8_t keys[PLATFORM_KEY_COUNT];
    platform()->key_state(keys);
    EXPECT_EQ(keys[DIK_SPACE], 0);
}

} // namespace
