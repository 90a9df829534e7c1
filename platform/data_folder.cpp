// The places the data folder is looked for, and the search among them.
#include "platform/data_folder.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// The place as it is compared with the others: absolute, without `.` or `..` steps and without
// a trailing separator.
std::string normal_form(const std::string& place) {
    std::error_code error;
    fs::path absolute = fs::absolute(utf8_path(place), error);
    if (error) return place;
    fs::path normal = absolute.lexically_normal();
    // Normalising keeps a trailing separator, which shows as an empty file name: "/opt/game/"
    // becomes "/opt/game". A bare root has no relative part and stays whole.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return utf8_string(normal);
}

// Compares places by normal form but stores them as given, so "." stays relative. The earlier of
// two equal places wins: started from the executable's own folder, the list keeps "." and drops
// the full path.
void add_place(std::vector<std::string>* places, const std::string& place) {
    if (place.empty()) return;
    std::string normal = normal_form(place);
    for (const std::string& known : *places) {
        if (normal_form(known) == normal) return;
    }
    places->push_back(place);
}

} // namespace

std::vector<std::string> platform_data_places(const std::string& executable_folder,
                                              const std::string& installed_from_executable,
                                              const std::string& installed) {
    std::vector<std::string> places;
    add_place(&places, ".");
    add_place(&places, executable_folder);
    if (!executable_folder.empty() && !installed_from_executable.empty()) {
        // Resolved on the text alone: "/opt/game/bin" with "../share/game" gives
        // "/opt/game/share/game".
        fs::path relative = utf8_path(executable_folder) / utf8_path(installed_from_executable);
        add_place(&places, utf8_string(relative.lexically_normal()));
    }
    add_place(&places, installed);
    return places;
}

int32_t platform_find_data(const std::vector<std::string>& places) {
    for (size_t i = 0; i < places.size(); ++i) {
        std::error_code error;
        // With the error argument, a place that is missing or can't be examined counts as no match
        // instead of throwing.
        if (fs::is_directory(utf8_path(places[i]) / "data", error)) return static_cast<int32_t>(i);
    }
    return -1;
}

std::string platform_executable_folder() {
#ifdef _WIN32
    char path[MAX_PATH * 4]; // UTF-8 (the manifest's code page) takes up to 4 bytes a character
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path too long for the buffer is cut and reported with the buffer's size, so a full buffer
    // counts as failure.
    if (length == 0 || length >= sizeof path) return "";
    fs::path executable = utf8_path(std::string(path, length));
#else
    std::error_code error;
    // On Linux this link names the running program's file, whatever the working folder is.
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return "";
#endif
    return utf8_string(executable.parent_path());
}
