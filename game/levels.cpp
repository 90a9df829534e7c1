// The level reader: reads the level records word by word into the two grids.
#include "game/levels.h"

#include "game/game_state.h"

void level_use_records(const int32_t* words, int32_t level_count) {
    game.level_reader = {words, level_count, 0};
}

int32_t level_read_word() {
    return game.level_reader.words[game.level_reader.next++];
}

void level_rewind() {
    game.level_reader.next = 0;
}

void level_read_tiles() {
    for (int32_t r = 1; r <= MAZE_LAST_ROW; ++r) {
        for (int32_t c = 1; c <= MAZE_LAST_COLUMN; ++c)
            grid_at(game.tile_grid, c, r) = level_read_word();
    }
    game.flowers_left = level_read_word();
}

void level_read_hints() {
    for (int32_t r = 1; r <= MAZE_LAST_ROW; ++r) {
        for (int32_t c = 1; c <= MAZE_LAST_COLUMN; ++c)
            grid_at(game.hint_grid, c, r) = level_read_word();
    }
}
