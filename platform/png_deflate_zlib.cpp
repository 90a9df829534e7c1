// The PNG writer's image data deflated by zlib at its default level: a screenshot of the game's
// flat pixel art comes out at a few percent of its raw size, in a few milliseconds.
#include "platform/png_deflate.h"

#include <zlib.h>

std::vector<uint8_t> png_deflate(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

uint32_t png_crc32(const uint8_t* bytes, size_t count) {
    return static_cast<uint32_t>(crc32(0L, bytes, static_cast<uInt>(count)));
}
