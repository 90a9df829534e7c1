// The executable's entry: the player's options, settings and data folder, then the game.
#include "app/startup.h"
#include "game/main_loop.h"
#include "runtime/core/process.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    int exit_code = 0;
    // On Windows the options are the words after the program's name in the system's own
    // command line.
    std::vector<std::string> storage;
    std::vector<char*> options = process_option_words(argc, argv, &storage);
    if (!app_start(static_cast<int>(options.size()), options.data(), &exit_code)) return exit_code;
    process_entry(argc, argv, game_main);
}
