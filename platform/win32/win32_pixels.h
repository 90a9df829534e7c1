// Pixel copies into a DirectDraw surface: the Windows peer's pure part, free of Windows headers
// so it is tested on its own.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// The layouts a 16-bit DirectDraw mode may have.
enum Win32PixelLayout : int32_t {
    WIN32_PIXELS_SAME = 0, // the mode's format is the picture's: rows are copied
    WIN32_PIXELS_555 = 1,  // 16-bit 5-5-5 (masks 0x7C00, 0x03E0, 0x001F): converted from 5-6-5
    WIN32_PIXELS_8888 = 2, // 32-bit 0x00RRGGBB (a desktop at 24 or 32 bits): expanded from 5-6-5
};

// The layout to copy a picture of `picture_depth` bits into a surface of `surface_depth` bits
// with these masks.
Win32PixelLayout win32_pixel_layout(int32_t picture_depth, int32_t surface_depth, uint32_t red_mask,
                                    uint32_t green_mask, uint32_t blue_mask);

// Whether every channel of the ramp maps v to v * 257 >> 8 == v (no visible change).
bool win32_gamma_is_identity(const PlatformGamma* gamma);

// Copies `source` into `target` (rows `target_pitch` bytes apart), converting to `layout`, and
// through the gamma ramp for 16-bit pictures when it is not the identity.
void win32_copy_picture(const PlatformImage& source, uint8_t* target, int32_t target_pitch,
                        Win32PixelLayout layout, const PlatformGamma* gamma);
