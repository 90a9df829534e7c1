// Our surfaces: pixel blocks in the display's format with a row pitch, the blitter, fills and
// the lost/restore state of surfaces whose memory the display took away.
#pragma once

#include <cstdint>

constexpr int32_t SURFACE_OK = 0;
constexpr int32_t DDERR_SURFACELOST = static_cast<int32_t>(0x887601C2u);
constexpr int32_t SURFACE_ERROR = static_cast<int32_t>(0x80004005u); // any other failure

struct SurfaceRect {
    int32_t left, top, right, bottom; // right and bottom exclusive
};

struct Surface {
    int32_t width, height;
    int32_t depth; // bits per pixel: 8, 16 (5-6-5), 24 (B,G,R bytes) or 32 (0x00RRGGBB)
    int32_t pitch; // bytes from one row to the next
    uint8_t* pixels;
    bool system_memory; // never lost with the display
    bool lost;          // display memory gone: blits and locks report DDERR_SURFACELOST
    bool colour_key;    // source colour key set: pixel value 0 is transparent in keyed blits
};

// A zero-filled surface; null when the size is not positive or memory is short.
Surface* surface_create(int32_t width, int32_t height, int32_t depth, bool system_memory);
void surface_release(Surface* surface);

// Pixel address and pitch of the whole surface; DDERR_SURFACELOST for a lost one.
int32_t surface_lock(Surface* surface, uint8_t** pixels, int32_t* pitch);
void surface_unlock(Surface* surface);

// Copies `rect` of `source` to (x, y) of `target`; with `keyed`, source pixels of value 0 leave
// the target unchanged. The caller clips: the rectangle lies inside both surfaces. A null
// source or target is SURFACE_ERROR; a lost one is DDERR_SURFACELOST.
int32_t surface_blt_fast(Surface* target, int32_t x, int32_t y, const Surface* source,
                         const SurfaceRect& rect, bool keyed);
// The pixel value of a colour at `depth`: 5-6-5 from channel / 8, / 4, / 8 at 16 bits,
// 0xRRGGBB otherwise. Channels outside 0..255 are not clamped.
uint32_t surface_pack_colour(int32_t depth, int32_t red, int32_t green, int32_t blue);
// Fills the whole surface with one pixel value.
int32_t surface_fill(Surface* target, uint32_t value);
// Copies the whole of `source` onto `target` (same size and depth).
int32_t surface_copy(Surface* target, const Surface* source);

// Display memory is taken away: every surface not in system memory becomes lost.
void surface_lose_all();
// Surfaces get their memory back (contents as they were: undefined to callers).
void surface_restore_all();
