// Shared set-up of the fuzz harnesses.
#include "fuzz/fuzz_support.h"

#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"

#include <cstdio>
#include <unistd.h>

void fuzz_runtime_once() {
    static bool done = false;
    if (done) return;
    done = true;
    platform_select("headless");
    heap_create(4000);
    str_workspace_init();
}

const char* fuzz_write_file(const uint8_t* data, size_t size) {
    static char path[64];
    std::snprintf(path, sizeof path, "/tmp/vellanor-fuzz-%d.bin", static_cast<int>(getpid()));
    FILE* file = std::fopen(path, "wb");
    if (!file) return path;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return path;
}
