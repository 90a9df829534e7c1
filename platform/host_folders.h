// Folder entries a peer may take: the running executable's folder and the folders for a
// program's settings and its player's files, as the system the build is for names them.
#pragma once

#include <cstdint>
#include <string>

// Writes `folder` into `buffer` (`size` bytes, always terminated) and answers its length; 0 when
// `folder` is empty or does not fit.
int32_t host_folder_answer(const std::string& folder, char* buffer, int32_t size);

// The contract's executable_folder and settings_folder on the build's system: on POSIX systems
// (posix_folders.cpp) /proc/self/exe, and $XDG_CONFIG_HOME (else ~/.config) with the program's
// name below it; the Windows peer has its own.
int32_t host_executable_folder(char* folder, int32_t size);
int32_t host_settings_folder(const char* program, char* folder, int32_t size);
// The contract's player_folder: $XDG_DATA_HOME (else ~/.local/share) with the program's name
// below it; on Windows the settings folder itself (%APPDATA%\Program).
int32_t host_player_folder(const char* program, char* folder, int32_t size);
