// The private heap: the host's growable heap (the platform's heap entries), with the counts the
// tests and the soak read and a hook that makes it run out.
//
// The heap is created on first use when heap_create was not called; heap_destroy leaves it
// ready to be created again. The entries of the host that created the heap serve it until it is
// destroyed, so a block always goes back to the heap it came from.
#include "runtime/core/heap.h"

#include "platform/platform.h"

namespace {

// The heap entries of the host that made the heap (platform() is refilled when another host
// is chosen, so they are copied).
struct HeapEntries {
    PlatformHeap* (*open)(size_t initial_size);
    void* (*block)(PlatformHeap* heap, size_t size, bool zero);
    size_t (*block_size)(PlatformHeap* heap, void* block);
    void (*block_free)(PlatformHeap* heap, void* block);
    void (*close)(PlatformHeap* heap);
};

struct HeapState {
    HeapEntries host;       // valid while `heap` is
    PlatformHeap* heap;     // null until created
    size_t bytes_in_use;    // payload bytes of the live blocks
    uint64_t allocations;   // successful allocations since start
    int64_t fail_countdown; // test hook: allocations left before failing; -1 never fails
};

HeapState heap = {{}, nullptr, 0, 0, -1};

bool injected_failure() {
    if (heap.fail_countdown < 0) return false;
    if (heap.fail_countdown == 0) return true;
    --heap.fail_countdown;
    return false;
}

} // namespace

bool heap_create(size_t initial_size) {
    if (heap.heap) return true;
    const Platform* host = platform();
    heap.host = {host->heap_open, host->heap_block, host->heap_block_size, host->heap_block_free,
                 host->heap_close};
    heap.heap = heap.host.open(initial_size);
    return heap.heap != nullptr;
}

void* heap_alloc(size_t size, bool zero) {
    if (!heap.heap && !heap_create(0)) return nullptr;
    if (injected_failure()) return nullptr;
    void* block = heap.host.block(heap.heap, size, zero);
    if (!block) return nullptr;
    heap.bytes_in_use += size;
    ++heap.allocations;
    return block;
}

void heap_free(void* block) {
    if (!block || !heap.heap) return;
    heap.bytes_in_use -= heap.host.block_size(heap.heap, block);
    heap.host.block_free(heap.heap, block);
}

void heap_destroy() {
    if (heap.heap) heap.host.close(heap.heap);
    heap.heap = nullptr;
    heap.bytes_in_use = 0;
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
