// The executable's entry: the player's options and the data folder, then the game.
#include "game/main_loop.h"
#include "platform/startup.h"
#include "runtime/core/process.h"

int main(int argc, char** argv) {
    int exit_code = 0;
    if (!platform_start(argc, argv, &exit_code)) return exit_code;
    process_entry(argc, argv, game_main);
}
