// Folders on POSIX systems: the executable's from /proc/self/exe, the settings' by the XDG base
// directory rules.
#include "platform/host_folders.h"
#include "platform/utf8_path.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// An environment variable that names an absolute folder; "" when unset, empty or relative (the
// XDG rules say a relative one is to be ignored).
std::string absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return "";
    return value;
}

// $VARIABLE, else HOME/fallback, with the program's folder below it.
int32_t xdg_folder(const char* variable, const char* fallback, const char* program, char* folder,
                   int32_t size) {
    if (!program || !*program) return host_folder_answer("", folder, size);
    std::string base = absolute_variable(variable);
    if (base.empty()) {
        const std::string home = absolute_variable("HOME");
        if (!home.empty()) base = home + fallback;
    }
    if (base.empty()) return host_folder_answer("", folder, size);
    return host_folder_answer(utf8_string(utf8_path(base) / program), folder, size);
}

} // namespace

int32_t host_executable_folder(char* folder, int32_t size) {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return host_folder_answer("", folder, size);
    return host_folder_answer(utf8_string(executable.parent_path()), folder, size);
}

int32_t host_settings_folder(const char* program, char* folder, int32_t size) {
    return xdg_folder("XDG_CONFIG_HOME", "/.config", program, folder, size);
}

int32_t host_player_folder(const char* program, char* folder, int32_t size) {
    return xdg_folder("XDG_DATA_HOME", "/.local/share", program, folder, size);
}
