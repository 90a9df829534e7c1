// The back-buffer conversion of the SDL host, declared without SDL for tests and benchmarks.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Converts `source` (any depth) through `gamma` (null: identity) into 32-bit XRGB8888 pixels,
// scaled by nearest neighbour to `width` x `height` at `destination`.
void sdl_convert_image(const PlatformImage* source, const PlatformGamma* gamma,
                       uint32_t* destination, int32_t destination_pitch, int32_t width,
                       int32_t height);
