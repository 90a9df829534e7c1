// Windows icon files: several square images of 32-bit pixels in one .ico.
#pragma once

#include <cstdint>
#include <vector>

struct IcoImage {
    int32_t size;                 // 1 to 256 pixels a side
    std::vector<uint32_t> pixels; // size * size, 0xAARRGGBB, top row first
};

// The .ico holding the images in order: those under 256 pixels as 32-bit bitmaps with their
// mask, a 256-pixel one as PNG (as Windows' own icons of that size are).
std::vector<uint8_t> ico_encode(const std::vector<IcoImage>& images);
