// The build's own file entries on a system without POSIX: the standard C ones.
#include "platform/host_files.h"

PlatformFile* host_file_open(const char* path) {
    return stdio_file_open(path);
}

int64_t host_file_size(PlatformFile* file) {
    return stdio_file_size(file);
}

int64_t host_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size) {
    return stdio_file_read(file, offset, buffer, size);
}

void host_file_close(PlatformFile* file) {
    stdio_file_close(file);
}
