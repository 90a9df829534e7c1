// The windowed display: a back buffer shown inside a window the caller created and owns.
#include "runtime/screen/windowed.h"

#include "platform/platform.h"
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

PlatformRect windowed_destination(const PlatformRect& window_rect, int32_t x_offset,
                                  int32_t y_offset, int32_t width, int32_t height, int32_t stretch,
                                  int32_t right_margin, int32_t bottom_margin) {
    PlatformRect destination = window_rect;
    destination.left += x_offset;
    destination.top += y_offset;
    destination.right += x_offset;
    destination.bottom += y_offset;
    if (stretch) {
        destination.right -= right_margin + x_offset;
        destination.bottom -= bottom_margin + y_offset;
    } else {
        destination.right = destination.left + width;
        destination.bottom = destination.top + height;
    }
    return destination;
}

int32_t screen_open_windowed(ScreenWindow window, int32_t x_offset, int32_t y_offset, int32_t width,
                             int32_t height, int32_t stretch, int32_t right_margin,
                             int32_t bottom_margin) {
    DisplayState& d = display_state();
    if (!window) {
        screen_close();
        return 0;
    }
    // A display still open is closed first: its surfaces would be lost otherwise, and a failed
    // open must find only this display's things to release.
    if (d.window || d.primary || d.back_buffer) screen_close();

    // The window is the caller's from the first moment, so that no close ever destroys it.
    d.window = window;
    d.windowed = 1;
    d.width = width;
    d.height = height;
    d.depth = platform()->window_depth(window); // the desktop's own depth; no mode change

    d.primary = surface_create(1, 1, d.depth, false); // stands for the desktop; never drawn
    if (!d.primary) {
        screen_close();
        return 0;
    }
    d.clipper = true;
    d.back_buffer = surface_create(width, height, d.depth, false);
    if (!d.back_buffer) {
        screen_close();
        return 0;
    }

    screen_prepare_frame_state(d); // the primary surface is the desktop and is left alone
    d.stretch = stretch;
    d.bottom_margin = bottom_margin;
    d.right_margin = right_margin;
    d.y_offset = y_offset;
    d.x_offset = x_offset;
    d.active = 1; // the caller's window does not report activation to the display
    return 1;
}

void windowed_present() {
    DisplayState& d = display_state();
    if (!d.window || !d.back_buffer) return;
    PlatformRect window_rect{};
    if (!platform()->window_rect(d.window, &window_rect)) return;

    const PlatformRect destination =
        windowed_destination(window_rect, d.x_offset, d.y_offset, d.width, d.height, d.stretch,
                             d.right_margin, d.bottom_margin);
    const Surface& back = *d.back_buffer;
    const PlatformImage image{back.pixels, back.width, back.height, back.pitch, back.depth};
    platform()->present_windowed(d.window, &image, &destination, &d.gamma_ramp);
}
