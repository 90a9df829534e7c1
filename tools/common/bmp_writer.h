// The one BMP writer of the tools and examples: uncompressed 24-bit or 8-bit grey files.
#pragma once

#include <cstdint>
#include <vector>

// A picture to write: width x height pixels, top row first, rows packed without padding;
// 24 bits: B, G, R bytes a pixel; 8 bits: one byte a pixel, shown through a grey palette.
struct BmpPixels {
    int32_t width, height, bits;
    const uint8_t* pixels;
};

// The whole file: the 54-byte header (at 8 bits then a 256-entry grey palette) and the rows,
// bottom first, each padded to a multiple of 4 bytes.
std::vector<uint8_t> bmp_encode_pixels(const BmpPixels& picture);
