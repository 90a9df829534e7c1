// The .ico writer: the directory, then each image as a bottom-up 32-bit bitmap with its AND mask,
// or as PNG at 256 pixels.
#include "tools/assetgen/ico_writer.h"

#include "platform/png_writer.h"
#include "tools/common/byte_writer.h"

#include <cstddef>

namespace {

// Encodes all image bodies before writing the directory, because each entry records its body's
// length and position in the file. Bodies are appended in the same order as the entries, and the
// running offset relies on that.
constexpr uint32_t DIRECTORY_BYTES = 6;
constexpr uint32_t ENTRY_BYTES = 16;
constexpr uint32_t BITMAP_HEADER_BYTES = 40;
constexpr int32_t PNG_SIZE = 256;

// The pixel vector must hold size * size values; nothing here checks it.
std::vector<uint8_t> bitmap(const IcoImage& image) {
    const int32_t n = image.size;
    // The mask has one bit per pixel and pads each row to 4 bytes: 48 pixels need 6 bytes but take
    // (48 + 31) / 32 * 4 = 8.
    const uint32_t mask_row = static_cast<uint32_t>((n + 31) / 32 * 4);
    std::vector<uint8_t> out;
    put32(out, BITMAP_HEADER_BYTES);
    put32(out, static_cast<uint32_t>(n));
    put32(out, static_cast<uint32_t>(n * 2)); // the colours and the mask, stacked
    put16(out, 1);                            // planes
    put16(out, 32);                           // bits per pixel
    put32(out, 0);                            // uncompressed
    put32(out, static_cast<uint32_t>(n * n * 4) + mask_row * static_cast<uint32_t>(n));
    for (int32_t i = 0; i < 4; ++i) put32(out, 0); // resolution and palette: none
    // Bitmaps store the bottom row first, so the rows are walked backwards, and the mask below
    // must follow the same order.
    for (int32_t y = n - 1; y >= 0; --y)
        for (int32_t x = 0; x < n; ++x)
            put32(out, image.pixels[static_cast<std::size_t>(y * n + x)]);
    for (int32_t y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(mask_row, 0);
        for (int32_t x = 0; x < n; ++x) {
            // Only a fully transparent pixel is masked out; a partly transparent one keeps its bit
            // clear and relies on its alpha.
            const bool clear = image.pixels[static_cast<std::size_t>(y * n + x)] >> 24 == 0;
            // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1.
            if (clear)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> image_bytes(const IcoImage& image) {
    if (image.size >= PNG_SIZE) return png_encode_rgba(image.size, image.size, image.pixels);
    return bitmap(image);
}

} // namespace

std::vector<uint8_t> ico_encode(const std::vector<IcoImage>& images) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const IcoImage& image : images) bodies.push_back(image_bytes(image));
    std::vector<uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon
    put16(out, static_cast<uint32_t>(images.size()));
    // The first body starts right after the directory: with three images, at 6 + 3 * 16 = 54.
    uint32_t offset = DIRECTORY_BYTES + ENTRY_BYTES * static_cast<uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The side has to fit in one byte, which cannot hold 256.
        const uint32_t side =
            images[i].size >= PNG_SIZE ? 0 : static_cast<uint32_t>(images[i].size);
        out.push_back(static_cast<uint8_t>(side)); // width; 0 means 256
        out.push_back(static_cast<uint8_t>(side)); // height
        out.push_back(0);                          // no palette
        out.push_back(0);
        put16(out, 1);  // planes
        put16(out, 32); // bits per pixel
        put32(out, static_cast<uint32_t>(bodies[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const std::vector<uint8_t>& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}
