// The keyed row copies of the blitter: source pixels of value 0 leave the target as it is. A
// plain scalar set, which is the reference, and vector sets chosen by what the processor offers.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of `rows` rows of `columns` pixels, at `source` and `target` with their pitches.
struct KeyedBlock {
    uint8_t* target;
    size_t target_pitch;
    const uint8_t* source;
    size_t source_pitch;
    int32_t columns, rows;
};

// Copies the block from source to target, skipping source pixels of value 0.
using KeyedBlockCopy = void (*)(const KeyedBlock& block);

struct KeyedRows {
    const char* name;
    KeyedBlockCopy by_bytes[5]; // by bytes per pixel: 1, 2, 3 and 4 (0 unused)
};

// The fastest set this processor runs (chosen once).
const KeyedRows& keyed_rows();
// Every set this processor runs, scalar first, ended by null: for tests and benchmarks.
const KeyedRows* const* keyed_rows_available();
