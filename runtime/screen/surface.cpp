// Our surfaces: creation, locking, the blitter (opaque and keyed), fills, and display loss.
#include "runtime/screen/surface.h"

#include "runtime/screen/blit_kernels.h"
#include "runtime/screen/vector_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef VECTOR_SSE2_BASELINE
#include <emmintrin.h>
#endif

namespace {

// Every surface alive now, so that a display loss can reach those in display memory.
std::vector<Surface*>& live_surfaces() {
    // Built on first use, so a surface made while other files' statics are still starting up finds
    // a ready list. The pointers do not own: surface_create adds an entry and surface_release
    // takes it out before freeing.
    static std::vector<Surface*> live;
    return live;
}

int32_t bytes_per_pixel(int32_t depth) {
    return depth / 8;
}

// Whole-byte pixels only, so the division in bytes_per_pixel is exact and gives 1 to 4.
bool valid_depth(int32_t depth) {
    return depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Widens to size_t before multiplying and checks no bounds; callers must have done so. At 16 bits
// with a pitch of 128, (3, 2) is 2 * 128 + 3 * 2 = 262 bytes in.
uint8_t* row_at(const Surface* surface, int32_t x, int32_t y) {
    return surface->pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch) +
           static_cast<size_t>(x) * static_cast<size_t>(bytes_per_pixel(surface->depth));
}

// An empty rectangle (left == right or top == bottom) passes, and an inverted one fails. As right
// and bottom are exclusive, they may equal the width and height.
bool rect_inside(const SurfaceRect& rect, int32_t width, int32_t height) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height &&
           rect.left <= rect.right && rect.top <= rect.bottom;
}

// An opaque row: short rows (a 32-pixel tile is 64 bytes) in 16-byte steps, which costs far
// less than a call to memcpy per row; long ones with memcpy.
void copy_row(uint8_t* target, const uint8_t* source, size_t bytes) {
    constexpr size_t LONG_ROW = 256;
    if (bytes >= LONG_ROW) {
        std::memcpy(target, source, bytes);
        return;
    }
    size_t i = 0;
#ifdef VECTOR_SSE2_BASELINE
    // Each pass moves two 16-byte halves with unaligned loads and stores, since a row may start at
    // any pixel. A 100-byte row takes three passes and leaves 4 bytes to the loop below.
    for (; i + 32 <= bytes; i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 16), b);
    }
#endif
    // The tail under 32 bytes, or the whole short row in a build without SSE2.
    for (; i < bytes; ++i) target[i] = source[i];
}

// Fills one row of `count` pixels with `value` in the surface's format.
void fill_row(int32_t depth, uint8_t* row, int32_t count, uint32_t value) {
    // The wider depths write through memcpy because a pixel's address need not be aligned for its
    // type.
    switch (depth) {
    case 8:
        std::memset(row, static_cast<int>(value & 0xFF), static_cast<size_t>(count));
        break;
    case 16: {
        const auto v = static_cast<uint16_t>(value);
        for (int32_t i = 0; i < count; ++i) std::memcpy(row + i * 2, &v, 2);
        break;
    }
    case 24: {
        // Lowest byte first, to match the B,G,R layout: 0x112233 is stored as 33, 22, 11.
        const uint8_t v[3] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16)};
        for (int32_t i = 0; i < count; ++i) std::memcpy(row + i * 3, v, 3);
        break;
    }
    default:
        for (int32_t i = 0; i < count; ++i) std::memcpy(row + i * 4, &value, 4);
        break;
    }
}

} // namespace

Surface* surface_create(int32_t width, int32_t height, int32_t depth, bool system_memory) {
    if (width <= 0 || height <= 0 || !valid_depth(depth)) return nullptr;
    // Rows are packed with no padding: 5 pixels at 24 bits give a pitch of 15. The 64-bit product
    // keeps a huge width from wrapping before the range checks.
    const int64_t pitch = int64_t{width} * bytes_per_pixel(depth);
    if (pitch > INT32_MAX) return nullptr;
    const int64_t size = pitch * height;
    if (size > INT32_MAX) return nullptr;

    // calloc leaves lost and colour_key false, so a new surface is usable and has no key.
    auto* surface = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
    if (!surface) return nullptr;
    surface->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
    if (!surface->pixels) {
        std::free(surface);
        return nullptr;
    }
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->pitch = static_cast<int32_t>(pitch);
    surface->system_memory = system_memory;
    live_surfaces().push_back(surface);
    return surface;
}

void surface_release(Surface* surface) {
    if (!surface) return;
    auto& live = live_surfaces();
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i] == surface) {
            // The last entry fills the gap, which changes the list's order; nothing that walks the
            // list depends on it.
            live[i] = live.back();
            live.pop_back();
            break;
        }
    }
    std::free(surface->pixels);
    std::free(surface);
}

int32_t surface_lock(Surface* surface, uint8_t** pixels, int32_t* pitch) {
    if (!surface) return SURFACE_ERROR;
    if (surface->lost) return DDERR_SURFACELOST;
    // Either output may be null if the caller does not want it. On an error neither is written.
    if (pixels) *pixels = surface->pixels;
    if (pitch) *pitch = surface->pitch;
    return SURFACE_OK;
}

// Nothing to undo: surface_lock hands out the pixel block itself and keeps no count.
void surface_unlock(Surface*) {}

