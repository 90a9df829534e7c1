// The bands of the picture's rows that changed since the last present, against a copy of it.
#include "platform/frame_diff.h"
#include "platform/pixel_format.h"

#include <cstdint>
#include <cstring>

namespace {

// Changed rows closer than this join one band: a band costs more than a few rows.
constexpr int32_t JOIN_GAP = 4;

// Takes `image` into `shown` whole.
void copy_all(ShownPicture& shown, const PlatformImage& image, const PlatformGamma& gamma,
              size_t row_bytes) {
    shown.valid = true;
    shown.width = image.width;
    shown.height = image.height;
    shown.depth = image.depth;
    shown.gamma = gamma;
    // The copy is packed, while the image's rows lie `pitch` bytes apart, so rows are copied one
    // at a time.
    shown.rows.resize(row_bytes * static_cast<size_t>(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        std::memcpy(&shown.rows[row_bytes * static_cast<size_t>(y)],
                    image.pixels + static_cast<size_t>(y) * image.pitch, row_bytes);
    }
}

} // namespace

int32_t frame_diff_rows(ShownPicture& shown, const PlatformImage& image, const PlatformGamma* gamma,
                        RowBand bands[MAX_ROW_BANDS]) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return 0;
    const size_t row_bytes = static_cast<size_t>(image.width) * (image.depth / 8);
    PlatformGamma ramp;
    if (gamma) {
        ramp = *gamma;
    } else {
        // Null is turned into a real ramp before comparing, so switching between null and an
        // explicit identity ramp doesn't force a full present.
        gamma_identity_ramp(&ramp);
    }
    if (!shown.valid || shown.width != image.width || shown.height != image.height ||
        shown.depth != image.depth || std::memcmp(&shown.gamma, &ramp, sizeof ramp) != 0) {
        copy_all(shown, image, ramp, row_bytes);
        bands[0] = {0, image.height};
        return 1;
    }
    int32_t count = 0;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* now = image.pixels + static_cast<size_t>(y) * image.pitch;
        uint8_t* before = &shown.rows[row_bytes * static_cast<size_t>(y)];
        if (std::memcmp(now, before, row_bytes) == 0) continue;
        // The copy is brought up to date as the scan goes, so a change is reported once.
        std::memcpy(before, now, row_bytes);
        RowBand* last = count > 0 ? &bands[count - 1] : nullptr;
        // The difference is the number of unchanged rows in between. After a band of rows 10 to
        // 12, a change at row 16 leaves 3 and stretches the band to 7 rows; one at row 17 leaves 4
        // and starts a new band. Once all bands are used, the last one stretches across any gap.
        if (last && (y - (last->first + last->count) < JOIN_GAP || count == MAX_ROW_BANDS)) {
            last->count = y - last->first + 1;
        } else {
            bands[count++] = {y, 1};
        }
    }
    return count;
}

void frame_diff_forget(ShownPicture& shown) {
    // The stored rows stay allocated; the cleared flag alone makes the next call copy the picture
    // whole.
    shown.valid = false;
}
