// Files through standard C I/O, and the game's file names as host paths.
#include "platform/host_files.h"
#include "platform/utf8_path.h"

#include <cstdio>

namespace {

// A PlatformFile here is a FILE under another pointer type, so only handles from stdio_file_open
// may be passed in.
std::FILE* stdio_of(PlatformFile* file) {
    return reinterpret_cast<std::FILE*>(file);
}

} // namespace

std::string portable_file_path(const char* path) {
    std::string host(path ? path : "");
    for (char& c : host) {
        if (c == '\\') c = '/';
    }
    const std::string root = platform_file_root();
    // This test follows the slash conversion, so a leading backslash also counts as absolute and
    // skips the root. Otherwise root "/data" and "a\b.txt" give "/data/a/b.txt".
    if (root.empty() || host.empty() || host[0] == '/') return host;
    return root.back() == '/' ? root + host : root + '/' + host;
}

PlatformFile* stdio_file_open(const char* path) {
    if (!path) return nullptr;
    return reinterpret_cast<PlatformFile*>(utf8_fopen(portable_file_path(path), "rb"));
}

int64_t stdio_file_size(PlatformFile* file) {
    std::FILE* f = stdio_of(file);
    // Leaves the position at the end, which is harmless because stdio_file_read seeks before each
    // read.
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(f);
    return size < 0 ? -1 : int64_t{size};
}

int64_t stdio_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size) {
    std::FILE* f = stdio_of(file);
    // long has 32 bits on Windows, so a larger offset would not survive the cast below.
    if (!f || offset < 0 || size < 0 || offset > INT32_MAX) return -1;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return -1;
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), f);
    // A read reaching the end of the file returns the shorter count, or 0, not -1.
    return std::ferror(f) ? -1 : static_cast<int64_t>(got);
}

void stdio_file_close(PlatformFile* file) {
    if (file) std::fclose(stdio_of(file));
}
