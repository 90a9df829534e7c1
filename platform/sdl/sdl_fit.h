// Where the SDL host puts its window and its picture: whole multiples of the picture's size that
// fit, centred. Free of SDL, so tests can reach it with plain numbers.
#pragma once

#include <cstdint>

struct SdlArea {
    int32_t x, y, w, h;
    friend bool operator==(const SdlArea&, const SdlArea&) = default;
};

// The frame a window manager draws around a window's client area, in pixels.
struct SdlFrame {
    int32_t top, left, bottom, right;
};

// The client area of a window for a picture of `w` x `h` on a desktop whose usable area is
// `usable`, with the frame `frame` around it: the largest whole multiple (at most `scale` when
// that is above 0) whose framed window fits, at least 1x, centred; never larger than the usable
// area, so that the window is never off-screen.
SdlArea sdl_fit_window(const SdlArea& usable, const SdlFrame& frame, int32_t w, int32_t h,
                       int32_t scale);

// Where a picture of `w` x `h` goes in an output of `out_w` x `out_h`: the largest whole multiple
// that fits, centred; the largest size of the same shape when not even 1x fits.
SdlArea sdl_fit_picture(int32_t out_w, int32_t out_h, int32_t w, int32_t h);
