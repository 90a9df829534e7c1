// Shared set-up of the fuzz harnesses: the runtime on the headless host, and a scratch file.
#pragma once

#include <cstddef>
#include <cstdint>

// Selects the headless host and makes the private heap and string workspace, once.
void fuzz_runtime_once();
// Writes the bytes to this process's scratch file (in TMPDIR, else /tmp; removed at exit) and
// returns its path.
const char* fuzz_write_file(const uint8_t* data, size_t size);
