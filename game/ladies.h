// The ladies: steering by the hint grid, one pixel a frame, and the catch test.
#pragma once

#include "game/game_state.h"

#include <cstdint>

// The new direction of a lady standing on a tile with `hint`, having arrived in `direction`.
int32_t lady_steer(int32_t hint, int32_t direction, int32_t lady_tile_x, int32_t lady_tile_y,
                   int32_t bee_tile_x, int32_t bee_tile_y);
// One frame of one lady on `hints`; true when she is on (or entering) the bee's tile.
bool lady_update(Lady* lady, const Grid& hints, int32_t bee_tile_x, int32_t bee_tile_y);
void ladies_update();
