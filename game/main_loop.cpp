// The game's control flow: start-up of the runtime, the asset loads, the endless level cycle
// and its screens (instructions, play, level cleared, game over).
#include "game/main_loop.h"

#include "game/asset_table.h"
#include "game/bee.h"
#include "game/drawing.h"
#include "game/game_state.h"
#include "game/ladies.h"
#include "game/levels.h"
#include "game/text.h"
#include "runtime/core/arrays.h"
#include "runtime/core/process.h"
#include "runtime/core/strings.h"
#include "runtime/dialogs/dialogs.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/screen/screen.h"
#include "runtime/sound/sound.h"

// Starts the runtime, then cycles through the levels: load one, show the instructions on a fresh
// game, play it, show the game-over screen if the bee was caught, and step on. The steps share
// `game`, and its round_end carries the outcome of a round from play_level back to the cycle.
// Level records are read in sequence, so level_number and the reader's cursor have to move
// together. The cycle has no exit of its own; the player leaves through game_exit.
GameState game;

namespace {

constexpr int32_t LEVEL_BANNER_PASSES = 191;
// With a 50 ms sleep in each, 400 frames hold the screen for at least 20 seconds unless a key cuts
// it short.
constexpr int32_t GAME_OVER_FRAMES = 400;

struct InstructionLine {
    const char* text;
    int32_t x, y;
};

constexpr InstructionLine instruction_lines[] = {
    {"GUIDE ZERURI THROUGH", 80, 90},  {"THE HEDGE MAZE AND", 80, 115},
    {"PICK ALL THE FLOWERS", 80, 140}, {"IF LADY CATCHES YOU", 80, 215},
    {"ITS GAME OVER", 80, 240},        {"PRESS SPACEBAR", 130, 350},
};

void fail_start(const char* text) {
    message_box("Error", 0, text);
    game_exit();
}

// The file name is built in the string workspace: prefix, number, ".bmp".
void load_numbered_sprite(int32_t slot, const char* prefix) {
    // The mark is both the start of the file name and the position restored at the end, so a long
    // run of sprites doesn't use up the workspace.
    char* mark = str_cursor();
    str_append(prefix);
    str_of_int(slot);
    str_append(".bmp");
    // Moves beyond the name and its terminator, so text built during the load would land after it.
    str_set_cursor(str_cursor() + 1);
    sprite_load(slot, SPRITE_MODE_DEFAULT, mark);
    str_set_cursor(mark);
}

} // namespace

void load_assets() {
    for (const SpriteFile& sprite : named_sprites) {
        sprite_load(sprite.slot, SPRITE_MODE_DEFAULT, sprite.path);
    }
    for (const SpriteRun& run : numbered_sprites) {
        // Both ends of the run are included, and the slot number is also the number in the file
        // name.
        for (int32_t slot = run.first; slot <= run.last; ++slot) {
            load_numbered_sprite(slot, run.prefix);
        }
    }
    for (const SoundFile& sound : named_sounds) sound_load(sound.slot, sound.path);
}

void advance_level() {
    game.level_number += 1;
    game.active_ladies += 1;
    if (game.active_ladies > LADY_COUNT) game.active_ladies = LADY_COUNT;
    // Only the level number and the cursor wrap. With four levels, 5 becomes 1, while
    // active_ladies keeps its value, so the second pass through the levels stays harder.
    if (game.level_number > game.level_reader.level_count) {
        game.level_number = 1;
        level_rewind();
    }
}

void start_level() {
    // Also sets round_end back to ROUND_PLAYING, without which play_level would return at once.
    level_reset_actors();
    level_read_tiles();
    level_read_hints();
}

void show_instructions() {
    bool done = false;
    while (!done) {
        sprite_show(SLOT_BACKGROUND, 0, 0);
        for (const InstructionLine& line : instruction_lines) draw_text(line.text, line.x, line.y);
        anim_frame_advance();
        // The frame number is added to the slot, so the bee's animation frames must lie in
        // consecutive slots.
        sprite_show_keyed(SLOT_BEE_UP + game.anim_frame, 30, 90);
        sprite_show_keyed(SLOT_LADY_UP, 30, 220);
        screen_flip();
        keyboard_poll();
        if (key_down(DIK_SPACE) || key_down(DIK_ESCAPE)) done = true;
    }
}

