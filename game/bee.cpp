// The bee: the arrow keys, one-tile moves and flower pickup.
#include "game/bee.h"

#include "game/game_state.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/sound/sound.h"

namespace {

// Must divide MOVE_PIXELS evenly: 32 pixels at 2 a frame bring move_left to exactly 0 after 16
// frames, whereas 3 would step past 0 and the move would not end.
constexpr int32_t BEE_STEP = 2;
constexpr int32_t FLOWER_POINTS = 5;

// The neighbour tested for each request code; the pixel step is twice the offset.
struct RequestMove {
    int32_t tile_dx, tile_dy;
};

constexpr RequestMove request_moves[] = {
    {0, 0},  // REQ_NONE
    {-1, 0}, // REQ_LEFT
    {1, 0},  // REQ_RIGHT
    {0, -1}, // REQ_UP
    {0, 1},  // REQ_DOWN
};

} // namespace

void bee_update() {
    Bee& bee = game.bee;
    // The request outlives the key press, so the bee keeps walking; with several keys held, the
    // last test wins.
    if (key_down(DIK_LEFT)) bee.request = REQ_LEFT;
    if (key_down(DIK_RIGHT)) bee.request = REQ_RIGHT;
    if (key_down(DIK_UP)) bee.request = REQ_UP;
    if (key_down(DIK_DOWN)) bee.request = REQ_DOWN;

    if (bee.move_left == 0 && bee.request != REQ_NONE) {
        const RequestMove& move = request_moves[bee.request];
        int32_t next_x = bee.tile_x + move.tile_dx;
        int32_t next_y = bee.tile_y + move.tile_dy;
        // A hedge or the 0 border leaves the bee standing, and the kept request is tried again
        // next frame.
        if (grid_at(game.tile_grid, next_x, next_y) > TILE_HEDGE_B) {
            bee.dx = move.tile_dx * BEE_STEP;
            bee.dy = move.tile_dy * BEE_STEP;
            // The tile changes before the pixels do, so pickup and the ladies' catch test use the
            // tile being entered.
            bee.tile_x = next_x;
            bee.tile_y = next_y;
            bee.move_left = MOVE_PIXELS;
            collect_flower();
        }
    }

    if (bee.move_left != 0) {
        bee.x += bee.dx;
        bee.y += bee.dy;
        bee.move_left -= BEE_STEP;
    }
}

void collect_flower() {
    int32_t& cell = grid_at(game.tile_grid, game.bee.tile_x, game.bee.tile_y);
    if (cell != TILE_FLOWER) return;
    cell = TILE_PATH;
    game.flowers_left -= 1;
    game.score += FLOWER_POINTS;
    sound_play(SOUND_BLIP);
}
