// Which rows of the picture changed since the last present, so that only those are converted
// and sent to the screen. Free of SDL.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <vector>

// A copy of the last picture shown and the gamma ramp it was shown through.
struct SdlShownPicture {
    bool valid;
    int32_t width, height, depth;
    std::vector<uint8_t> rows; // width x depth / 8 bytes a row, no padding
    PlatformGamma gamma;       // identity when none was given
};

// Rows `first` .. `first + count - 1` changed; count 0: none did.
struct SdlRowBand {
    int32_t first, count;
};

// The band of rows of `image` that differ from `shown`, and `shown` becomes `image`: every row
// when `shown` holds nothing, another size or depth, or another gamma ramp (null: identity).
SdlRowBand sdl_rows_changed(SdlShownPicture& shown, const PlatformImage& image,
                            const PlatformGamma* gamma);
// Makes the next sdl_rows_changed report every row (the screen lost what it showed).
void sdl_rows_forget(SdlShownPicture& shown);
