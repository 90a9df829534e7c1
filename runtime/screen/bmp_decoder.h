// The BMP decoder: reads a BMP file into a sprite slot in the display's format or as a mask.
#pragma once

#include "runtime/screen/display_state.h"

#include <cstddef>
#include <cstdint>

// The longest path a sprite slot keeps, with its terminating zero.
constexpr size_t SPRITE_PATH_SIZE = 500;

// Fills `slot` (already freed) from the file at `path` in `mode`: 1 when the picture was
// decoded, 0 otherwise. A file that starts with "BM" and holds a whole header sets the slot's
// width, height, depth, mode and path even when the pixels are then refused; a surface made
// before a refusal stays in the slot.
int32_t bmp_load(SpriteSlot& slot, int32_t mode, const char* path);
