// Presented frames written as 24-bit BMP files.
#pragma once

#include "platform/platform.h"

#include <string>

// Writes `image` (8, 16 as 5-6-5, 24 or 32 bits) through the gamma ramp (identity when null)
// as a bottom-up 24-bit BMP. False when the file cannot be written.
bool write_frame_bmp(const std::string& path, const PlatformImage& image,
                     const PlatformGamma* gamma);
