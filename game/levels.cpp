// The level reader (the level records word by word into the two grids) and the actors' start tiles.
#include "game/levels.h"

#include "game/game_state.h"

namespace {

// Fills the game state's two grids from a flat run of level words, using one cursor shared by all
// the reads. A record has no markers, so word order alone gives meaning: tiles must be read before
// hints, and reading both leaves the cursor at the next level. The actors' start places are fixed
// here and don't come from the records.
struct LadyStart {
    int16_t x, y, tile_x, tile_y;
};

// Ladies 1..4; index 0 is unused.
constexpr LadyStart lady_starts[LADY_COUNT + 1] = {
    {0, 0, 0, 0}, {352, 384, 11, 12}, {352, 192, 11, 6}, {352, 256, 11, 8}, {352, 128, 11, 4},
};

} // namespace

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
    // The count sits between the two grids, so taking it here leaves the cursor on the first hint
    // word.
    game.flowers_left = level_read_word();
}

void level_read_hints() {
    for (int32_t r = 1; r <= MAZE_LAST_ROW; ++r) {
        for (int32_t c = 1; c <= MAZE_LAST_COLUMN; ++c)
            grid_at(game.hint_grid, c, r) = level_read_word();
    }
}

void level_reset_actors() {
    Bee& bee = game.bee;
    // Pixel and tile positions must agree at 32 pixels a tile: 2 * 32 = 64.
    bee.x = 64;
    bee.y = 64;
    bee.tile_x = 2;
    bee.tile_y = 2;
    bee.dx = 0;
    bee.dy = 0;
    bee.move_left = 0;
    bee.request = REQ_NONE;
    game.round_end = ROUND_PLAYING;
    for (int32_t i = 1; i <= LADY_COUNT; ++i) {
        Lady& lady = game.ladies[i];
        lady.x = lady_starts[i].x;
        lady.y = lady_starts[i].y;
        lady.tile_x = lady_starts[i].tile_x;
        lady.tile_y = lady_starts[i].tile_y;
        lady.direction = DIR_DOWN;
        lady.move_left = 0;
        lady.dx = 0;
        lady.dy = 0;
    }
}
