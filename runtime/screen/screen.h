// The screen family of the command set: the display, the sprite table, drawing and effects.
#pragma once

#include <cstdint>

struct PlatformWindow;
using ScreenWindow = PlatformWindow*;

constexpr int32_t SPRITE_MODE_DEFAULT = 0;
constexpr int32_t SPRITE_MODE_SYSMEM = 1;
constexpr int32_t SPRITE_MODE_MASK = 2;
constexpr int32_t MASK_DEPTH = -2;

int32_t sprites_init(int32_t max_slot);
int32_t screen_open(int32_t width, int32_t height, int32_t depth, const char* title);
int32_t screen_open_windowed(ScreenWindow window, int32_t x_offset, int32_t y_offset, int32_t width,
                             int32_t height, int32_t stretch, int32_t right_margin,
                             int32_t bottom_margin);
void screen_close();
void screen_flip();
int32_t screen_set_frame_rate(int32_t frames_per_second);
void screen_set_refresh_rate(int32_t hertz);
ScreenWindow screen_window();
int32_t screen_active();
void screen_clear(int32_t red, int32_t green, int32_t blue);
// Unlike the other operations, 0 (SURFACE_OK) is success here: capture non-zero remembers the
// ramp in use, otherwise each channel's entries above the cap (value * 256) of the remembered
// ramp are lowered to it. Without an open display the result is non-zero and nothing changes.
int32_t screen_set_gamma(int32_t red, int32_t green, int32_t blue, int32_t capture);

int32_t sprite_load(int32_t slot, int32_t mode, const char* path);
void sprite_free(int32_t slot);
void sprites_free_all();
void sprite_reload_all();
void sprite_show(int32_t slot, int32_t x, int32_t y);
void sprite_show_keyed(int32_t slot, int32_t x, int32_t y);
int32_t sprite_width(int32_t slot);
int32_t sprite_height(int32_t slot);
int32_t sprite_depth(int32_t slot);
int32_t sprite_collide(int32_t slot_a, int32_t x_a, int32_t y_a, int32_t slot_b, int32_t x_b,
                       int32_t y_b);

int32_t fx_begin_buffered();
void fx_end_buffered();
void fx_shadow(int32_t slot, int32_t x, int32_t y);
void fx_brighten_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t red,
                      int32_t green, int32_t blue);
void fx_light_map(int32_t slot, int32_t x, int32_t y);
void fx_set_light_tint(int32_t red, int32_t green, int32_t blue);
void fx_translucent(int32_t slot, int32_t x, int32_t y, int32_t alpha);
void fx_fill_mask(int32_t slot, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
