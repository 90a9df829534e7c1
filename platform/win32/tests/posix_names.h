// The two POSIX calls some shared tests make (mkdir with a mode, mkdtemp), on the C runtime of
// Windows; force-included into those tests' Windows build only.
#pragma once

#include <direct.h>
#include <io.h>

#include <cstdlib>
#include <cstring>

inline int mkdir(const char* path, int) {
    return _mkdir(path);
}

inline char* mkdtemp(char* pattern) {
    const size_t size = std::strlen(pattern) + 1;
    if (_mktemp_s(pattern, size) != 0 || _mkdir(pattern) != 0) return nullptr;
    return pattern;
}
