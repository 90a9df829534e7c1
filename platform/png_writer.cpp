// Writes RGBA PNG files: signature, IHDR, one IDAT of the deflated rows, IEND.
#include "platform/png_writer.h"

#include "platform/png_deflate.h"

#include <cstddef>

namespace {

void put_be32(std::vector<uint8_t>& out, uint32_t value) {
    for (int32_t shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    const size_t type_at = out.size();
    for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(type[i]));
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, png_crc32(out.data() + type_at, 4 + data.size()));
}

} // namespace

std::vector<uint8_t> png_encode_rgba(int32_t width, int32_t height,
                                     const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(width));
    put_be32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    // Each row: filter type 0 (none), then R, G, B, A per pixel. The game's pictures are flat
    // colours and pixel art, which deflate best unfiltered (the PNG filters' differences of
    // neighbours make such rows larger, not smaller).
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 4 * static_cast<size_t>(width)));
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                   static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
        }
    }
    const std::vector<uint8_t> deflated = png_deflate(raw);
    if (deflated.empty()) return {};
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", deflated);
    put_chunk(out, "IEND", {});
    return out;
}
