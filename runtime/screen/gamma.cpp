// The display's gamma ramp: captures and the per-channel caps (the identity is set at open).
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"

#include <cstdint>

namespace {

// Lowers every entry whose captured reference lies above `cap` to the cap; the others keep
// the value the ramp has now.
void cap_channel(uint16_t* ramp, const uint16_t* reference, int64_t cap) {
    for (int32_t i = 0; i < 256; ++i) {
        if (cap < reference[i]) ramp[i] = static_cast<uint16_t>(cap);
    }
}

} // namespace

int32_t screen_set_gamma(int32_t red, int32_t green, int32_t blue, int32_t capture) {
    DisplayState& d = display_state();
    // The ramp belongs to the open display; without one there is no gamma control to ask.
    if (!d.primary) return SURFACE_ERROR;

    PlatformGamma ramp = d.gamma_ramp; // the ramp the display uses now
    if (capture) {
        d.gamma_reference = ramp;
        return SURFACE_OK;
    }
    cap_channel(ramp.red, d.gamma_reference.red, int64_t{red} * 256);
    cap_channel(ramp.green, d.gamma_reference.green, int64_t{green} * 256);
    cap_channel(ramp.blue, d.gamma_reference.blue, int64_t{blue} * 256);
    d.gamma_ramp = ramp;
    return SURFACE_OK;
}
