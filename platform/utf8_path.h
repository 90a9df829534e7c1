// Paths held as UTF-8 strings, made into std::filesystem paths and back without the system's
// narrow code page: on Windows a narrow std::filesystem path is not read as UTF-8, even where
// the program's active code page (its manifest) makes every A function take UTF-8.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_string(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
