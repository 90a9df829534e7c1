// The private heap on Windows: a growable heap of the process's own (HeapCreate), serialised.
#include "platform/win32/win32_internal.h"

// The handle HeapCreate gives is the heap.
PlatformHeap* win32_heap_open(size_t initial_size) {
    return reinterpret_cast<PlatformHeap*>(HeapCreate(0, initial_size, 0));
}

void* win32_heap_block(PlatformHeap* heap, size_t size, bool zero) {
    return HeapAlloc(reinterpret_cast<HANDLE>(heap), zero ? HEAP_ZERO_MEMORY : 0, size);
}

size_t win32_heap_block_size(PlatformHeap* heap, void* block) {
    const SIZE_T size = HeapSize(reinterpret_cast<HANDLE>(heap), 0, block);
    return size == static_cast<SIZE_T>(-1) ? 0 : size;
}

void win32_heap_block_free(PlatformHeap* heap, void* block) {
    HeapFree(reinterpret_cast<HANDLE>(heap), 0, block);
}

void win32_heap_close(PlatformHeap* heap) {
    HeapDestroy(reinterpret_cast<HANDLE>(heap));
}
