// The executable's entry: the runtime's process entry running the game.
#include "game/main_loop.h"
#include "runtime/core/process.h"

int main(int argc, char** argv) {
    process_entry(argc, argv, game_main);
}
