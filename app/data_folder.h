// Where the game's `data` folder is looked for when it is started from anywhere.
//
// The game opens its files as `data\...` relative to the working folder. The start-up looks for
// a folder holding `data` in a few places, in order, and makes the first one whose `data` holds
// the game's files the root that relative file names resolve against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The places to look, in order, each a folder that should hold `data`: the working folder ("."),
// the executable's folder, the installed folder reached from the executable's folder by
// `installed_from_executable` (for a prefix that was moved or unpacked elsewhere), and the
// installed folder `installed` (absolute, compiled in). Empty arguments are left out, and so is a
// place already on the list.
std::vector<std::string> app_data_places(const std::string& executable_folder,
                                         const std::string& installed_from_executable,
                                         const std::string& installed);

// What the search found: the first place whose `data` holds the marker file, and the places
// before it that have a `data` folder without it (someone else's `data`).
struct AppDataSearch {
    int32_t found;                    // an index into the places; -1 when none holds the files
    std::vector<std::string> skipped; // each the `data` folder passed over, as data_folder_name
};

// Searches `places` for a `data` folder holding `marker`, a file name inside it (as
// "bush1.bmp"); a `data` that is not a folder, or that lacks the marker as a regular file, is
// passed over.
AppDataSearch app_find_data(const std::vector<std::string>& places, const std::string& marker);

// The `data` folder of a place as the player reads it: "./data" or "PLACE/data".
std::string app_data_folder_name(const std::string& place);

// The folder of the running executable as the host tells it; empty when it cannot.
std::string app_executable_folder();
