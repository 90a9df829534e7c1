// Pixel helpers shared by the runtime, the platform peers, the tools and the tests: 5-6-5
// packing and expansion, the identity gamma ramp and a ramp's 8-bit tables. Header only: any
// layer may include it.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct Rgb888 {
    uint8_t r, g, b;
};

// 8-bit channels to a 5-6-5 pixel by truncation.
constexpr uint16_t rgb565_pack(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A 5-6-5 pixel to 8-bit channels, each repeating its top bits in the low ones, so that 0 stays
// 0, the largest value becomes 255, and packing the result gives the pixel back.
constexpr Rgb888 rgb565_expand(uint16_t pixel) {
    const uint32_t r5 = pixel >> 11, g6 = (pixel >> 5) & 0x3F, b5 = pixel & 0x1F;
    return {static_cast<uint8_t>((r5 << 3) | (r5 >> 2)),
            static_cast<uint8_t>((g6 << 2) | (g6 >> 4)),
            static_cast<uint8_t>((b5 << 3) | (b5 >> 2))};
}

// The ramp that shows every channel value as it is: entry v is v * 257 (0..65535).
inline void gamma_identity_ramp(PlatformGamma* ramp) {
    for (int32_t v = 0; v < 256; ++v) {
        const auto entry = static_cast<uint16_t>(v * 257);
        ramp->red[v] = entry;
        ramp->green[v] = entry;
        ramp->blue[v] = entry;
    }
}

// A gamma ramp as 8-bit tables: channel value v shows as red[v], green[v], blue[v], the top
// byte of the ramp's entry.
struct GammaTables8 {
    uint8_t red[256], green[256], blue[256];
};

// The tables of `ramp`; null: the identity.
inline GammaTables8 gamma_tables8(const PlatformGamma* ramp) {
    GammaTables8 t{};
    for (int32_t v = 0; v < 256; ++v) {
        t.red[v] = static_cast<uint8_t>(ramp ? ramp->red[v] >> 8 : v);
        t.green[v] = static_cast<uint8_t>(ramp ? ramp->green[v] >> 8 : v);
        t.blue[v] = static_cast<uint8_t>(ramp ? ramp->blue[v] >> 8 : v);
    }
    return t;
}
