// Pixel copies with pitch, 5-6-5 to 5-5-5 conversion and gamma.
#include "platform/win32/win32_pixels.h"
#include "platform/pixel_format.h"

#include <cstddef>
#include <cstring>

namespace {

// Each picture row goes to the target either as a plain byte copy or pixel by pixel through
// convert, which applies the gamma ramp and packs the result. win32_pixel_layout picks the target
// format beforehand from the surface's depth and masks. An identity ramp counts as none, which
// keeps the plain copy available.
uint16_t to_555(uint16_t v) {
    // The shift moves red and green down one place and the mask drops green's lowest bit: 0x07E0,
    // full green, becomes 0x03E0. Blue stays put.
    return static_cast<uint16_t>(((v >> 1) & 0x7FE0) | (v & 0x001F));
}

uint8_t ramp(const uint16_t* channel, uint32_t v) {
    return static_cast<uint8_t>(channel[v] >> 8);
}

// One 5-6-5 pixel through the ramp (null: none), packed again as `layout` asks.
uint32_t convert(uint16_t v, const PlatformGamma* gamma, Win32PixelLayout layout) {
    if (!gamma && layout == WIN32_PIXELS_555) return to_555(v);
    const Rgb888 c = rgb565_expand(v);
    uint32_t r = c.r, g = c.g, b = c.b;
    if (gamma) {
        r = ramp(gamma->red, r);
        g = ramp(gamma->green, g);
        b = ramp(gamma->blue, b);
    }
    if (layout == WIN32_PIXELS_8888) return (r << 16) | (g << 8) | b;
    if (layout == WIN32_PIXELS_555) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    return rgb565_pack(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

} // namespace

Win32PixelLayout win32_pixel_layout(int32_t picture_depth, int32_t surface_depth, uint32_t red_mask,
                                    uint32_t green_mask, uint32_t blue_mask) {
    if (picture_depth != 16) return WIN32_PIXELS_SAME;
    if (surface_depth == 32) return WIN32_PIXELS_8888;
    // Both 16-bit formats report the same depth, so only the masks tell 5-5-5 apart.
    if (surface_depth == 16 && red_mask == 0x7C00 && green_mask == 0x03E0 && blue_mask == 0x001F) {
        return WIN32_PIXELS_555;
    }
    return WIN32_PIXELS_SAME;
}

bool win32_gamma_is_identity(const PlatformGamma* gamma) {
    if (!gamma) return true;
    for (uint32_t v = 0; v < 256; ++v) {
        // Only the high byte counts, as in ramp(): at v = 128 both 0x8000 and 0x80FF pass.
        if (gamma->red[v] >> 8 != v || gamma->green[v] >> 8 != v || gamma->blue[v] >> 8 != v) {
            return false;
        }
    }
    return true;
}

void win32_copy_picture(const PlatformImage& source, uint8_t* target, int32_t target_pitch,
                        Win32PixelLayout layout, const PlatformGamma* gamma) {
    // The depth is rounded up to whole bytes, so 15 bits take 2. Padding between the row's end and
    // the pitch is not copied.
    const int32_t row_bytes = source.width * ((source.depth + 7) / 8);
    const bool plain = source.depth != 16 || win32_gamma_is_identity(gamma);
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* from = source.pixels + static_cast<ptrdiff_t>(y) * source.pitch;
        uint8_t* to = target + static_cast<ptrdiff_t>(y) * target_pitch;
        if (plain && layout == WIN32_PIXELS_SAME) {
            std::memcpy(to, from, static_cast<size_t>(row_bytes));
            continue;
        }
        // Passing null for an identity ramp lets convert take its direct 5-5-5 path.
        const PlatformGamma* ramp_used = plain ? nullptr : gamma;
        for (int32_t x = 0; x < source.width; ++x) {
            uint16_t v;
            std::memcpy(&v, from + x * 2, 2);
            uint32_t out = convert(v, ramp_used, layout);
            if (layout == WIN32_PIXELS_8888) {
                std::memcpy(to + x * 4, &out, 4);
            } else {
                uint16_t out16 = static_cast<uint16_t>(out);
                std::memcpy(to + x * 2, &out16, 2);
            }
        }
    }
}
