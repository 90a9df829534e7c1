// draw_text and draw_score on the headless platform, each case in a child process of its own
// (the runtime's tables are process-wide): the frame is read back from the present hook.
// Built for POSIX hosts only: each case runs in a child process (fork).
#include "game/drawing.h"
#include "game/game_state.h"
#include "game/text.h"
#include "platform/headless/headless.h"
#include "platform/pixel_format.h"
#include "runtime/core/process.h"
#include "runtime/screen/screen.h"
#include "tests/game_replay_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The slots of the last presented frame, decoded from its 5-6-5 pixels.
std::vector<int32_t> shown;

void keep_frame(int32_t, const PlatformImage* image, const PlatformGamma*, void*) {
    shown.assign(static_cast<size_t>(image->width) * image->height, -1);
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = image->pixels + static_cast<size_t>(y) * image->pitch;
        for (int32_t x = 0; x < image->width; ++x) {
            const Rgb888 c =
                rgb565_expand(static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8)));
            shown[static_cast<size_t>(y) * image->width + x] = slot_of_colour(c.r, c.g, c.b);
        }
    }
}

int32_t shown_at(int32_t x, int32_t y) {
    return shown.empty() ? -2 : shown[static_cast<size_t>(y) * 640 + x];
}

// The runtime on the headless platform with a 640 x 480 x 16 display and a table of
// `max_slot` + 1 sprites; `sprites` lists the test bitmaps to load (slot, file in the assets).
void open_display(int32_t max_slot, const std::vector<std::pair<int32_t, std::string>>& sprites) {
    std::string assets = test_assets();
    platform_select("headless");
    headless_reset();
    HeadlessHooks hooks{};
    hooks.present = keep_frame;
    headless_set_hooks(hooks);
    platform()->init();
    runtime_prologue();
    if (!sprites_init(max_slot) || !screen_open(640, 480, 16, "test")) {
        std::fprintf(stderr, "no display\n");
        std::exit(3);
    }
    for (const auto& [slot, file] : sprites) {
        if (!sprite_load(slot, 0, (assets + "/" + file).c_str())) {
            std::fprintf(stderr, "cannot load %s\n", file.c_str());
            std::exit(3);
        }
    }
}

// Exits with 1 and a message when the slot at (x, y) is not `expected`.
void check_at(int32_t x, int32_t y, int32_t expected, const char* what) {
    int32_t got = shown_at(x, y);
    if (got == expected) return;
    std::fprintf(stderr, "%s: at (%d, %d) slot %d, expected %d\n", what, x, y, got, expected);
    std::exit(1);
}

void text_outside_the_letters() {
    // A table larger than the game's, with sprites in slots past 99: a character whose slot
    // would be past 99 must still draw nothing; codes below 'A' keep code + 5.
    open_display(300, {{70, "a70.bmp"}, {53, "bee53.bmp"}});
    sprite_load(100, 0, (test_assets() + "/a72.bmp").c_str());
    sprite_load(132, 0, (test_assets() + "/a73.bmp").c_str());
    sprite_load(260, 0, (test_assets() + "/a74.bmp").c_str());
    draw_text("A_\x7F\xFF"
              "0",
              0, 0);
    draw_text("", 0, 100);
    screen_flip();
    check_at(0, 0, 70, "A");
    check_at(16, 0, -1, "'_' (slot 100)");
    check_at(32, 0, -1, "code 127 (slot 132)");
    check_at(48, 0, -1, "code 255 (slot 260)");
    check_at(64, 0, 53, "'0' drawn with slot 53");
    check_at(0, 100, -1, "empty text");
    std::exit(0);
}

void score_of(int32_t score, const char* digits) {
    std::vector<std::pair<int32_t, std::string>> sprites;
    for (int32_t slot = 60; slot <= 69; ++slot) {
        sprites.push_back({slot, "num" + std::to_string(slot) + ".bmp"});
    }
    open_display(99, sprites);
    game.score = score;
    draw_score();
    screen_flip();
    for (int32_t i = 0; i < 5; ++i) {
        std::string what = "score " + std::to_string(score) + " digit " + std::to_string(i + 1);
        check_at(448 + 30 * i + 12, 216, 60 + (digits[i] - '0'), what.c_str());
    }
    check_at(448 + 30 * 5 + 12, 216, -1, "nothing after the fifth digit");
    std::exit(0);
}

TEST(GameDrawingDeathTest, TextDrawsNothingForSlotsPastTheSpriteTable) {
    EXPECT_EXIT(text_outside_the_letters(), testing::ExitedWithCode(0), "");
}

TEST(GameDrawingDeathTest, ScoreShowsFiveDigits) {
    struct Case {
        int32_t score;
        const char* digits;
    };
    for (Case c : {Case{0, "00000"}, Case{5, "00005"}, Case{12345, "12345"}, Case{99995, "99995"},
                   Case{100000, "00000"}, Case{123455, "23455"}, Case{2147483645, "83645"}}) {
        EXPECT_EXIT(score_of(c.score, c.digits), testing::ExitedWithCode(0), "")
            << "score " << c.score;
    }
}

} // namespace
