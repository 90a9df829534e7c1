// Paths held as UTF-8 strings, made into std::filesystem paths and back without the system's
// narrow code page: on Windows a narrow std::filesystem path is not read as UTF-8, even where
// the program's active code page (its manifest) makes every A function take UTF-8. Every path
// the programs make from text goes through here; on Windows utf8_path(text).c_str() is the
// wide name the W functions take.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

inline std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_string(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// std::fopen of a path in UTF-8: on Windows by its wide name, whatever the code page.
inline std::FILE* utf8_fopen(const std::string& path, const char* mode) {
#ifdef _WIN32
    const std::string narrow_mode(mode);
    const std::wstring wide_mode(narrow_mode.begin(), narrow_mode.end());
    return _wfopen(utf8_path(path).c_str(), wide_mode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}
