// The level reader: reads the built-in level records word by word into the two grids.
#include "game/levels.h"

#include "game/game_state.h"

int32_t level_read_word() {
    return level_data[game.level_reader++];
}

void level_rewind() {
    game.level_reader = 0;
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
