// Presented frames as 24-bit BMP files: 5-6-5 (or 8, 24, 32-bit) pixels to 8-bit channels,
// then through the display's gamma ramp.
#include "tools/replay/frame_dump.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

Rgb pixel_at(const PlatformImage& image, int32_t x, int32_t y) {
    const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.pitch;
    switch (image.depth) {
    case 16: {
        uint16_t v = static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8));
        uint8_t r5 = static_cast<uint8_t>(v >> 11);
        uint8_t g6 = static_cast<uint8_t>((v >> 5) & 63);
        uint8_t b5 = static_cast<uint8_t>(v & 31);
        return {static_cast<uint8_t>((r5 << 3) | (r5 >> 2)),
                static_cast<uint8_t>((g6 << 2) | (g6 >> 4)),
                static_cast<uint8_t>((b5 << 3) | (b5 >> 2))};
    }
    case 24:
        return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    case 32:
        return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
    default: // 8-bit palette indices have no palette: shown as grey levels
        return {row[x], row[x], row[x]};
    }
}

uint8_t through_ramp(const uint16_t* ramp, uint8_t v) {
    return static_cast<uint8_t>(ramp[v] >> 8);
}

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

} // namespace

bool write_frame_bmp(const std::string& path, const PlatformImage& image,
                     const PlatformGamma* gamma) {
    const uint32_t row_bytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t data_bytes = row_bytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    out.reserve(54 + data_bytes);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, 54 + data_bytes);
    put_u32(out, 0);
    put_u32(out, 54);
    put_u32(out, 40);
    put_u32(out, static_cast<uint32_t>(image.width));
    put_u32(out, static_cast<uint32_t>(image.height));
    put_u16(out, 1);
    put_u16(out, 24);
    put_u32(out, 0);
    put_u32(out, data_bytes);
    put_u32(out, 2835);
    put_u32(out, 2835);
    put_u32(out, 0);
    put_u32(out, 0);
    for (int32_t y = image.height - 1; y >= 0; --y) {
        size_t row_start = out.size();
        for (int32_t x = 0; x < image.width; ++x) {
            Rgb p = pixel_at(image, x, y);
            if (gamma) {
                p = {through_ramp(gamma->red, p.r), through_ramp(gamma->green, p.g),
                     through_ramp(gamma->blue, p.b)};
            }
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        while (out.size() - row_start < row_bytes) out.push_back(0);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}
