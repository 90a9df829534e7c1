// The contract's default private heap: a list of C-runtime blocks.
#pragma once

#include "platform/platform.h"

PlatformHeap* portable_heap_open(size_t initial_size);
void* portable_heap_block(PlatformHeap* heap, size_t size, bool zero);
size_t portable_heap_block_size(PlatformHeap* heap, void* block);
void portable_heap_block_free(PlatformHeap* heap, void* block);
void portable_heap_close(PlatformHeap* heap);
