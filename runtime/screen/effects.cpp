// The sprite effects: buffered drawing, shadows, mask fills, light maps, brightening and
// translucent sprites, worked by the processor on the locked drawing target.
#include "runtime/screen/display_state.h"
#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

namespace {

// The part of a shape that lies on the screen: `width` x `height` pixels at (x, y) on the
// target and at (left, top) in the shape.
struct FxClip {
    int32_t x, y, left, top, width, height;
};

// Clips a shape of w x h pixels at (x, y) as sprite drawing does; false when nothing is left.
bool clip_block(int32_t x, int32_t y, int32_t w, int32_t h, int32_t screen_width,
                int32_t screen_height, FxClip* clip) {
    SurfaceRect part;
    if (!screen_clip(screen_width, screen_height, &x, &y, w, h, &part)) return false;
    if (part.right - part.left <= 0 || part.bottom - part.top <= 0) return false;
    *clip = {x, y, part.left, part.top, part.right - part.left, part.bottom - part.top};
    return true;
}

// The work surface has the size and format of the display open now; one made for another
// display is replaced.
bool ensure_work_surface(DisplayState& d) {
    Surface* work = d.work_surface;
    if (work && (work->width != d.width || work->height != d.height || work->depth != d.depth)) {
        if (d.drawing_target == work) d.drawing_target = d.back_buffer;
        surface_release(work);
        d.work_surface = nullptr;
    }
    if (!d.work_surface) d.work_surface = surface_create(d.width, d.height, d.depth, true);
    return d.work_surface != nullptr;
}

struct Locked {
    uint8_t* pixels;
    int32_t pitch;
};

bool lock(Surface* surface, Locked* locked) {
    return surface && surface_lock(surface, &locked->pixels, &locked->pitch) == SURFACE_OK;
}

uint8_t* byte_at(const Locked& locked, int32_t x, int32_t y, int32_t bytes_per_pixel) {
    return locked.pixels + int64_t{y} * locked.pitch + int64_t{x} * bytes_per_pixel;
}

// How a member places its results: `staged` ones go through the work surface unless drawing is
// buffered (or already into the work surface); the others straight into the target.
enum class Placement { staged, direct };

// The common frame of the members, after the shape is found: lock the target, branch on the
// depth, stage through the work surface where the placement asks it, run `apply(kernels,
// block)` over the clipped block, unlock. `shape` is the shape's pixel at the clip's corner.
template <typename Apply>
void run_effect(DisplayState& d, Surface* target_surface, const FxClip& c, const uint8_t* shape,
                int64_t shape_pitch, Placement placement, Apply apply) {
    Locked target{};
    if (!lock(target_surface, &target)) return;
    const FxBlockKernels* kernels = fx_block_kernels(fx_kernels(), target_surface->depth);
    const int32_t bytes = target_surface->depth / 8;
    FxBlock block{byte_at(target, c.x, c.y, bytes),
                  target.pitch,
                  nullptr,
                  0,
                  shape,
                  shape_pitch,
                  c.width,
                  c.height};
    Surface* work_surface = d.work_surface;
    const bool staged = kernels && placement == Placement::staged && !d.buffered &&
                        d.drawing_target != work_surface;
    Locked work{};
    if (staged && (!work_surface || work_surface->depth != target_surface->depth ||
                   !lock(work_surface, &work))) {
        surface_unlock(target_surface);
        return;
    }
    if (staged) {
        block.work = byte_at(work, c.x, c.y, bytes);
        block.work_pitch = work.pitch;
    }
    if (kernels) apply(*kernels, block);
    if (staged) surface_unlock(work_surface);
    surface_unlock(target_surface);
}

// The mask sprite of a slot, or null when the slot is empty or holds a surface sprite.
Surface* mask_of(int32_t slot) {
    const SpriteSlot* s = sprite_slot(slot);
    if (!s || !s->surface || s->depth != MASK_DEPTH) return nullptr;
    return s->surface;
}

// The members shaped by a mask: check the slot, ensure the work surface, clip, then the common
// frame with the mask's rows as the shape.
template <typename Apply>
void mask_effect(int32_t slot, int32_t x, int32_t y, Placement placement, Apply apply) {
    Surface* mask = mask_of(slot);
    if (!mask) return;
    DisplayState& d = display_state();
    ensure_work_surface(d);
    Surface* target_surface = d.drawing_target;
    if (!target_surface) return;
    FxClip c{};
    if (!clip_block(x, y, mask->width, mask->height, target_surface->width, target_surface->height,
                    &c))
        return;
    const uint8_t* shape = mask->pixels + int64_t{c.top} * mask->pitch + c.left;
    run_effect(d, target_surface, c, shape, mask->pitch, placement, apply);
}

} // namespace

