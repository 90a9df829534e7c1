// Placement of a windowed display's back buffer inside the caller's window.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Where the back buffer goes on the screen for a window whose outer rectangle is `window_rect`:
// moved by the offsets, then either the window less the four margins (stretch non-zero) or the
// back buffer's own size.
PlatformRect windowed_destination(const PlatformRect& window_rect, int32_t x_offset,
                                  int32_t y_offset, int32_t width, int32_t height, int32_t stretch,
                                  int32_t right_margin, int32_t bottom_margin);

// The windowed branch of screen_flip's present: the back buffer into the caller's window at the
// open's placement; nothing when no windowed display is open or the window has no rectangle.
void windowed_present();
