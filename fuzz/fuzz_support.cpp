// Shared set-up of the fuzz harnesses.
#include "fuzz/fuzz_support.h"

#include "platform/platform.h"
#include "runtime/core/heap.h"
#include "runtime/core/strings.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

char scratch_path[4096];

void remove_scratch_file() {
    std::remove(scratch_path);
}

// The scratch file's name: in TMPDIR when it is set, /tmp otherwise, one per process.
void name_scratch_file() {
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    std::snprintf(scratch_path, sizeof scratch_path, "%s/vellanor-fuzz-%d.bin", folder,
                  static_cast<int>(getpid()));
}

} // namespace

void fuzz_runtime_once() {
    static bool done = false;
    if (done) return;
    done = true;
    platform_select("headless");
    heap_create(4000);
    str_workspace_init();
}

const char* fuzz_write_file(const uint8_t* data, size_t size) {
    if (!scratch_path[0]) {
        name_scratch_file();
        std::atexit(remove_scratch_file);
    }
    FILE* file = std::fopen(scratch_path, "wb");
    if (!file) return scratch_path;
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    return scratch_path;
}
