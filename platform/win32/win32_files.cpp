// The files of Windows for the loaders: CreateFileW for reading, only files on a disk (no pipe,
// console or other device, and a folder does not open), read at an offset with ReadFile; and the
// player's files made new with CREATE_NEW. Every name is UTF-8 made wide by utf8_path, whatever
// the process's code page.
#include "platform/host_files.h"
#include "platform/utf8_path.h"

#include <windows.h>

#include <string>

struct PlatformFile {
    HANDLE handle;
};

PlatformFile* host_file_open(const char* path) {
    if (!path) return nullptr;
    const std::string name = portable_file_path(path); // '/' and '\\' both separate here
    // Shared for deleting too, so that a game reading its settings never stops another from
    // replacing them.
    HANDLE handle =
        CreateFileW(utf8_path(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return nullptr;
    }
    return new PlatformFile{handle};
}

int64_t host_file_size(PlatformFile* file) {
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file->handle, &size)) return -1;
    return size.QuadPart;
}

int64_t host_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size) {
    if (!file || offset < 0 || size < 0) return -1;
    int64_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        const uint64_t position = static_cast<uint64_t>(offset + done);
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const int64_t left = size - done;
        const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(file->handle, static_cast<char*>(buffer) + done, chunk, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

void host_file_close(PlatformFile* file) {
    if (!file) return;
    CloseHandle(file->handle);
    delete file;
}

constexpr int32_t REPLACE_TRIES = 10;

struct HostNewFile {
    HANDLE handle;
    bool failed; // a write fell short
};

HostNewFile* host_new_file(const std::string& path, bool* taken) {
    if (taken) *taken = false;
    // CREATE_NEW fails on any name that exists, a link included, and opens no device.
    HANDLE handle = CreateFileW(utf8_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (taken) *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    return new HostNewFile{handle, false};
}

bool host_new_file_write(HostNewFile* file, const void* bytes, int64_t size) {
    if (!file || size < 0) return false;
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0 && !file->failed) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(file->handle, at, chunk, &put, nullptr) || put == 0) file->failed = true;
        at += put;
        size -= put;
    }
    return !file->failed;
}

bool host_new_file_close(HostNewFile* file) {
    if (!file) return false;
    const bool closed = CloseHandle(file->handle) && !file->failed;
    delete file;
    return closed;
}

// Windows refuses to replace a file while any handle has it open (another game reading its
// settings, for the moment that takes): the replace is tried again a few times, a millisecond
// apart, before it fails.
bool host_file_replace(const std::string& from, const std::string& to) {
    const std::filesystem::path source = utf8_path(from), target = utf8_path(to);
    for (int32_t tries = 0; tries < REPLACE_TRIES; ++tries) {
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
        Sleep(1);
    }
    return false;
}

bool host_file_remove(const std::string& path) {
    return DeleteFileW(utf8_path(path).c_str()) != 0;
}
