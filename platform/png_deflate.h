// The PNG writer's compression and checksums: zlib's where the build has it (png_deflate_zlib.cpp,
// the desktop, Windows and the tools), stored blocks where it has not (png_deflate_stored.cpp:
// the browser build, which has no zlib and whose page has the browser's own PNG encoder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `raw` as a zlib stream (RFC 1950), the PNG's image data; empty when zlib cannot have the
// memory it needs.
std::vector<uint8_t> png_deflate(const std::vector<uint8_t>& raw);
// The CRC-32 of a chunk's type and data.
uint32_t png_crc32(const uint8_t* bytes, size_t count);
