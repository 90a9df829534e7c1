// Converts a back buffer of any depth through the gamma ramp into XRGB8888, scaled by nearest
// neighbour, in one pass over the destination.
#include "platform/sdl/sdl_convert.h"
#include "platform/pixel_format.h"
#include "platform/sdl/sdl_internal.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Colour tables for the last gamma ramp seen: one entry per 5-6-5 value, and one per channel
// value 0..255 for the other depths.
struct ConvertTables {
    // False until the first build. The static instance starts zeroed, so without this flag a first
    // ramp of all zeros would compare equal to `gamma` and the empty tables would be used.
    bool ready;
    bool identity;
    PlatformGamma gamma;
    uint8_t red[256], green[256], blue[256];
    std::vector<uint32_t> from_565;
};

// One instance serves every conversion and is rebuilt in place, so a reference from an earlier
// call shows the newest ramp's colours.
ConvertTables& tables() {
    static ConvertTables t{};
    return t;
}

// Only the high byte of each entry counts, as in the tables: 0x80FF at index 128 still passes,
// because 0x80FF >> 8 is 128.
bool ramp_is_identity(const PlatformGamma& gamma) {
    for (int32_t v = 0; v < 256; ++v) {
        if (gamma.red[v] >> 8 != v || gamma.green[v] >> 8 != v || gamma.blue[v] >> 8 != v) {
            return false;
        }
    }
    return true;
}

// Channel arguments index 256-entry tables, so they must already be within 0..255. The top byte of
// the result stays 0.
uint32_t xrgb(const ConvertTables& t, uint32_t red, uint32_t green, uint32_t blue) {
    return uint32_t{t.red[red]} << 16 | uint32_t{t.green[green]} << 8 | t.blue[blue];
}

// Rebuilds the tables when the ramp differs from the one they were made for.
const ConvertTables& tables_for(const PlatformGamma* gamma) {
    ConvertTables& t = tables();
    PlatformGamma wanted;
    if (gamma) {
        wanted = *gamma;
    } else {
        gamma_identity_ramp(&wanted);
    }
    if (t.ready && std::memcmp(&t.gamma, &wanted, sizeof wanted) == 0) return t;

    t.gamma = wanted;
    // The channel tables come first, since the 5-6-5 loop below reads them through xrgb.
    for (int32_t v = 0; v < 256; ++v) {
        t.red[v] = static_cast<uint8_t>(wanted.red[v] >> 8);
        t.green[v] = static_cast<uint8_t>(wanted.green[v] >> 8);
        t.blue[v] = static_cast<uint8_t>(wanted.blue[v] >> 8);
    }
    t.identity = ramp_is_identity(wanted);
    t.from_565.resize(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
        const Rgb888 c = rgb565_expand(static_cast<uint16_t>(p));
        t.from_565[p] = xrgb(t, c.r, c.g, c.b);
    }
    t.ready = true;
    return t;
}

// The XRGB value of source pixel x of a row.
struct PixelReader {
    const ConvertTables* t;
    int32_t depth;

    uint32_t operator()(const uint8_t* row, int32_t x) const {
        switch (depth) {
        case 16: {
            uint16_t p;
            // memcpy reads the pixel without requiring the row to be aligned for its type.
            std::memcpy(&p, row + x * 2, 2);
            return t->from_565[p];
        }
        case 24: {
            const uint8_t* p = row + x * 3;
            // The bytes lie in memory as blue, green, red.
            return xrgb(*t, p[2], p[1], p[0]);
        }
        case 32: {
            uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            // Clearing the top byte gives the same value as xrgb would under an identity ramp,
            // without three lookups.
            if (t->identity) return p & 0xFFFFFF;
            return xrgb(*t, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
        default: // 8: palette indices with no palette, shown as grey levels
            return xrgb(*t, row[x], row[x], row[x]);
        }
    }
};

// One destination row from one source row; `factor` > 0 when the width is a whole multiple.
void convert_row(const PixelReader& read, const uint8_t* source_row, int32_t source_width,
                 uint32_t* out, int32_t width, int32_t factor, const int32_t* column_map) {
    // The two 16-bit cases give what the general loop would, but skip the depth switch for each
    // pixel.
    if (factor == 1 && read.depth == 16) {
        const uint32_t* table = read.t->from_565.data();
        for (int32_t x = 0; x < source_width; ++x) {
            uint16_t p;
            std::memcpy(&p, source_row + x * 2, 2);
            out[x] = table[p];
        }
    } else if (factor == 2 && read.depth == 16) {
        const uint32_t* table = read.t->from_565.data();
        for (int32_t x = 0; x < source_width; ++x) {
            uint16_t p;
            std::memcpy(&p, source_row + x * 2, 2);
            const uint32_t v = table[p];
            out[2 * x] = v;
            out[2 * x + 1] = v;
        }
    } else if (factor > 0) {
        // Writes source_width * factor pixels, which equals the destination width whenever factor
        // is above 0.
        for (int32_t x = 0; x < source_width; ++x) {
            const uint32_t v = read(source_row, x);
            for (int32_t k = 0; k < factor; ++k) *out++ = v;
        }
    } else {
        for (int32_t x = 0; x < width; ++x) out[x] = read(source_row, column_map[x]);
    }
}

} // namespace

void sdl_convert_image(const PlatformImage* source, const PlatformGamma* gamma,
                       uint32_t* destination, int32_t destination_pitch, int32_t width,
                       int32_t height) {
    if (!source || !source->pixels || !destination || width <= 0 || height <= 0) return;
    if (source->width <= 0 || source->height <= 0) return;
    const PixelReader read{&tables_for(gamma), source->depth};

    // From a source 640 wide, 1280 gives 2, while 1000 or 320 leaves a remainder and gives 0,
    // which selects the column map.
    const int32_t factor = width % source->width == 0 ? width / source->width : 0;
    std::vector<int32_t> column_map;
    if (factor == 0) {
        column_map.resize(static_cast<size_t>(width));
        for (int32_t x = 0; x < width; ++x) {
            // The 64-bit product cannot overflow, and x < width keeps the result inside the source
            // row: 640 to 1000 maps x = 999 to 639360 / 1000 = 639.
            column_map[x] = static_cast<int32_t>(int64_t{x} * source->width / width);
        }
    }

    auto* out_bytes = reinterpret_cast<uint8_t*>(destination);
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    // No source row is -1, so the first row is always converted and the null `previous_out` is
    // never copied from.
    int32_t previous_source_row = -1;
    const uint32_t* previous_out = nullptr;
    for (int32_t y = 0; y < height; ++y) {
        // Doubling 480 rows to 960 maps y = 0 and 1 to row 0, and y = 2 to row 1. The result never
        // decreases, so equal source rows are adjacent and remembering one row is enough.
        const auto source_y = static_cast<int32_t>(int64_t{y} * source->height / height);
        // The pitch counts bytes, not pixels, hence the byte pointer; bytes between the row's end
        // and the next pitch step are left untouched.
        auto* out =
            reinterpret_cast<uint32_t*>(out_bytes + static_cast<size_t>(y) * destination_pitch);
        if (source_y == previous_source_row) {
            std::memcpy(out, previous_out, row_bytes); // the same source row again
        } else {
            const uint8_t* row = source->pixels + static_cast<size_t>(source_y) * source->pitch;
            convert_row(read, row, source->width, out, width, factor, column_map.data());
        }
        previous_source_row = source_y;
        previous_out = out;
    }
}
