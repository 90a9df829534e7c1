// Drawing of the playfield into the back buffer: background and maze, the ladies and the bee,
// the score in five digit sprites, and the caught bee.
#include "game/drawing.h"

#include "game/game_state.h"
#include "runtime/core/strings.h"
#include "runtime/screen/screen.h"

namespace {

constexpr int32_t SCORE_X = 448;
constexpr int32_t SCORE_Y = 200;
constexpr int32_t DIGIT_PITCH = 30;
constexpr int32_t SCORE_DIGITS = 5;
constexpr int32_t DIZZY_FRAMES = 3;

// The string variables of draw_score: the score's decimal text and the five digits drawn.
char* score_text = nullptr;
char* score_shown = nullptr;

int32_t bee_group(int32_t request) {
    switch (request) {
    case REQ_LEFT:
        return SLOT_BEE_LEFT;
    case REQ_RIGHT:
        return SLOT_BEE_RIGHT;
    case REQ_UP:
        return SLOT_BEE_UP;
    default:
        return SLOT_BEE_DOWN;
    }
}

// score_shown = zeros followed by score_text, to five characters.
void pad_score(const char* zeros) {
    char* mark = str_cursor();
    str_append(zeros);
    str_append(score_text);
    str_assign(&score_shown, mark);
}

} // namespace

void draw_maze() {
    sprite_show(SLOT_BACKGROUND, 0, 0);
    for (int32_t r = 1; r <= MAZE_LAST_ROW; ++r) {
        for (int32_t c = 1; c <= MAZE_LAST_COLUMN; ++c) {
            sprite_show(grid_at(game.tile_grid, c, r), TILE_SIZE * c, TILE_SIZE * r);
        }
    }
}

void draw_actors() {
    for (int32_t i = 1; i <= game.active_ladies; ++i) {
        const Lady& lady = game.ladies[i];
        if (lady.dx == -1) sprite_show_keyed(SLOT_LADY_LEFT, lady.x, lady.y);
        if (lady.dx == 1) sprite_show_keyed(SLOT_LADY_RIGHT, lady.x, lady.y);
        if (lady.dy == -1) sprite_show_keyed(SLOT_LADY_UP, lady.x, lady.y);
        if (lady.dy == 1) sprite_show_keyed(SLOT_LADY_DOWN, lady.x, lady.y);
    }
    anim_frame_advance();
    sprite_show_keyed(bee_group(game.bee.request) + game.anim_frame, game.bee.x, game.bee.y);
}

void draw_score() {
    char* mark = str_cursor();
    str_of_int(game.score);
    str_assign(&score_text, mark);

    switch (str_len(score_text)) {
    case 1:
        pad_score("0000");
        break;
    case 2:
        pad_score("000");
        break;
    case 3:
        pad_score("00");
        break;
    case 4:
        pad_score("0");
        break;
    case 5:
        pad_score("");
        break;
    default:
        // Six digits or more do not fit: show the lowest five.
        mark = str_cursor();
        str_right(score_text, SCORE_DIGITS);
        str_assign(&score_shown, mark);
        break;
    }

    int32_t x = SCORE_X;
    for (int32_t i = 1; i <= str_len(score_shown); ++i) {
        mark = str_cursor();
        int32_t digit = str_val(str_mid(score_shown, i, 1));
        str_set_cursor(mark);
        sprite_show_keyed(SLOT_DIGIT_0 + digit, x, SCORE_Y);
        x += DIGIT_PITCH;
    }
}

void draw_dizzy_bee() {
    game.dizzy_frame += 1;
    if (game.dizzy_frame > DIZZY_FRAMES) game.dizzy_frame = 1;
    sprite_show_keyed(SLOT_DIZZY_1 - 1 + game.dizzy_frame, game.bee.x - 16, game.bee.y - 16);
}
