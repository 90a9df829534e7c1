// The PNG writer's image data in stored deflate blocks, for a build without zlib (the browser's).
#include "platform/png_deflate.h"

#include <algorithm>
#include <array>

namespace {

// Wraps bytes in a zlib stream without compressing them, so the result outgrows its input by 2
// header bytes, 5 per block and 4 of checksum. png_deflate copies the input block by block, then
// appends adler32 of the uncompressed bytes. png_crc32 works apart from that stream, through a
// table built on its first call.
constexpr size_t STORED_BLOCK_MAX = 65535; // the largest stored deflate block

uint32_t adler32(const uint8_t* bytes, size_t count) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < count; ++i) {
        // Reducing at each step keeps both sums below 65521, so each fits its 16-bit half of the
        // result.
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void put_be32(std::vector<uint8_t>& out, uint32_t value) {
    for (int32_t shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace

// Header, blocks of at most 65535 bytes, Adler-32.
std::vector<uint8_t> png_deflate(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01}; // deflate, 32 KiB window; 0x7801 % 31 == 0
    size_t at = 0;
    // The body runs once even for empty input, since the stream needs a final block; 70000 bytes
    // give blocks of 65535 and 4465, only the second marked last.
    do {
        const size_t count = std::min(STORED_BLOCK_MAX, raw.size() - at);
        const bool last = at + count == raw.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00 (stored)
        out.push_back(static_cast<uint8_t>(count));
        out.push_back(static_cast<uint8_t>(count >> 8));
        // The length's complement, low byte first like the length: 4465 (0x1171) is written 71 11
        // 8E EE.
        out.push_back(static_cast<uint8_t>(~count));
        out.push_back(static_cast<uint8_t>(~count >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
    } while (at < raw.size());
    put_be32(out, adler32(raw.data(), raw.size()));
    return out;
}

uint32_t png_crc32(const uint8_t* bytes, size_t count) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int32_t k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes change the result.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
