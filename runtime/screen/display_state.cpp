// The display's one record, what every open (full-screen or windowed) starts from, and the
// close both fall back on: the files of the two kinds of display stand on this one and on
// nothing of each other.
#include "runtime/screen/display_state.h"

#include "platform/pixel_format.h"
#include "platform/platform.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

#include <cstdint>

DisplayState& display_state() {
    static DisplayState state;
    return state;
}

void screen_prepare_frame_state(DisplayState& d) {
    const int64_t frequency = platform()->frequency();
    // Half a second a frame until a frame rate is set; the low 32 bits, as the counter's.
    if (frequency > 0) {
        d.ticks_per_frame = static_cast<int32_t>(static_cast<uint32_t>(frequency / 2));
    }
    d.last_counter = 0;
    surface_fill(d.back_buffer, 0);
    if (!d.windowed) surface_fill(d.primary, 0);
    d.drawing_target = d.back_buffer;
    gamma_identity_ramp(&d.gamma_ramp);
}

void screen_close() {
    DisplayState& d = display_state();
    d.clipper = false;
    if (d.drawing_target == d.primary || d.drawing_target == d.back_buffer) {
        d.drawing_target = nullptr;
    }
    surface_release(d.primary);
    d.primary = nullptr;
    surface_release(d.back_buffer);
    d.back_buffer = nullptr;
    if (!d.windowed && d.window) platform()->display_close();
    d.window = nullptr;
    d.windowed = 0;
}
