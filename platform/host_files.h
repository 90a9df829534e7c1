// File entries a peer may take instead of writing its own: the standard C ones and those of the
// system the build is for (POSIX where there is POSIX), which are the contract's default; and
// the files the program writes for the player (settings, screenshots) on that system.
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

// --- files written for the player, by host paths in UTF-8 (POSIX calls, or on Windows the wide
// calls through utf8_path) ---
struct HostNewFile; // a file made by host_new_file, open for writing

// Makes `path` as a new, empty file and opens it for writing; never opens a name that exists,
// whatever it is (a file, a FIFO, a link even when it dangles): O_CREAT | O_EXCL | O_NOFOLLOW,
// on Windows CREATE_NEW. Null when it cannot be made; `taken` (may be null) then says whether
// that is because the name exists.
HostNewFile* host_new_file(const std::string& path, bool* taken);
// Writes all `size` bytes at the end; false when they could not all be written.
bool host_new_file_write(HostNewFile* file, const void* bytes, int64_t size);
// Closes the file; false when it could not be (its bytes may not all have reached the disk).
bool host_new_file_close(HostNewFile* file);
// Puts `from` in the place of `to` in one step, replacing what `to` was; false when it cannot.
bool host_file_replace(const std::string& from, const std::string& to);
// Removes the file (or link) at `path`; false when there was none to remove or it cannot be.
bool host_file_remove(const std::string& path);
