// Lines of text drawn with one letter sprite per character, and the credits roll.
#include "game/text.h"

#include "game/game_state.h"
#include "runtime/core/strings.h"
#include "runtime/screen/screen.h"

namespace {

constexpr int32_t LETTER_PITCH = 16;
constexpr int32_t LETTER_SLOT_OFFSET = SLOT_LETTER_A - 'A'; // code c is drawn with slot c + 5
constexpr int32_t SPACE_CODE = 32;

constexpr int32_t CREDITS_FRAMES = 481;
constexpr int32_t CREDITS_X = 40;
constexpr int32_t CREDITS_BEE_X = 15;

struct CreditLine {
    int32_t y;
    const char* text;
};

constexpr CreditLine credit_lines[] = {
    {45, "PROGRAMMER"}, {70, "KESTRAVIN"},  {120, "GRAPHICS"}, {145, "KESTRAVIN"}, {195, "AUDIO"},
    {220, "MORDALEV"},  {270, "THANKS TO"}, {295, "TOBRANEK"}, {320, "QUINTARO"},
};

} // namespace

void draw_text(const char* text, int32_t x, int32_t y) {
    char* line = nullptr;
    str_param_copy(&line, text);
    for (int32_t i = 1; i <= str_len(line); ++i) {
        char* mark = str_cursor();
        int32_t code = str_asc(str_mid(line, i, 1));
        str_set_cursor(mark);
        int32_t slot = code + LETTER_SLOT_OFFSET;
        // A character whose slot would lie past the sprite table has no sprite.
        if (code != SPACE_CODE && slot <= SPRITE_MAX_SLOT) sprite_show_keyed(slot, x, y);
        x += LETTER_PITCH;
    }
    str_param_free(&line);
}

void show_credits() {
    for (int32_t f = 0; f < CREDITS_FRAMES; ++f) {
        sprite_show(SLOT_BACKGROUND, 0, 0);
        for (const CreditLine& line : credit_lines) draw_text(line.text, CREDITS_X, line.y);
        anim_frame_advance();
        sprite_show_keyed(SLOT_BEE_DOWN + game.anim_frame, CREDITS_BEE_X, f);
        screen_flip();
    }
}
