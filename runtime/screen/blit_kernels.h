// The blitter's kernels: keyed copies, where source pixels of value 0 leave the target as it is,
// and plain copies of large blocks. A scalar set, which is the reference, and vector sets chosen
// by what the processor offers.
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

struct BlitKernels {
    const char* name;
    KeyedBlockCopy keyed[5]; // by bytes per pixel: 1, 2, 3 and 4 (0 unused)
    // Copies a large block of `bytes` bytes that do not overlap (a whole surface), by the
    // processor's own string move where it is fast, else by vectors, rather than the C
    // library's memcpy, whose speed at such sizes differs from one system library to another.
    void (*copy)(uint8_t* target, const uint8_t* source, size_t bytes);
};

// The AVX2 copy that the vector sets' `copy` takes where the processor's string move is slow:
// named here so that tests run it on any processor with AVX2 (vector_support().avx2).
void blit_copy_vectors_avx2(uint8_t* target, const uint8_t* source, size_t bytes);

// The set the blitter draws with: the fastest this processor runs (chosen once), unless
// blit_kernels_use chose another.
const BlitKernels& blit_kernels();
// Makes the blitter draw with `set` (one of blit_kernels_available()), or with the fastest again
// if null: for benchmarks and tests that time or check one set through the whole blitter. Not
// for use while another thread draws.
void blit_kernels_use(const BlitKernels* set);
// Every set this processor runs, scalar first, ended by null: for tests and benchmarks.
const BlitKernels* const* blit_kernels_available();
