// The band of the picture's rows that changed since the last present, against a copy of it.
#include "platform/sdl/sdl_frame_diff.h"

#include <cstdint>
#include <cstring>

namespace {

void identity_gamma(PlatformGamma* gamma) {
    for (int32_t v = 0; v < 256; ++v) {
        // Multiplying by 257 repeats the byte in both halves of the 16-bit entry, so 0 stays 0,
        // 128 gives 32896 and 255 reaches exactly 65535.
        const auto entry = static_cast<uint16_t>(v * 257);
        gamma->red[v] = gamma->green[v] = gamma->blue[v] = entry;
    }
}

// Takes `image` into `shown` whole.
void copy_all(SdlShownPicture& shown, const PlatformImage& image, const PlatformGamma& gamma,
              size_t row_bytes) {
    shown.valid = true;
    shown.width = image.width;
    shown.height = image.height;
    shown.depth = image.depth;
    shown.gamma = gamma;
    shown.rows.resize(row_bytes * static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        // The source steps by its pitch, the copy by row_bytes, so padding after a row is never
        // stored or compared.
        std::memcpy(&shown.rows[row_bytes * static_cast<size_t>(y)],
                    image.pixels + static_cast<size_t>(y) * image.pitch, row_bytes);
    }
}

} // namespace

SdlRowBand sdl_rows_changed(SdlShownPicture& shown, const PlatformImage& image,
                            const PlatformGamma* gamma) {
    // An empty picture reports no rows and leaves `shown` as it was.
    if (!image.pixels || image.width <= 0 || image.height <= 0) return {0, 0};
    const size_t row_bytes = static_cast<size_t>(image.width) * (image.depth / 8);
    // A null gamma becomes a real ramp here, so null and an explicit identity ramp compare equal.
    PlatformGamma ramp;
    if (gamma) {
        ramp = *gamma;
    } else {
        identity_gamma(&ramp);
    }
    // Past this test `shown.rows` has the size the loop below indexes.
    if (!shown.valid || shown.width != image.width || shown.height != image.height ||
        shown.depth != image.depth || std::memcmp(&shown.gamma, &ramp, sizeof ramp) != 0) {
        copy_all(shown, image, ramp, row_bytes);
        return {0, image.height};
    }
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* now = image.pixels + static_cast<size_t>(y) * image.pitch;
        uint8_t* before = &shown.rows[row_bytes * static_cast<size_t>(y)];
        if (std::memcmp(now, before, row_bytes) == 0) continue;
        std::memcpy(before, now, row_bytes);
        if (first < 0) first = y;
        last = y;
    }
    if (first < 0) return {0, 0};
    // One band covers unchanged rows in between too: changes in rows 3 and 7 alone give {3, 5}.
    return {first, last - first + 1};
}

void sdl_rows_forget(SdlShownPicture& shown) {
    // Clearing the flag is enough: the next non-empty picture then goes through copy_all.
    shown.valid = false;
}
