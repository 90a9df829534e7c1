// The sprite effects: buffered drawing, shadows, mask fills, light maps, brightening and
// translucent sprites, worked by the processor on the locked drawing target.
#include "runtime/screen/display_state.h"
#include "runtime/screen/effects_kernels.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/surface.h"

#include <cstring>

namespace {

// The part of a shape that lies on the screen: `width` x `height` pixels at (x, y) on the
// target and at (left, top) in the shape.
struct FxBlock {
    int32_t x, y, left, top, width, height;
};

// Clips a shape of w x h pixels at (x, y) as sprite drawing does; false when nothing is left.
bool clip_block(int32_t x, int32_t y, int32_t w, int32_t h, int32_t screen_width,
                int32_t screen_height, FxBlock* block) {
    SurfaceRect part;
    if (!screen_clip(screen_width, screen_height, &x, &y, w, h, &part)) return false;
    if (part.right - part.left <= 0 || part.bottom - part.top <= 0) return false;
    *block = {x, y, part.left, part.top, part.right - part.left, part.bottom - part.top};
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

template <typename Pixel> Pixel* pixel_at(const Locked& locked, int32_t x, int32_t y) {
    return reinterpret_cast<Pixel*>(locked.pixels + int64_t{y} * locked.pitch +
                                    int64_t{x} * static_cast<int64_t>(sizeof(Pixel)));
}

// Runs `kernel(in, out, row)` over the block's rows: straight into the target while buffered,
// otherwise into the work surface at the same place, each row then copied back onto the
// target by `copy_back(target, work, row)` at the pixels the kernel changed.
template <typename Pixel, typename Kernel, typename CopyBack>
void run_block(DisplayState& d, const Locked& target, const FxBlock& b, Kernel kernel,
               CopyBack copy_back) {
    if (d.buffered || d.drawing_target == d.work_surface) {
        for (int32_t r = 0; r < b.height; ++r) {
            Pixel* row = pixel_at<Pixel>(target, b.x, b.y + r);
            kernel(row, row, r);
        }
        return;
    }
    Surface* work_surface = d.work_surface;
    Locked work{};
    if (!work_surface || work_surface->depth != d.drawing_target->depth ||
        !lock(work_surface, &work))
        return;
    for (int32_t r = 0; r < b.height; ++r) {
        Pixel* target_row = pixel_at<Pixel>(target, b.x, b.y + r);
        Pixel* work_row = pixel_at<Pixel>(work, b.x, b.y + r);
        kernel(target_row, work_row, r);
        copy_back(target_row, work_row, r);
    }
    surface_unlock(work_surface);
}

// The mask sprite of a slot, or null when the slot is empty or holds a surface sprite.
Surface* mask_of(int32_t slot) {
    const SpriteSlot* s = sprite_slot(slot);
    if (!s || !s->surface || s->depth != MASK_DEPTH) return nullptr;
    return s->surface;
}

enum class MaskMember { light, shadow, fill };

// The common frame of the mask members: check the slot, ensure the work surface, clip, lock,
// branch on the depth, run the kernel, unlock.
void mask_effect(int32_t slot, int32_t x, int32_t y, MaskMember member, uint32_t colour) {
    Surface* mask = mask_of(slot);
    if (!mask) return;
    DisplayState& d = display_state();
    ensure_work_surface(d);
    Surface* target_surface = d.drawing_target;
    if (!target_surface) return;
    FxBlock b{};
    if (!clip_block(x, y, mask->width, mask->height, target_surface->width, target_surface->height,
                    &b))
        return;
    Locked target{};
    if (!lock(target_surface, &target)) return;

    const FxKernels& k = fx_kernels();
    const FxOffsets tint = fx_offsets(d.light_tint[0], d.light_tint[1], d.light_tint[2]);
    const uint8_t unchanged = member == MaskMember::light ? 128 : 0;
    auto mask_row = [&](int32_t r) {
        return mask->pixels + int64_t{b.top + r} * mask->pitch + b.left;
    };
    if (target_surface->depth == 16) {
        if (member == MaskMember::fill) {
            for (int32_t r = 0; r < b.height; ++r)
                k.fill16(pixel_at<uint16_t>(target, b.x, b.y + r), mask_row(r), b.width,
                         static_cast<uint16_t>(colour));
        } else {
            run_block<uint16_t>(
                d, target, b,
                [&](const uint16_t* in, uint16_t* out, int32_t r) {
                    if (member == MaskMember::light)
                        k.light16(in, out, mask_row(r), b.width, tint);
                    else
                        k.shadow16(in, out, mask_row(r), b.width);
                },
                [&](uint16_t* t, const uint16_t* w, int32_t r) {
                    k.copy_masked16(t, w, mask_row(r), b.width, unchanged);
                });
        }
    } else if (target_surface->depth == 32) {
        if (member == MaskMember::fill) {
            for (int32_t r = 0; r < b.height; ++r)
                k.fill32(pixel_at<uint32_t>(target, b.x, b.y + r), mask_row(r), b.width,
                         colour & 0x00FFFFFF);
        } else {
            run_block<uint32_t>(
                d, target, b,
                [&](const uint32_t* in, uint32_t* out, int32_t r) {
                    if (member == MaskMember::light)
                        k.light32(in, out, mask_row(r), b.width, tint);
                    else
                        k.shadow32(in, out, mask_row(r), b.width);
                },
                [&](uint32_t* t, const uint32_t* w, int32_t r) {
                    k.copy_masked32(t, w, mask_row(r), b.width, unchanged);
                });
        }
    }
    surface_unlock(target_surface);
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
    mask_effect(slot, x, y, MaskMember::shadow, 0);
}

void fx_light_map(int32_t slot, int32_t x, int32_t y) {
    mask_effect(slot, x, y, MaskMember::light, 0);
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
    mask_effect(slot, x, y, MaskMember::fill, surface_pack_colour(depth, red, green, blue));
}

void fx_brighten_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t red,
                      int32_t green, int32_t blue) {
    DisplayState& d = display_state();
    ensure_work_surface(d);
    Surface* target_surface = d.drawing_target;
    if (!target_surface) return;
    FxBlock b{};
    if (!clip_block(x, y, width, height, target_surface->width, target_surface->height, &b)) return;
    Locked target{};
    if (!lock(target_surface, &target)) return;

    const FxKernels& k = fx_kernels();
    const FxOffsets add = fx_offsets(red, green, blue);
    if (target_surface->depth == 16) {
        run_block<uint16_t>(
            d, target, b,
            [&](const uint16_t* in, uint16_t* out, int32_t) {
                k.brighten16(in, out, b.width, add);
            },
            [&](uint16_t* t, const uint16_t* w, int32_t) {
                std::memcpy(t, w, static_cast<size_t>(b.width) * sizeof(uint16_t));
            });
    } else if (target_surface->depth == 32) {
        run_block<uint32_t>(
            d, target, b,
            [&](const uint32_t* in, uint32_t* out, int32_t) {
                k.brighten32(in, out, b.width, add);
            },
            [&](uint32_t* t, const uint32_t* w, int32_t) {
                std::memcpy(t, w, static_cast<size_t>(b.width) * sizeof(uint32_t));
            });
    }
    surface_unlock(target_surface);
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
    FxBlock b{};
    if (!clip_block(x, y, sprite_surface->width, sprite_surface->height, target_surface->width,
                    target_surface->height, &b))
        return;
    Locked sprite{};
    if (!lock(sprite_surface, &sprite)) return;
    Locked target{};
    if (!lock(target_surface, &target)) {
        surface_unlock(sprite_surface);
        return;
    }

    const FxKernels& k = fx_kernels();
    if (target_surface->depth == 16) {
        auto sprite_row = [&](int32_t r) { return pixel_at<uint16_t>(sprite, b.left, b.top + r); };
        run_block<uint16_t>(
            d, target, b,
            [&](const uint16_t* in, uint16_t* out, int32_t r) {
                k.translucent16(sprite_row(r), in, out, b.width, blend);
            },
            [&](uint16_t* t, const uint16_t* w, int32_t r) {
                k.copy_keyed16(t, w, sprite_row(r), b.width);
            });
    } else if (target_surface->depth == 32) {
        auto sprite_row = [&](int32_t r) { return pixel_at<uint32_t>(sprite, b.left, b.top + r); };
        run_block<uint32_t>(
            d, target, b,
            [&](const uint32_t* in, uint32_t* out, int32_t r) {
                k.translucent32(sprite_row(r), in, out, b.width, blend);
            },
            [&](uint32_t* t, const uint32_t* w, int32_t r) {
                k.copy_keyed32(t, w, sprite_row(r), b.width);
            });
    }
    surface_unlock(target_surface);
    surface_unlock(sprite_surface);
}
