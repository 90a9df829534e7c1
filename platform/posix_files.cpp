// Files on POSIX systems: opened without blocking, and only when they are regular files; the
// player's files made new, never through a name that exists.
#include "platform/host_files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a PlatformFile points to on this host.
struct PosixFile {
    int fd;
    int64_t size;
};

PosixFile* posix_of(PlatformFile* file) {
    return reinterpret_cast<PosixFile*>(file);
}

} // namespace

// O_NONBLOCK keeps open from waiting for a FIFO's writer (or a device); the descriptor's own
// type, not the name's, decides what is read, so a file swapped in between cannot slip by.
PlatformFile* host_file_open(const char* path) {
    if (!path) return nullptr;
    const int fd = open(portable_file_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    auto* file = static_cast<PosixFile*>(std::malloc(sizeof(PosixFile)));
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file) {
        std::free(file);
        close(fd);
        return nullptr;
    }
    *file = {fd, static_cast<int64_t>(info.st_size)};
    return reinterpret_cast<PlatformFile*>(file);
}

int64_t host_file_size(PlatformFile* file) {
    return file ? posix_of(file)->size : -1;
}

int64_t host_file_read(PlatformFile* file, int64_t offset, void* buffer, int64_t size) {
    if (!file || offset < 0 || size < 0) return -1;
    auto* at = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < size) {
        const ssize_t got = pread(posix_of(file)->fd, at + done, static_cast<size_t>(size - done),
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

void host_file_close(PlatformFile* file) {
    if (!file) return;
    close(posix_of(file)->fd);
    std::free(posix_of(file));
}

struct HostNewFile {
    int fd;
    bool failed; // a write fell short
};

HostNewFile* host_new_file(const std::string& path, bool* taken) {
    if (taken) *taken = false;
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (taken) *taken = errno == EEXIST;
        return nullptr;
    }
    auto* file = static_cast<HostNewFile*>(std::malloc(sizeof(HostNewFile)));
    if (!file) {
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    *file = {fd, false};
    return file;
}

bool host_new_file_write(HostNewFile* file, const void* bytes, int64_t size) {
    if (!file || size < 0) return false;
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0 && !file->failed) {
        const ssize_t put = write(file->fd, at, static_cast<size_t>(size));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) file->failed = true;
        if (put <= 0) break;
        at += put;
        size -= put;
    }
    return !file->failed;
}

bool host_new_file_close(HostNewFile* file) {
    if (!file) return false;
    const bool closed = close(file->fd) == 0 && !file->failed;
    std::free(file);
    return closed;
}

bool host_file_replace(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool host_file_remove(const std::string& path) {
    return unlink(path.c_str()) == 0;
}
