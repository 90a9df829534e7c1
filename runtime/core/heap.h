// The runtime's private heap: a growable heap from which the runtime takes its own memory.
//
// Blocks are handed out one by one and returned singly (heap_free) or all at once
// (heap_destroy). A heap that was never created, or was destroyed, is created on the next
// heap_alloc, so a family's tests need not run the prologue first.
#pragma once

#include <cstddef>
#include <cstdint>

// Creates the heap on the host (its heap entries) with `initial_size` bytes to start; it has no
// maximum. Creating a heap that exists already keeps it. False when the host cannot make one.
bool heap_create(size_t initial_size);
// A block of `size` bytes, zero-filled when `zero` is set; null when no memory is left.
void* heap_alloc(size_t size, bool zero);
// Returns one block; null does nothing.
void heap_free(void* block);
// Releases every block at once.
void heap_destroy();
// Bytes currently handed out (for tests and the soak).
size_t heap_bytes_in_use();
// Successful heap_alloc calls since the process started (for tests and benchmarks).
uint64_t heap_allocation_count();

// Test hook: the next `allocations` calls of heap_alloc succeed and every later one fails,
// as a heap out of memory would; a negative count ends the failures.
void heap_fail_after(int64_t allocations);
