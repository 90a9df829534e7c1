// The game's control flow: start-up, the level cycle and its screens.
#pragma once

void game_main();
void load_assets();
void start_level();
// The next level: one lady more (at most LADY_COUNT), level 1 again after the last level.
void advance_level();
void show_instructions();
void play_level();
void show_level_cleared();
void show_game_over();
