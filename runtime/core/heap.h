// The runtime's private heap: a growable heap from which the runtime takes its own memory.
#pragma once

#include <cstddef>
#include <cstdint>

// Creates the heap with an initial size in bytes (0 maximum: it grows as needed).
bool heap_create(size_t initial_size);
// A block of `size` bytes, zero-filled when `zero` is set; null when no memory is left.
void* heap_alloc(size_t size, bool zero);
void heap_free(void* block);
// Releases every block at once.
void heap_destroy();
// Bytes currently handed out (for tests and the soak).
size_t heap_bytes_in_use();
