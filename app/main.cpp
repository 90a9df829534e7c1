// The executable's entry: the player's options, settings and data folder, then the game.
#include "app/startup.h"
#include "game/main_loop.h"
#include "runtime/core/process.h"

int main(int argc, char** argv) {
    int exit_code = 0;
    if (!app_start(argc, argv, &exit_code)) return exit_code;
    process_entry(argc, argv, game_main);
}
