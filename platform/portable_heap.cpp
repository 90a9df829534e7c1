// The portable private heap: every block is a malloc'd block with a header, linked into one list.
//
// Keeping each block a separate C-runtime block lets the heap's close release everything at
// once while the sanitizers still see each block's bounds.
#include "platform/portable_heap.h"

#include <cstdlib>
#include <cstring>

namespace {

// The header in front of each block; its size keeps the block's payload aligned for any type.
struct alignas(std::max_align_t) HeapBlock {
    HeapBlock* prev;
    HeapBlock* next;
    size_t size;
};

HeapBlock* header_of(void* block) {
    return static_cast<HeapBlock*>(block) - 1;
}

} // namespace

struct PlatformHeap {
    HeapBlock* blocks; // every live block, newest first
};

PlatformHeap* portable_heap_open(size_t /*initial_size: blocks are made on demand*/) {
    return static_cast<PlatformHeap*>(std::calloc(1, sizeof(PlatformHeap)));
}

void* portable_heap_block(PlatformHeap* heap, size_t size, bool zero) {
    if (size > SIZE_MAX - sizeof(HeapBlock)) return nullptr;
    HeapBlock* block = static_cast<HeapBlock*>(std::malloc(sizeof(HeapBlock) + size));
    if (!block) return nullptr;
    block->prev = nullptr;
    block->next = heap->blocks;
    block->size = size;
    if (heap->blocks) heap->blocks->prev = block;
    heap->blocks = block;
    void* payload = block + 1;
    if (zero) std::memset(payload, 0, size);
    return payload;
}

size_t portable_heap_block_size(PlatformHeap*, void* block) {
    return header_of(block)->size;
}

void portable_heap_block_free(PlatformHeap* heap, void* block) {
    HeapBlock* header = header_of(block);
    if (header->prev) {
        header->prev->next = header->next;
    } else {
        heap->blocks = header->next;
    }
    if (header->next) header->next->prev = header->prev;
    std::free(header);
}

void portable_heap_close(PlatformHeap* heap) {
    HeapBlock* block = heap->blocks;
    while (block) {
        HeapBlock* next = block->next;
        std::free(block);
        block = next;
    }
    std::free(heap);
}
