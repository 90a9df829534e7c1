// Where a desktop host puts its window and its picture: the window at whole multiples that fit
// the desktop, the picture at the largest size of its shape (or whole multiples), centred.
#pragma once

#include <cstdint>

struct PictureArea {
    int32_t x, y, w, h;
    friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// The frame a window manager draws around a window's client area, in pixels.
struct WindowFrame {
    int32_t top, left, bottom, right;
};

// The client area of a window for a picture of `w` x `h` on a desktop whose usable area is
// `usable`, with the frame `frame` around it: the largest whole multiple (at most `scale` when
// that is above 0) whose framed window fits, at least 1x, centred; never larger than the usable
// area, so that the window is never off-screen.
PictureArea picture_fit_window(const PictureArea& usable, const WindowFrame& frame, int32_t w,
                               int32_t h, int32_t scale);

// Where a picture of `w` x `h` goes in an output of `out_w` x `out_h`, centred: the largest size
// of the picture's shape that fits; with `whole_multiples`, the largest whole multiple that fits
// instead, unless not even 1x does.
PictureArea picture_fit(int32_t out_w, int32_t out_h, int32_t w, int32_t h, bool whole_multiples);
