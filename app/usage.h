// The usage text --help prints: the options, the keys, the settings file, the recordings'
// folder and the data places; in a terminal's fixed-width columns, or laid out for a message
// box (Windows).
#pragma once

#include <string>
#include <vector>

// The text, naming `settings_path` and `replays_folder` (none when empty) and the data folders
// looked in, in order.
std::string app_usage_text(const std::string& settings_path, const std::string& replays_folder,
                           const std::vector<std::string>& data_folders);

// The same for a message box: lines that read in a proportional font, Windows' own words.
std::string app_usage_box_text(const std::string& settings_path,
                               const std::vector<std::string>& data_folders);
// A bad option's box: the reason `why` and the options.
std::string app_usage_box_bad_option(const std::string& why);