int32_t fx_begin_buffered() {
    DisplayState& d = display_state();
    d.buffered = 0;
    if (ensure_work_surface(d)) {
        d.buffered = 1;
        d.drawing_target = d.work_surface;
    }
    return d.buffered;
}

void fx_end_buffered() {
    DisplayState& d = display_state();
    if (d.buffered != 1) return;
    d.drawing_target = d.back_buffer;
    if (d.back_buffer && d.work_surface) surface_copy(d.back_buffer, d.work_surface);
}

void fx_shadow(int32_t slot, int32_t x, int32_t y) {
    mask_effect(slot, x, y, Placement::staged,
                [](const FxBlockKernels& k, const FxBlock& b) { k.shadow(b); });
}

void fx_light_map(int32_t slot, int32_t x, int32_t y) {
    const int32_t* tint = display_state().light_tint;
    const FxOffsets offsets = fx_offsets(tint[0], tint[1], tint[2]);
    mask_effect(slot, x, y, Placement::staged,
                [&](const FxBlockKernels& k, const FxBlock& b) { k.light(b, offsets); });
}

void fx_set_light_tint(int32_t red, int32_t green, int32_t blue) {
    DisplayState& d = display_state();
    d.light_tint[0] = red;
    d.light_tint[1] = green;
    d.light_tint[2] = blue;
}

void fx_fill_mask(int32_t slot, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
    const int32_t depth =
        display_state().drawing_target ? display_state().drawing_target->depth : 0;
    const uint32_t colour = surface_pack_colour(depth, red, green, blue) & 0x00FFFFFF;
    mask_effect(slot, x, y, Placement::direct,
                [&](const FxBlockKernels& k, const FxBlock& b) { k.fill(b, colour); });
}

void fx_brighten_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t red,
                      int32_t green, int32_t blue) {
    DisplayState& d = display_state();
    ensure_work_surface(d);
    Surface* target_surface = d.drawing_target;
    if (!target_surface) return;
    FxClip c{};
    if (!clip_block(x, y, width, height, target_surface->width, target_surface->height, &c)) return;
    const FxOffsets add = fx_offsets(red, green, blue);
    run_effect(d, target_surface, c, nullptr, 0, Placement::staged,
               [&](const FxBlockKernels& k, const FxBlock& b) { k.brighten(b, add); });
}

void fx_translucent(int32_t slot, int32_t x, int32_t y, int32_t alpha) {
    const SpriteSlot* s = sprite_slot(slot);
    // Only a surface sprite is blended; an empty slot or a mask sprite does nothing.
    if (!s || !s->surface || s->depth == MASK_DEPTH) return;
    Surface* sprite_surface = s->surface;
    DisplayState& d = display_state();
    const FxBlend blend = fx_blend(alpha);
    d.half_blend = blend.half ? 1 : 0;

    ensure_work_surface(d);
    Surface* target_surface = d.drawing_target;
    // A sprite made for a display of another depth cannot be read as this one's pixels.
    if (!target_surface || sprite_surface->depth != target_surface->depth) return;
    FxClip c{};
    if (!clip_block(x, y, sprite_surface->width, sprite_surface->height, target_surface->width,
                    target_surface->height, &c))
        return;
    Locked sprite{};
    if (!lock(sprite_surface, &sprite)) return;
    const uint8_t* shape = byte_at(sprite, c.left, c.top, sprite_surface->depth / 8);
    run_effect(d, target_surface, c, shape, sprite.pitch, Placement::staged,
               [&](const FxBlockKernels& k, const FxBlock& b) { k.translucent(b, blend); });
    surface_unlock(sprite_surface);
}
