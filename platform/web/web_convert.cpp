// Converts a back buffer of any depth through the gamma ramp into the canvas's RGBA bytes.
#include "platform/pixel_format.h"
#include "platform/web/web_internal.h"

#include <cstddef>
#include <cstring>

namespace {

// The channel tables of the last ramp seen, rebuilt only when the ramp changes.
struct RampTables {
    bool ready;
    PlatformGamma gamma;
    GammaTables8 channel;
};

RampTables ramp_tables{};

const GammaTables8& tables_for(const PlatformGamma* gamma) {
    PlatformGamma wanted;
    if (gamma) {
        wanted = *gamma;
    } else {
        gamma_identity_ramp(&wanted);
    }
    RampTables& t = ramp_tables;
    if (t.ready && std::memcmp(&t.gamma, &wanted, sizeof wanted) == 0) return t.channel;
    t.gamma = wanted;
    t.channel = gamma_tables8(&wanted);
    t.ready = true;
    return t.channel;
}

void put(uint8_t* out, const GammaTables8& t, uint8_t r, uint8_t g, uint8_t b) {
    out[0] = t.red[r];
    out[1] = t.green[g];
    out[2] = t.blue[b];
    out[3] = 255;
}

// One row: 5-6-5 channels widened by repeating their top bits, as the frame dumps do.
void convert_row(const uint8_t* row, int32_t width, int32_t depth, const GammaTables8& t,
                 uint8_t* out) {
    for (int32_t x = 0; x < width; ++x, out += 4) {
        switch (depth) {
        case 16: {
            const Rgb888 c = rgb565_expand(static_cast<uint16_t>(row[x * 2] | row[x * 2 + 1] << 8));
            put(out, t, c.r, c.g, c.b);
            break;
        }
        case 24:
            put(out, t, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
            break;
        case 32:
            put(out, t, row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
            break;
        default: // 8-bit indices have no palette here: grey levels
            put(out, t, row[x], row[x], row[x]);
            break;
        }
    }
}

} // namespace

void web_convert_image(const PlatformImage* source, const PlatformGamma* gamma, uint8_t* rgba) {
    const GammaTables8& t = tables_for(gamma);
    const size_t out_pitch = static_cast<size_t>(source->width) * 4;
    for (int32_t y = 0; y < source->height; ++y) {
        convert_row(source->pixels + static_cast<ptrdiff_t>(y) * source->pitch, source->width,
                    source->depth, t, rgba + out_pitch * static_cast<size_t>(y));
    }
}
