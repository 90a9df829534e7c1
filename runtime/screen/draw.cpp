// Sprite drawing with its clipping, the screen fill, the collision test and the slot queries.
#include "runtime/screen/display_state.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

#include <cstdint>

namespace {

void show(int32_t slot, int32_t x, int32_t y, bool keyed) {
    DisplayState& d = display_state();
    const SpriteSlot* s = sprite_slot(slot);
    if (!s) return;
    if (!d.active) return;
    if (s->surface && s->depth == MASK_DEPTH) return; // a mask is never blitted
    SurfaceRect source;
    if (!screen_clip(d.width, d.height, &x, &y, s->width, s->height, &source)) return;
    d.last_result = surface_blt_fast(d.drawing_target, x, y, s->surface, source, keyed);
    // A lost sprite comes back from its file; it is drawn from the next call on.
    if (d.last_result == DDERR_SURFACELOST) sprite_reload(slot);
}

} // namespace

// Clips a w x h sprite at (x, y) to the screen. False when no pixel of it lies on the screen;
// otherwise `source` is the part to copy and (x, y) where it goes.
bool screen_clip(int32_t screen_width, int32_t screen_height, int32_t* x, int32_t* y, int32_t width,
                 int32_t height, SurfaceRect* source) {
    int64_t px = *x, py = *y, w = width, h = height;
    if (px >= screen_width || py >= screen_height || px <= -w || py <= -h) return false;
    if (px + w > screen_width) w = screen_width - px;
    if (py + h > screen_height) h = screen_height - py;
    int64_t left = 0, top = 0;
    if (px < 0) {
        left = -px;
        px = 0;
    }
    if (py < 0) {
        top = -py;
        py = 0;
    }
    *source = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(w),
               static_cast<int32_t>(h)};
    *x = static_cast<int32_t>(px);
    *y = static_cast<int32_t>(py);
    return true;
}

void sprite_show(int32_t slot, int32_t x, int32_t y) {
    show(slot, x, y, false);
}

void sprite_show_keyed(int32_t slot, int32_t x, int32_t y) {
    show(slot, x, y, true);
}

void screen_clear(int32_t red, int32_t green, int32_t blue) {
    DisplayState& d = display_state();
    surface_fill(d.drawing_target, surface_pack_colour(d.depth, red, green, blue));
}

int32_t sprite_collide(int32_t slot_a, int32_t x_a, int32_t y_a, int32_t slot_b, int32_t x_b,
                       int32_t y_b) {
    const SpriteSlot* a = sprite_slot(slot_a);
    const SpriteSlot* b = sprite_slot(slot_b);
    if (!a || !b) return 0;
    const int64_t left_a = x_a, top_a = y_a, left_b = x_b, top_b = y_b;
    if (left_b > left_a + a->width || left_b + b->width < left_a || top_b + b->height < top_a ||
        top_b > top_a + a->height) {
        return 0;
    }
    return 1;
}

int32_t sprite_width(int32_t slot) {
    const SpriteSlot* s = sprite_slot(slot);
    return s ? s->width : 0;
}

int32_t sprite_height(int32_t slot) {
    const SpriteSlot* s = sprite_slot(slot);
    return s ? s->height : 0;
}

int32_t sprite_depth(int32_t slot) {
    const SpriteSlot* s = sprite_slot(slot);
    return s ? s->depth : 0;
}
