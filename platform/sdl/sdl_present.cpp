// The SDL host's software present: the picture converted and scaled into a window's surface,
// black around it, only the rows that changed since the last present.
#include "platform/sdl/sdl_internal.h"

#include <cstdint>

namespace {

// Black where the picture is not.
void fill_borders(SDL_Surface* target, const SDL_Rect& at) {
    // The top and bottom bands take the target's full width and the side bands only the picture's
    // height, so none overlap. With a 640 x 480 picture at (80, 60) in an 800 x 600 target, the
    // bottom band starts at row 540 and is 60 high, and each side is 80 x 480.
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    const SDL_Rect borders[] = {
        {0, 0, target->w, at.y},
        {0, at.y + at.h, target->w, target->h - at.y - at.h},
        {0, at.y, at.x, at.h},
        {at.x + at.w, at.y, target->w - at.x - at.w, at.h},
    };
    for (const SDL_Rect& r : borders) {
        // A band is empty where the picture reaches that edge, and negative where it runs past it.
        if (r.w > 0 && r.h > 0) SDL_FillRect(target, &r, black);
    }
}

bool inside(const SDL_Surface* target, const SDL_Rect& box) {
    return box.x >= 0 && box.y >= 0 && box.x + box.w <= target->w && box.y + box.h <= target->h;
}

} // namespace

// `first` and `count` are rows of the scaled box, not of the target or the unscaled picture.
bool sdl_convert_into(SdlPresenter& p, SDL_Surface* target, const PlatformImage& back,
                      const PlatformGamma* gamma, const SDL_Rect& box, int32_t first,
                      int32_t count) {
    picture_scale_prepare(&p.scale, back.width, back.height, box.w, box.h);
    if (count <= 0) return true;
    // Writing straight into the target's memory has no clipping, so the whole box must lie inside
    // it, not just these rows.
    if (inside(target, box) && target->format->format == SDL_PIXELFORMAT_RGB888 &&
        !SDL_MUSTLOCK(target)) {
        auto* pixels = static_cast<uint8_t*>(target->pixels) + box.y * target->pitch + box.x * 4;
        picture_scale_rows(&p.scale, back, gamma, reinterpret_cast<uint32_t*>(pixels),
                           target->pitch, first, count);
        return true;
    }
    // Another format, or a box partly outside: through rows of the box's width that SDL clips
    // and converts.
    if (int64_t{box.w} * count > SDL_MAX_PRESENT_PIXELS) return false;
    p.staging.resize(static_cast<size_t>(box.w) * count);
    // The scaler addresses rows from the box's row 0, while staging holds only `count` rows. The
    // pointer is moved back to make row `first` land at staging's start: for first 100 and width
    // 640, by 64000 pixels.
    uint32_t* rows = p.staging.data() - static_cast<ptrdiff_t>(first) * box.w;
    picture_scale_rows(&p.scale, back, gamma, rows, box.w * 4, first, count);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(p.staging.data(), box.w, count, 32,
                                                             box.w * 4, SDL_PIXELFORMAT_RGB888);
    if (!source) return false;
    SDL_Rect at{box.x, box.y + first, box.w, count};
    SDL_BlitSurface(source, nullptr, target, &at);
    // The surface only borrowed staging's pixels, which stay with the presenter for reuse.
    SDL_FreeSurface(source);
    return true;
}

bool sdl_present_into(SdlPresenter& p, SDL_Window* window, const PlatformImage& back,
                      const PlatformGamma* gamma, bool whole_multiples) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target || target->w <= 0 || target->h <= 0) return false;
    const PictureArea fit =
        picture_fit(target->w, target->h, back.width, back.height, whole_multiples);
    const SDL_Rect box{fit.x, fit.y, fit.w, fit.h};
    const bool whole = p.repaint || target != p.painted || target->w != p.painted_w ||
                       target->h != p.painted_h || whole_multiples != p.painted_whole_multiples;
    if (whole) {
        fill_borders(target, box);
        frame_diff_forget(p.shown);
    }
    RowBand bands[MAX_ROW_BANDS];
    const int32_t count = frame_diff_rows(p.shown, back, gamma, bands);
    // The loop maps bands through p.scale before sdl_convert_into gets to prepare it.
    picture_scale_prepare(&p.scale, back.width, back.height, box.w, box.h);
    SDL_Rect places[MAX_ROW_BANDS];
    for (int32_t i = 0; i < count; ++i) {
        int32_t first = 0, rows = 0;
        picture_scale_rows_of(p.scale, bands[i].first, bands[i].count, &first, &rows);
        places[i] = {box.x, box.y + first, box.w, rows};
        if (!sdl_convert_into(p, target, back, gamma, box, first, rows)) return false;
    }
    if (!whole && count > 0) return SDL_UpdateWindowSurfaceRects(window, places, count) == 0;
    if (!whole) return true; // the screen shows this picture already
    if (SDL_UpdateWindowSurface(window) != 0) return false;
    // Recorded only once the full update has succeeded, so after a failure the next present is a
    // full one again.
    p.painted = target;
    p.painted_w = target->w;
    p.painted_h = target->h;
    p.painted_whole_multiples = whole_multiples;
    p.repaint = false;
    return true;
}
