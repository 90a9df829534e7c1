// Which rows of the picture changed since the last present, so that only those are converted
// and sent to the screen.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <vector>

// A copy of the last picture shown and the gamma ramp it was shown through.
struct ShownPicture {
    bool valid;
    int32_t width, height, depth;
    std::vector<uint8_t> rows; // width x depth / 8 bytes a row, no padding
    PlatformGamma gamma;       // identity when none was given
};

// Rows `first` .. `first + count - 1` changed.
struct RowBand {
    int32_t first, count;
};

// At most this many bands a present; further changes join the last band.
constexpr int32_t MAX_ROW_BANDS = 8;

// The bands of rows of `image` that differ from `shown` into `bands`, top to bottom, and
// `shown` becomes `image`; returns how many (0: nothing changed). One band of every row when
// `shown` holds nothing, another size or depth, or another gamma ramp (null: identity). Bands
// fewer than a few rows apart are joined.
int32_t frame_diff_rows(ShownPicture& shown, const PlatformImage& image, const PlatformGamma* gamma,
                        RowBand bands[MAX_ROW_BANDS]);
// Makes the next frame_diff_rows report every row (the screen lost what it showed).
void frame_diff_forget(ShownPicture& shown);
