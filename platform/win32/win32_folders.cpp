// Folders on Windows: the executable's from the module's file name, the settings' in the
// user's roaming application data (%APPDATA%\Program).
#include "platform/host_folders.h"
#include <windows.h>

#include <cctype>
#include <string>

int32_t host_executable_folder(char* folder, int32_t size) {
    char path[MAX_PATH * 4]; // UTF-8 (the manifest's code page) takes up to 4 bytes a character
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return host_folder_answer("", folder, size);
    std::string name(path, length);
    const size_t slash = name.find_last_of("\\/");
    return host_folder_answer(slash == std::string::npos ? "" : name.substr(0, slash), folder,
                              size);
}

// Windows programs name their folders with a capital: %APPDATA%\Vellanor.
int32_t host_settings_folder(const char* program, char* folder, int32_t size) {
    char base[MAX_PATH * 4];
    const DWORD length = GetEnvironmentVariableA("APPDATA", base, sizeof base);
    if (!program || !*program || length == 0 || length >= sizeof base) {
        return host_folder_answer("", folder, size);
    }
    std::string name = program;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return host_folder_answer(std::string(base, length) + "\\" + name, folder, size);
}
