// The one BMP writer of the tools and examples: header, grey palette, padded bottom-up rows.
#include "tools/common/bmp_writer.h"
#include "tools/common/byte_writer.h"

#include <cstddef>

namespace {

constexpr uint32_t HEADER_BYTES = 54;
constexpr uint32_t PALETTE_ENTRIES = 256;

} // namespace

std::vector<uint8_t> bmp_encode_pixels(const BmpPixels& picture) {
    const uint32_t width = static_cast<uint32_t>(picture.width);
    const uint32_t height = static_cast<uint32_t>(picture.height);
    const uint32_t pixel_bytes = picture.bits == 8 ? 1 : 3;
    const uint32_t packed_row = width * pixel_bytes;
    const uint32_t row_bytes = (packed_row + 3) / 4 * 4;
    const uint32_t data_bytes = row_bytes * height;
    const uint32_t palette_bytes = picture.bits == 8 ? PALETTE_ENTRIES * 4 : 0;
    const uint32_t data_offset = HEADER_BYTES + palette_bytes;
    std::vector<uint8_t> out;
    out.reserve(data_offset + data_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, data_offset + data_bytes); // file size
    put32(out, 0);                        // reserved
    put32(out, data_offset);              // pixel data offset
    put32(out, 40);                       // info header size
    put32(out, width);
    put32(out, height); // positive: bottom row first
    put16(out, 1);      // planes
    put16(out, pixel_bytes * 8);
    put32(out, 0); // no compression
    put32(out, data_bytes);
    put32(out, 2835); // 72 dpi, both ways
    put32(out, 2835);
    put32(out, 0); // colours used: all the palette holds
    put32(out, 0);
    for (uint32_t i = 0; i < palette_bytes / 4; ++i) put32(out, i * 0x010101u);
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* row = picture.pixels + static_cast<size_t>(y) * packed_row;
        out.insert(out.end(), row, row + packed_row);
        out.resize(out.size() + (row_bytes - packed_row), 0);
    }
    return out;
}
