// The one record of the display and the sprite table, shared by the screen family's files. The
// record, the frame state every open starts from and the close are display_state.cpp's.
#pragma once

#include "platform/platform.h"
#include "runtime/screen/surface.h"

#include <array>
#include <cstdint>

struct DisplayState {
    PlatformWindow* window;
    Surface* primary;
    Surface* back_buffer;
    bool clipper; // a windowed display clips its presents to the window
    Surface* work_surface;
    Surface* drawing_target;
    int32_t width, height, depth;
    int32_t active;
    int32_t windowed;
    int32_t refresh_rate;
    int32_t frame_rate;
    int32_t ticks_per_frame;
    int32_t last_counter;
    int32_t last_result;
    // windowed placement
    int32_t x_offset, y_offset, right_margin, bottom_margin, stretch;
    // gamma: the device's ramp now (identity at open) and the one a capture remembered
    PlatformGamma gamma_ramp;
    PlatformGamma gamma_reference;
    // effects
    int32_t buffered;
    int32_t light_tint[3]; // red, green, blue
    int32_t half_blend;
};

// A sprite slot. A mask sprite is a Surface of depth 8 whose pitch is its width, with the
// slot's depth MASK_DEPTH; a slot is empty exactly when `surface` is null.
struct SpriteSlot {
    Surface* surface;
    int32_t width, height, depth;
    char* path;
    int32_t mode;
};

DisplayState& display_state();

// The sprite table: slot_count slots, or null before sprites_init.
SpriteSlot* sprite_slot(int32_t slot); // null for a slot outside the table
int32_t sprite_slot_count();

// The weight of channel value i (0..255) at opacity j (0..255) in a translucent blend.
constexpr int32_t blend_entry(int32_t i, int32_t j) {
    return (i * 256) / (65280 / (j + 1));
}
using BlendTable = std::array<std::array<int32_t, 256>, 256>;
// blend_table[i][j] == blend_entry(i, j), computed by the compiler.
extern const BlendTable blend_table;

// Clips a width x height shape at (x, y) to a screen_width x screen_height screen, as sprite
// drawing does. False when no pixel of it lies on the screen; otherwise `source` is the part of
// the shape to copy (right and bottom counted from its origin) and (x, y) is where it goes.
bool screen_clip(int32_t screen_width, int32_t screen_height, int32_t* x, int32_t* y, int32_t width,
                 int32_t height, SurfaceRect* source);

// What every open (full-screen or windowed) starts from: the pacing reset, the back buffer (and
// a full-screen primary) black, drawing into the back buffer, the identity gamma ramp.
void screen_prepare_frame_state(DisplayState& d);

// Loads the slot again from its own file in its own mode (the path goes through the reload
// buffer first); 0 when the slot is outside the table or has no file.
int32_t sprite_reload(int32_t slot);
