// The SDL peer's tests' fixture: SDL's offscreen video and dummy sound, the peer started, a
// sprite table ready (unless the environment names other drivers).
#pragma once

#include "platform/platform.h"
#include "runtime/screen/screen.h"
#include "tests/screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

class SdlTest : public screen_fixture::ScreenTest {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(platform_select("sdl"));
        ASSERT_TRUE(platform()->init());
        ASSERT_NE(sprites_init(10), 0);
    }
};
