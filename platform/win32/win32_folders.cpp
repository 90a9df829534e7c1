// Folders on Windows: the executable's from the module's file name, the settings' in the
// user's roaming application data (%APPDATA%\Program). Both are read by the W functions and
// answered in UTF-8, whatever the process's code page.
#include "platform/host_folders.h"
#include "platform/utf8_path.h"
#include <windows.h>

#include <cctype>
#include <string>

namespace {

constexpr DWORD WIDE_PATH = 32768; // the longest path Windows has

} // namespace

int32_t host_executable_folder(char* folder, int32_t size) {
    std::wstring path(WIDE_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), WIDE_PATH);
    if (length == 0 || length >= WIDE_PATH) return host_folder_answer("", folder, size);
    path.resize(length);
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return host_folder_answer("", folder, size);
    return host_folder_answer(utf8_string(std::filesystem::path(path.substr(0, slash))), folder,
                              size);
}

// Windows programs name their folders with a capital: %APPDATA%\Vellanor.
int32_t host_settings_folder(const char* program, char* folder, int32_t size) {
    std::wstring base(WIDE_PATH, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", base.data(), WIDE_PATH);
    if (!program || !*program || length == 0 || length >= WIDE_PATH) {
        return host_folder_answer("", folder, size);
    }
    base.resize(length);
    std::string name = program;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return host_folder_answer(utf8_string(std::filesystem::path(base)) + "\\" + name, folder, size);
}

// The player's files live beside the settings, in the roaming folder too.
int32_t host_player_folder(const char* program, char* folder, int32_t size) {
    return host_settings_folder(program, folder, size);
}
