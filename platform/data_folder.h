// Where the game's `data` folder is looked for when it is started from anywhere.
//
// The game opens its files as `data\...` relative to the working folder. The start-up looks for
// a folder holding `data` in a few places, in order, and makes the first one found the root that
// relative file names resolve against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The places to look, in order, each a folder that should hold `data`: the working folder ("."),
// the executable's folder, the installed folder reached from the executable's folder by
// `installed_from_executable` (for a prefix that was moved or unpacked elsewhere), and the
// installed folder `installed` (absolute, compiled in). Empty arguments are left out, and so is a
// place already on the list.
std::vector<std::string> platform_data_places(const std::string& executable_folder,
                                              const std::string& installed_from_executable,
                                              const std::string& installed);

// The index of the first place holding a folder named `data`; -1 when none does.
int32_t platform_find_data(const std::vector<std::string>& places);

// The folder of the running executable, empty when the system cannot tell.
std::string platform_executable_folder();
