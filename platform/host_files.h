// File entries a peer may take instead of writing its own: the standard C ones and those of the
// system the build is for (POSIX where there is POSIX), which are the contract's default.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>

// The host name of a file named by the game: every '\\' becomes '/', and a relative name is put
// under platform_file_root() when one is set.
std::string portable_file_path(const char* path);

// Standard C I/O: any file fopen opens.
PlatformFile* stdio_file_open(const char* path);
int64_t stdio_file_size(PlatformFile* file);
int64_t stdio_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size);
void stdio_file_close(PlatformFile* file);

// The build's system, the contract's default: only regular files open, without blocking; POSIX
// calls (posix_files.cpp) or, on Windows, CreateFileA and ReadFile (win32/win32_files.cpp).
PlatformFile* host_file_open(const char* path);
int64_t host_file_size(PlatformFile* file);
int64_t host_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size);
void host_file_close(PlatformFile* file);
