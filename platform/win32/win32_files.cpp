// The files of Windows for the loaders: CreateFileA for reading, only files on a disk (no pipe,
// console or other device, and a folder does not open), read at an offset with ReadFile.
#include "platform/host_files.h"

#include <windows.h>

#include <string>

struct PlatformFile {
    HANDLE handle;
};

PlatformFile* host_file_open(const char* path) {
    if (!path) return nullptr;
    const std::string name = portable_file_path(path); // '/' and '\\' both separate here
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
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
