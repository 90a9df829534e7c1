// The array family of the command set: zero-filled arrays from the private heap.
//
// An array block is two 32-bit header words (the count word, then the kind code) followed by
// the elements. The array variable holds the address of element 0, just behind the header.
// Index 0 exists in every dimension; indices are never tested against the bounds. Arrays are
// allocated once and live until the private heap is destroyed at exit (game_exit).
#pragma once

#include <cstdint>

// Kind codes written into an array's header; nothing in the runtime reads them back.
constexpr int32_t ARRAY_KIND_INT32 = 5;  // 32-bit integers
constexpr int32_t ARRAY_KIND_RECORD = 7; // records

// A one-dimensional array of `upper_bound` + 1 elements (indices 0..upper_bound) of
// `element_size` bytes, all zero. The count word holds `upper_bound`, the kind word `kind`.
// Returns the address of element 0, or null when the private heap has no block that large.
void* array_alloc(int32_t element_size, int32_t upper_bound, int32_t kind);

// A multi-dimensional array. `bounds` is the array variable's word table: `dimension_count`
// (two or more) sizes, each an upper bound + 1. The table is rewritten in place so that each
// word but the last holds its index's stride (the product of the later sizes) and the last
// keeps its size; element (i1, ..., in) then lies at index i1 * stride1 + ... + in. The block
// holds the product of all sizes + 1 zero-filled elements, with that product as its count
// word. Returns the address of element 0, or null when the heap has no block that large.
void* array_alloc_dims(int32_t element_size, int32_t* bounds, int32_t dimension_count,
                       int32_t kind);
