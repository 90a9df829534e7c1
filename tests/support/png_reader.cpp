// Reads 8-bit RGBA PNG files for the tests.
#include "tests/support/png_reader.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Decodes a PNG held in memory into packed pixels. The chunk walk checks each length and CRC
// before using the data, and joins the IDAT pieces into one zlib stream. That stream inflates to
// rows led by a filter byte, which are unfiltered from the top down because each needs the
// finished row above. A false return can leave the picture partly filled.
constexpr size_t PIXEL_BYTES = 4;

// The caller must have checked that four bytes exist at `at`.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. With a = 10, b = 20, c = 12
// the estimate is 18, the distances are 8, 2 and 6, and b wins.
uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int32_t p = a + b - c;
    const int32_t pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes one row's filter in place, given the row above (all zero for the first).
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* above, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        // Working in place from left to right means this byte is already restored.
        const uint8_t a = i >= PIXEL_BYTES ? row[i - PIXEL_BYTES] : 0;
        const uint8_t b = above[i];
        const uint8_t c = i >= PIXEL_BYTES ? above[i - PIXEL_BYTES] : 0;
        switch (type) {
        case 0:
            break;
        case 1:
            row[i] = static_cast<uint8_t>(row[i] + a);
            break;
        case 2:
            row[i] = static_cast<uint8_t>(row[i] + b);
            break;
        case 3:
            // The sum is an int, so 200 and 100 give 150 without wrapping first.
            row[i] = static_cast<uint8_t>(row[i] + (a + b) / 2);
            break;
        case 4:
            row[i] = static_cast<uint8_t>(row[i] + paeth(a, b, c));
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

bool png_read_rgba(const std::vector<uint8_t>& png, PngPicture* picture) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), SIGNATURE, 8) != 0) return false;
    std::vector<uint8_t> deflated;
    bool header = false, end = false;
    for (size_t at = 8; !end;) {
        // Length, type and CRC take 12 bytes; checking them first keeps the subtraction below from
        // wrapping.
        if (at + 12 > png.size()) return false;
        const uint32_t length = be32(png, at);
        if (length > png.size() - at - 12) return false;
        const uint8_t* type = png.data() + at + 4;
        const uint8_t* data = type + 4;
        if (crc32(crc32(0L, Z_NULL, 0), type, 4 + length) != be32(png, at + 8 + length))
            return false;
        const std::string name(type, type + 4);
        if (name == "IHDR") {
            static const uint8_t RGBA8[5] = {8, 6, 0, 0, 0};
            if (length != 13 || std::memcmp(data + 8, RGBA8, 5) != 0) return false;
            picture->width = static_cast<int32_t>(be32(png, at + 8));
            picture->height = static_cast<int32_t>(be32(png, at + 12));
            // A size above the int32_t range turns negative in the cast and is refused here.
            header = picture->width > 0 && picture->height > 0;
        } else if (name == "IDAT") {
            deflated.insert(deflated.end(), data, data + length);
        } else if (name == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (!header) return false;
    const size_t row_bytes = static_cast<size_t>(picture->width) * PIXEL_BYTES;
    // The spare byte exposes a stream that is too long: a 2 x 1 picture needs 9 bytes, gets 10,
    // and passes only if exactly 9 are filled.
    std::vector<uint8_t> raw(static_cast<size_t>(picture->height) * (1 + row_bytes) + 1);
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, deflated.data(), static_cast<uLong>(deflated.size())) !=
            Z_OK ||
        raw_size != raw.size() - 1) {
        return false; // damaged, or not exactly the rows the header gives
    }
    std::vector<uint8_t> zero(row_bytes, 0);
    picture->pixels.clear();
    for (int32_t y = 0; y < picture->height; ++y) {
        uint8_t* row = raw.data() + static_cast<size_t>(y) * (1 + row_bytes);
        // `row` points at its filter byte, so going back row_bytes lands on the previous row's
        // first pixel, past that row's own filter byte.
        const uint8_t* above = y ? row - row_bytes : zero.data();
        if (!unfilter(row[0], row + 1, above, row_bytes)) return false;
        for (size_t x = 0; x < row_bytes; x += PIXEL_BYTES) {
            const uint8_t* p = row + 1 + x;
            picture->pixels.push_back(uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 |
                                      uint32_t{p[1]} << 8 | p[2]);
        }
    }
    return true;
}