void play_level() {
    for (;;) {
        // Tested at the top, so the frame that ends a round is still drawn and flipped.
        if (game.round_end != ROUND_PLAYING) break;
        // Runs before this frame's updates: a count that reaches 0 during them clears the level on
        // the next pass, unless round_end was set meanwhile.
        if (game.flowers_left == 0) game.round_end = ROUND_CLEARED;
        keyboard_poll();
        if (key_down(DIK_ESCAPE)) {
            show_credits();
            game_exit();
        }
        bee_update();
        ladies_update();
        draw_maze();
        draw_actors();
        draw_score();
        if (game.round_end == ROUND_CLEARED) show_level_cleared();
        if (game.round_end == ROUND_CAUGHT) sound_play(SOUND_CATCH);
        screen_flip();
    }
}

void show_level_cleared() {
    int32_t banner_y = 480;
    sound_play(SOUND_LEVEL);
    for (int32_t pass = 0; pass < LEVEL_BANNER_PASSES; ++pass) {
        draw_maze();
        draw_score();
        // Rises 3 pixels a pass from the bottom edge of the screen: the first pass draws at 480,
        // the 191st at 480 - 190 * 3 = -90.
        sprite_show(SLOT_LEVEL_BANNER, 134, banner_y);
        screen_flip();
        banner_y -= 3;
    }
}

void show_game_over() {
    game.dizzy_frame = 0;
    level_rewind();
    for (int32_t frame = 1; frame <= GAME_OVER_FRAMES; ++frame) {
        draw_maze();
        draw_score();
        draw_dizzy_bee();
        sprite_show(SLOT_GAME_OVER, 134, 110);
        sleep_ms(50);
        keyboard_poll();
        if (key_down(DIK_SPACE)) {
            // Ends the loop through its own counter: this frame is still flipped, then the
            // increment passes the limit.
            frame = GAME_OVER_FRAMES;
            sleep_ms(500);
        }
        if (key_down(DIK_ESCAPE)) {
            show_credits();
            game_exit();
        }
        screen_flip();
    }
    // Zero rather than one, because game_main calls advance_level next. That raises both to 1, in
    // step with the reader rewound above.
    game.level_number = 0;
    game.active_ladies = 0;
    game.score = 0;
}

void game_main() {
    runtime_prologue();
    level_use_records(level_data, LEVEL_COUNT);

    int32_t sprites_ready = sprites_init(SPRITE_MAX_SLOT);
    int32_t keyboard_ready = keyboard_init();
    if (sprites_ready == 0 || keyboard_ready == 0) fail_start("Can't open DirectX 7 or later");
    if (sounds_init(SOUND_MAX_SLOT) == 0) {
        fail_start("Can't open DirectX 7 Or Sound Card is not present");
    }

    game.level_number = 1;
    game.active_ladies = 1;
    game.anim_frame = 0;
    game.score = 0;

    game.ladies =
        static_cast<Lady*>(array_alloc(sizeof(Lady), LADY_TABLE_UPPER, ARRAY_KIND_RECORD));
    game.tile_grid.dims[0] = GRID_COLUMNS;
    game.tile_grid.dims[1] = GRID_ROWS;
    game.tile_grid.elements = static_cast<int32_t*>(
        array_alloc_dims(sizeof(int32_t), game.tile_grid.dims, 2, ARRAY_KIND_INT32));
    game.hint_grid.dims[0] = GRID_COLUMNS;
    game.hint_grid.dims[1] = GRID_ROWS;
    game.hint_grid.elements = static_cast<int32_t*>(
        array_alloc_dims(sizeof(int32_t), game.hint_grid.dims, 2, ARRAY_KIND_INT32));

    if (screen_open(640, 480, 16, "Vellanor") == 0) {
        fail_start("Could Not Initialize 640x480x16 Display");
    }
    load_assets();

    for (;;) {
        start_level();
        // Both are 1 at start-up and after a game over, but not when the levels wrap, since
        // active_ladies has grown by then.
        if (game.level_number == 1 && game.active_ladies == 1) show_instructions();
        sound_play(SOUND_INTRO);
        play_level();
        if (game.round_end == ROUND_CAUGHT) show_game_over();
        advance_level();
    }
}