int32_t surface_blt_fast(Surface* target, int32_t x, int32_t y, const Surface* source,
                         const SurfaceRect& rect, bool keyed) {
    if (!target || !source) return SURFACE_ERROR;
    if (target->lost || source->lost) return DDERR_SURFACELOST;
    if (target->depth != source->depth) return SURFACE_ERROR;
    if (!rect_inside(rect, source->width, source->height)) return SURFACE_ERROR;
    const int32_t columns = rect.right - rect.left;
    const int32_t rows = rect.bottom - rect.top;
    const SurfaceRect placed{x, y, x + columns, y + rows};
    if (x < 0 || y < 0 || !rect_inside(placed, target->width, target->height)) {
        return SURFACE_ERROR;
    }

    const size_t row_bytes =
        static_cast<size_t>(columns) * static_cast<size_t>(bytes_per_pixel(target->depth));
    // Both the call and the source must ask for transparency; a keyed blit from a source without a
    // key is copied opaque.
    const bool transparent_zero = keyed && source->colour_key;
    // Full width on both sides, with the bounds checks above, forces x and rect.left to 0, which
    // is why the block copy can start at column 0. Equal pitches keep the rows in step.
    const bool whole_rows =
        columns == source->width && columns == target->width && source->pitch == target->pitch;
    if (!transparent_zero && whole_rows) { // one block: the rows follow each other in both
        blit_kernels().copy(row_at(target, 0, y), row_at(source, 0, rect.top),
                            static_cast<size_t>(target->pitch) * static_cast<size_t>(rows));
        return SURFACE_OK;
    }
    uint8_t* to = row_at(target, x, y);
    const uint8_t* from = row_at(source, rect.left, rect.top);
    const auto target_pitch = static_cast<size_t>(target->pitch);
    const auto source_pitch = static_cast<size_t>(source->pitch);
    if (transparent_zero) {
        // The kernel table is indexed by bytes per pixel, so 16-bit surfaces use entry 2.
        blit_kernels().keyed[bytes_per_pixel(target->depth)](
            {to, target_pitch, from, source_pitch, columns, rows});
        return SURFACE_OK;
    }
    for (int32_t r = 0; r < rows; ++r, to += target_pitch, from += source_pitch)
        copy_row(to, from, row_bytes);
    return SURFACE_OK;
}

// The fields are added, not masked one by one, so an oversized channel carries into its neighbour.
// At 16 bits (255, 128, 8) gives 31 << 11, 32 << 5 and 1, which is 0xFC01.
uint32_t surface_pack_colour(int32_t depth, int32_t red, int32_t green, int32_t blue) {
    if (depth == 16) {
        return ((static_cast<uint32_t>(red / 8) << 11) + (static_cast<uint32_t>(green / 4) << 5) +
                static_cast<uint32_t>(blue / 8)) &
               0xFFFF;
    }
    return (static_cast<uint32_t>(red) << 16) + (static_cast<uint32_t>(green) << 8) +
           static_cast<uint32_t>(blue);
}

int32_t surface_fill(Surface* target, uint32_t value) {
    if (!target) return SURFACE_ERROR;
    if (target->lost) return DDERR_SURFACELOST;
    // memset repeats one byte, so it serves only 8-bit pixels and zero, whose bytes are equal at
    // every depth.
    if (target->depth == 8 || value == 0) {
        std::memset(target->pixels, static_cast<int>(value & 0xFF),
                    static_cast<size_t>(target->pitch) * static_cast<size_t>(target->height));
        return SURFACE_OK;
    }
    fill_row(target->depth, target->pixels, target->width, value);
    const size_t row_bytes =
        static_cast<size_t>(target->width) * static_cast<size_t>(bytes_per_pixel(target->depth));
    // Row 0 is already painted and serves as the pattern, so copying starts at row 1.
    for (int32_t r = 1; r < target->height; ++r) {
        std::memcpy(row_at(target, 0, r), target->pixels, row_bytes);
    }
    return SURFACE_OK;
}

int32_t surface_copy(Surface* target, const Surface* source) {
    if (!target || !source) return SURFACE_ERROR;
    if (target->lost || source->lost) return DDERR_SURFACELOST;
    if (target->width != source->width || target->height != source->height ||
        target->depth != source->depth) {
        return SURFACE_ERROR;
    }
    const size_t row_bytes =
        static_cast<size_t>(target->width) * static_cast<size_t>(bytes_per_pixel(target->depth));
    // One block copy is right only when the pitch holds no padding; otherwise the rows go one at a
    // time. The colour key plays no part here.
    if (target->pitch == source->pitch && static_cast<size_t>(target->pitch) == row_bytes) {
        blit_kernels().copy(target->pixels, source->pixels,
                            row_bytes * static_cast<size_t>(target->height));
        return SURFACE_OK;
    }
    for (int32_t r = 0; r < target->height; ++r) {
        std::memcpy(row_at(target, 0, r), row_at(source, 0, r), row_bytes);
    }
    return SURFACE_OK;
}

void surface_lose_all() {
    for (Surface* surface : live_surfaces()) {
        // Only the flag changes. The pixel block stays allocated, so surface_restore_all needs
        // just to clear the flag and surface_release still frees it normally.
        if (!surface->system_memory) surface->lost = true;
    }
}

void surface_restore_all() {
    for (Surface* surface : live_surfaces()) surface->lost = false;
}
