// The usage text --help prints: the options, the keys, the settings file, the recordings'
// folder and the data places.
#pragma once

#include <string>
#include <vector>

// The text, naming `settings_path` and `replays_folder` (none when empty) and the data folders
// looked in, in order.
std::string app_usage_text(const std::string& settings_path, const std::string& replays_folder,
                           const std::vector<std::string>& data_folders);
