// Where a desktop host puts its window and its picture: the window at whole multiples that fit
// the desktop, the picture at the largest size of its shape (or whole multiples), centred.
#pragma once

#include <cstddef>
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

// The client area of a window the player sized `size_w` x `size_h`, on the same desktop: that
// size, at least the picture's (or the usable area's, when that is smaller: the picture is then
// scaled down rather than cut), at most what fits the usable area with the frame, centred.
PictureArea picture_fit_window_size(const PictureArea& usable, const WindowFrame& frame, int32_t w,
                                    int32_t h, int32_t size_w, int32_t size_h);

// The display a window goes to, of `count` displays with these bounds: the one holding its
// remembered place (x, y) when `placed`, else the remembered display `remembered` while there is
// one of that number, else `current` (the one it is on).
int32_t picture_window_display(const PictureArea* displays, int32_t count, bool placed, int32_t x,
                               int32_t y, int32_t remembered, int32_t current);
// Whether the point (x, y) lies in `area`.
bool picture_area_holds(const PictureArea& area, int32_t x, int32_t y);

// For a window asked at `scale` times a `w` x `h` picture that came out `got` on a desktop
// whose usable area is `usable`: the one line that says so, when the scale did not fit (false,
// and nothing written, when it did or no scale was asked for).
bool picture_scale_note(int32_t w, int32_t h, int32_t scale, const PictureArea& usable,
                        const PictureArea& got, char* line, size_t size);

// Where a picture of `w` x `h` goes in an output of `out_w` x `out_h`, centred: the largest size
// of the picture's shape that fits; with `whole_multiples`, the largest whole multiple that fits
// instead, unless not even 1x does.
PictureArea picture_fit(int32_t out_w, int32_t out_h, int32_t w, int32_t h, bool whole_multiples);
