// The usage text --help prints: the options, the keys, the settings file and the data places.
#pragma once

#include <string>
#include <vector>

// The text, naming `settings_path` (none when empty) and the data folders looked in, in order.
std::string app_usage_text(const std::string& settings_path,
                           const std::vector<std::string>& data_folders);
