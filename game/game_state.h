// The game's variables (GameState), its records (Bee, Lady) and its constants: tiles, sprite
// and sound slots, request and direction codes.
#pragma once

#include <cstdint>

// Tile codes; each is also the sprite slot drawn for the tile. Codes above 2 are walkable;
// column 0 and row 0 of the grid hold 0.
constexpr int32_t TILE_HEDGE_A = 1;
constexpr int32_t TILE_HEDGE_B = 2;
constexpr int32_t TILE_PATH = 3;
constexpr int32_t TILE_FLOWER = 5;

// Sprite slots of the asset table.
constexpr int32_t SLOT_BACKGROUND = 4;
constexpr int32_t SLOT_LADY_LEFT = 6;
constexpr int32_t SLOT_LADY_RIGHT = 7;
constexpr int32_t SLOT_LADY_UP = 8;
constexpr int32_t SLOT_LADY_DOWN = 9;
constexpr int32_t SLOT_LEVEL_BANNER = 10;
constexpr int32_t SLOT_GAME_OVER = 11;
constexpr int32_t SLOT_DIZZY_1 = 12;
constexpr int32_t SLOT_BEE_DOWN = 20;
constexpr int32_t SLOT_BEE_LEFT = 30;
constexpr int32_t SLOT_BEE_RIGHT = 40;
constexpr int32_t SLOT_BEE_UP = 50;
constexpr int32_t SLOT_DIGIT_0 = 60;
constexpr int32_t SLOT_LETTER_A = 70;
constexpr int32_t SPRITE_MAX_SLOT = 99;

// Sound slots.
constexpr int32_t SOUND_BLIP = 1;
constexpr int32_t SOUND_CATCH = 2;
constexpr int32_t SOUND_LEVEL = 3;
constexpr int32_t SOUND_INTRO = 4;
constexpr int32_t SOUND_MAX_SLOT = 10;

// The bee's requested direction.
constexpr int32_t REQ_NONE = 0;
constexpr int32_t REQ_LEFT = 1;
constexpr int32_t REQ_RIGHT = 2;
constexpr int32_t REQ_UP = 3;
constexpr int32_t REQ_DOWN = 4;

// A lady's direction (not the same numbering as the requests).
constexpr int32_t DIR_LEFT = 1;
constexpr int32_t DIR_UP = 2;
constexpr int32_t DIR_RIGHT = 3;
constexpr int32_t DIR_DOWN = 4;

// round_end codes.
constexpr int32_t ROUND_PLAYING = 0;
constexpr int32_t ROUND_CLEARED = 1;
constexpr int32_t ROUND_CAUGHT = 2;

// The maze: columns 1..12, rows 1..13 are filled; column 0 and row 0 stay 0.
constexpr int32_t GRID_COLUMNS = 13; // 0..12
constexpr int32_t GRID_ROWS = 14;    // 0..13
constexpr int32_t MAZE_LAST_COLUMN = 12;
constexpr int32_t MAZE_LAST_ROW = 13;
constexpr int32_t TILE_SIZE = 32;
constexpr int32_t MOVE_PIXELS = TILE_SIZE; // a move of the bee or a lady crosses one tile
constexpr int32_t LAST_ANIM_FRAME = 9;     // the bee's animation frames are 0..9

constexpr int32_t LADY_COUNT = 4;       // ladies 1..4 of the table, also the most that play
constexpr int32_t LADY_TABLE_UPPER = 5; // the table holds records 0..5

struct Bee {
    int32_t x, y;           // top-left pixel of the sprite
    int32_t tile_x, tile_y; // the tile stood on, or the one being entered
    int32_t dx, dy;         // pixels per frame of the current move
    int32_t move_left;      // pixels of the move still to go; 0 while standing
    int32_t request;        // REQ_*
};

struct Lady {
    int16_t x, y;
    int16_t tile_x, tile_y;
    int16_t direction; // DIR_*
    int16_t move_left;
    int16_t dx, dy;
};
static_assert(sizeof(Lady) == 16, "a lady is eight 16-bit fields");

// A two-dimensional array variable: the element address and one word per dimension (the sizes
// before allocation, then the stride of the first index and the size of the last).
struct Grid {
    int32_t* elements;
    int32_t dims[2];
};

inline int32_t& grid_at(const Grid& grid, int32_t column, int32_t row) {
    return grid.elements[column * grid.dims[0] + row];
}

// The cursor over the level records: the records, how many levels they hold, the next word.
struct LevelReader {
    const int32_t* words;
    int32_t level_count;
    int32_t next;
};

struct GameState {
    int32_t level_number;
    int32_t active_ladies;
    int32_t score;
    int32_t flowers_left;
    int32_t round_end;
    int32_t anim_frame;
    int32_t dizzy_frame;
    Bee bee;
    Lady* ladies; // records 0..5; 1..4 are the ladies
    Grid tile_grid;
    Grid hint_grid;
    LevelReader level_reader;
};

extern GameState game;

// Advances the bee's animation counter before it is used: 0..LAST_ANIM_FRAME, then 0 again.
inline void anim_frame_advance() {
    game.anim_frame += 1;
    if (game.anim_frame > LAST_ANIM_FRAME) game.anim_frame = 0;
}
