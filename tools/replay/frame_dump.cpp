// Presented frames as 24-bit BMP files: 5-6-5 (or 8, 24, 32-bit) pixels to 8-bit channels,
// then through the display's gamma ramp.
#include "tools/replay/frame_dump.h"

#include "platform/pixel_format.h"
#include "platform/utf8_path.h"
#include "tools/common/bmp_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Turns a presented frame into a BMP file in memory, then writes it out in one go. For each pixel,
// pixel_at reads 8-bit channels according to the image's depth, through_ramp maps them if a gamma
// ramp is given, and write_frame_bmp gathers them blue first for the encoder.
Rgb888 pixel_at(const PlatformImage& image, int32_t x, int32_t y) {
    const uint8_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.pitch;
    switch (image.depth) {
    case 16:
        // The low byte comes first: bytes 00 F8 make 0xF800, which is full red in 5-6-5.
        return rgb565_expand(static_cast<uint16_t>(row[x * 2] | (row[x * 2 + 1] << 8)));
    case 24:
        return {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    case 32:
        return {row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
    default: // 8-bit palette indices have no palette: shown as grey levels
        return {row[x], row[x], row[x]};
    }
}

uint8_t through_ramp(const uint16_t* ramp, uint8_t v) {
    // Ramp entries are 16 bits wide and the high byte is kept: 0x8000 gives 0x80.
    return static_cast<uint8_t>(ramp[v] >> 8);
}

} // namespace

bool write_frame_bmp(const std::string& path, const PlatformImage& image,
                     const PlatformGamma* gamma) {
    std::vector<uint8_t> bgr;
    bgr.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            Rgb888 p = pixel_at(image, x, y);
            if (gamma) {
                p = {through_ramp(gamma->red, p.r), through_ramp(gamma->green, p.g),
                     through_ramp(gamma->blue, p.b)};
            }
            bgr.insert(bgr.end(), {p.b, p.g, p.r});
        }
    }
    const std::vector<uint8_t> out = bmp_encode_pixels({image.width, image.height, 24, bgr.data()});
    FILE* file = utf8_fopen(path, "wb");
    if (!file) return false;
    bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that the file is closed even after a short write; it can also report
    // an error that buffering had held back.
    return std::fclose(file) == 0 && written;
}
