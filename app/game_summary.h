// What a game came to, read from the game's variables by the host side (the game itself never
// knows): its score, its level and a hash of its whole state, the same on every peer.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <vector>

// The game's state at one present: its variables and grids as values (never an address) and
// the picture presented then (the last one shown, when that present showed none).
struct AppGameSnapshot {
    std::vector<int32_t> values;
    std::vector<uint8_t> picture; // the rows' pixels without padding
    int32_t width, height, depth; // of the picture; 0 while none was shown
};

struct AppGameSummary {
    int32_t score;
    int32_t level;
    uint64_t state;
};

// Takes the game's values now, and the picture when `shown` is not null.
void app_snapshot_game(AppGameSnapshot* snapshot, const PlatformImage* shown);

// Whether the game is on its game-over screen now (caught, its score still standing).
bool app_game_caught();

AppGameSummary app_summary_of(const AppGameSnapshot& snapshot);
