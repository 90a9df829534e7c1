// Window and picture placement of the desktop hosts.
#include "platform/picture_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

// Places windows and pictures with integer arithmetic alone and keeps no state between calls. The
// two window functions subtract the frame from the usable area, choose a client size inside what
// remains and centre it there, so the result leaves space for the frame. Picture_fit does the like
// for a picture inside an output, where bars may remain at the sides. Sizes w and h are divisors
// and must be above 0.
PictureArea picture_fit_window(const PictureArea& usable, const WindowFrame& frame, int32_t w,
                               int32_t h, int32_t scale) {
    const int32_t room_w = std::max(usable.w - frame.left - frame.right, 1);
    const int32_t room_h = std::max(usable.h - frame.top - frame.bottom, 1);
    int32_t factor = std::max(std::min(room_w / w, room_h / h), 1);
    if (scale > 0) factor = std::min(factor, scale);
    // Matters when the factor was raised to 1: a 640 x 480 picture in a room of 600 x 400 gets a
    // client area of 600 x 400.
    const int32_t client_w = std::min(w * factor, room_w);
    const int32_t client_h = std::min(h * factor, room_h);
    return {usable.x + frame.left + (room_w - client_w) / 2,
            usable.y + frame.top + (room_h - client_h) / 2, client_w, client_h};
}

PictureArea picture_fit_window_size(const PictureArea& usable, const WindowFrame& frame, int32_t w,
                                    int32_t h, int32_t size_w, int32_t size_h) {
    const int32_t room_w = std::max(usable.w - frame.left - frame.right, 1);
    const int32_t room_h = std::max(usable.h - frame.top - frame.bottom, 1);
    // The lower bound is itself held to the room, because std::clamp needs its low end no higher
    // than its high end.
    const int32_t client_w = std::clamp(size_w, std::min(w, room_w), room_w);
    const int32_t client_h = std::clamp(size_h, std::min(h, room_h), room_h);
    return {usable.x + frame.left + (room_w - client_w) / 2,
            usable.y + frame.top + (room_h - client_h) / 2, client_w, client_h};
}

bool picture_area_holds(const PictureArea& area, int32_t x, int32_t y) {
    // Right and bottom edges are exclusive, so adjoining displays never both hold a point.
    // Comparing the difference avoids the sum area.x + area.w, which could overflow.
    return x >= area.x && x - area.x < area.w && y >= area.y && y - area.y < area.h;
}

int32_t picture_window_display(const PictureArea* displays, int32_t count, bool placed, int32_t x,
                               int32_t y, int32_t remembered, int32_t current) {
    for (int32_t i = 0; placed && i < count; ++i) {
        if (picture_area_holds(displays[i], x, y)) return i;
    }
    // A remembered number of -1, or one from a display since removed, falls through to the current
    // display.
    if (remembered >= 0 && remembered < count) return remembered;
    return current;
}

bool picture_scale_note(int32_t w, int32_t h, int32_t scale, const PictureArea& usable,
                        const PictureArea& got, char* line, size_t size) {
    if (scale <= 0 || (got.w >= w * scale && got.h >= h * scale)) return false;
    const int32_t whole = std::min(got.w / w, got.h / h);
    char chosen[32] = "";
    // Below 1x there is no whole scale to name, so the suffix stays empty.
    if (whole >= 1) std::snprintf(chosen, sizeof chosen, " (scale %d)", static_cast<int>(whole));
    std::snprintf(line, size,
                  "vellanor: scale %d (%d x %d) does not fit the desktop's %d x %d; the window is "
                  "%d x %d%s",
                  static_cast<int>(scale), static_cast<int>(w * scale), static_cast<int>(h * scale),
                  static_cast<int>(usable.w), static_cast<int>(usable.h), static_cast<int>(got.w),
                  static_cast<int>(got.h), chosen);
    return true;
}

PictureArea picture_fit(int32_t out_w, int32_t out_h, int32_t w, int32_t h, bool whole_multiples) {
    const int32_t factor = std::min(out_w / w, out_h / h);
    int32_t shown_w = w * factor, shown_h = h * factor;
    // Width is tried first: 640 x 480 in 1920 x 1080 would need 1440 rows, so height decides and
    // gives 1440 x 1080, placed at x 240. The products are 64-bit so that large outputs can't
    // overflow them.
    if (!whole_multiples || factor < 1) {
        shown_w = out_w;
        shown_h = static_cast<int32_t>(int64_t{out_w} * h / w);
        if (shown_h > out_h) {
            shown_h = out_h;
            shown_w = static_cast<int32_t>(int64_t{out_h} * w / h);
        }
    }
    return {(out_w - shown_w) / 2, (out_h - shown_h) / 2, std::max(shown_w, 1),
            std::max(shown_h, 1)};
}
