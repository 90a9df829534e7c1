// A PNG reader for the tests, independent of the writer's own code: 8-bit RGBA without
// interlace, every chunk's CRC checked, the image data inflated by zlib and unfiltered (all five
// filter types).
#pragma once

#include <cstdint>
#include <vector>

struct PngPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first
};

// False for anything else, or a damaged file.
bool png_read_rgba(const std::vector<uint8_t>& png, PngPicture* picture);
