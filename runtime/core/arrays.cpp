// Array blocks: zero-filled elements from the private heap behind a count word and a kind code.
#include "runtime/core/arrays.h"

#include "runtime/core/heap.h"

namespace {

constexpr int32_t ARRAY_HEADER_WORDS = 2;

} // namespace

void* array_alloc(int32_t element_size, int32_t upper_bound, int32_t kind) {
    int64_t elements = static_cast<int64_t>(upper_bound) + 1;
    int64_t bytes = ARRAY_HEADER_WORDS * 4 + elements * element_size;
    int32_t* words = static_cast<int32_t*>(heap_alloc(static_cast<size_t>(bytes), true));
    if (!words) return nullptr;
    words[0] = upper_bound;
    words[1] = kind;
    return words + ARRAY_HEADER_WORDS;
}

void* array_alloc_dims(int32_t element_size, int32_t* bounds, int32_t dimension_count,
                       int32_t kind) {
    // Walking from the last dimension, each word but the last becomes the product of the
    // sizes after it (its stride); the product of all sizes is the count.
    uint32_t later = 1;
    for (int32_t i = dimension_count - 1; i >= 0; --i) {
        uint32_t size = static_cast<uint32_t>(bounds[i]);
        if (i < dimension_count - 1) bounds[i] = static_cast<int32_t>(later);
        later *= size;
    }
    return array_alloc(element_size, static_cast<int32_t>(later), kind);
}
