// The private heap: every block is a malloc'd block with a header, linked into one list.
//
// Keeping each block a separate C-runtime block lets heap_destroy release everything at once
// while the sanitizers still see each block's bounds. The heap is created on first use when
// heap_create was not called; heap_destroy leaves it ready to be created again.
#include "runtime/core/heap.h"

#include <cstdlib>
#include <cstring>

namespace {

// The header in front of each block; its size keeps the block's payload aligned for any type.
struct alignas(std::max_align_t) HeapBlock {
    HeapBlock* prev;
    HeapBlock* next;
    size_t size;
};

struct HeapState {
    bool created;
    HeapBlock* blocks;      // every live block, newest first
    size_t bytes_in_use;    // payload bytes of the live blocks
    uint64_t allocations;   // successful allocations since start
    int64_t fail_countdown; // test hook: allocations left before failing; -1 never fails
};

HeapState heap = {false, nullptr, 0, 0, -1};

HeapBlock* header_of(void* block) {
    return static_cast<HeapBlock*>(block) - 1;
}

bool injected_failure() {
    if (heap.fail_countdown < 0) return false;
    if (heap.fail_countdown == 0) return true;
    --heap.fail_countdown;
    return false;
}

} // namespace

bool heap_create(size_t /*initial_size: blocks are made on demand*/) {
    heap.created = true;
    return true;
}

void* heap_alloc(size_t size, bool zero) {
    if (!heap.created) heap_create(0);
    if (injected_failure()) return nullptr;
    if (size > SIZE_MAX - sizeof(HeapBlock)) return nullptr;
    HeapBlock* block = static_cast<HeapBlock*>(std::malloc(sizeof(HeapBlock) + size));
    if (!block) return nullptr;
    block->prev = nullptr;
    block->next = heap.blocks;
    block->size = size;
    if (heap.blocks) heap.blocks->prev = block;
    heap.blocks = block;
    heap.bytes_in_use += size;
    ++heap.allocations;
    void* payload = block + 1;
    if (zero) std::memset(payload, 0, size);
    return payload;
}

void heap_free(void* block) {
    if (!block) return;
    HeapBlock* header = header_of(block);
    if (header->prev) {
        header->prev->next = header->next;
    } else {
        heap.blocks = header->next;
    }
    if (header->next) header->next->prev = header->prev;
    heap.bytes_in_use -= header->size;
    std::free(header);
}

void heap_destroy() {
    HeapBlock* block = heap.blocks;
    while (block) {
        HeapBlock* next = block->next;
        std::free(block);
        block = next;
    }
    heap.blocks = nullptr;
    heap.bytes_in_use = 0;
    heap.created = false;
}

size_t heap_bytes_in_use() {
    return heap.bytes_in_use;
}

uint64_t heap_allocation_count() {
    return heap.allocations;
}

void heap_fail_after(int64_t allocations) {
    heap.fail_countdown = allocations < 0 ? -1 : allocations;
}
