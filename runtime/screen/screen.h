// The screen family of the command set: the display, the sprite table, drawing and effects.
//
// The order a program keeps: sprites_init first; then screen_open (or screen_open_windowed);
// then sprite_load, because a sprite takes the open display's pixel format; then, per frame,
// drawing into the back buffer and one screen_flip. Sprite slots run from 0 to the max_slot of
// sprites_init; a slot outside them is ignored by every operation (its queries answer 0), and
// drawing a slot that holds nothing draws nothing. Colour components are 0..255. Positions are
// in pixels from the screen's top-left corner and may lie partly or wholly off the screen:
// drawing is clipped to it. One thread only.
#pragma once

#include <cstdint>

struct PlatformWindow;
// A host window: the display's own, or one a program made and hands to screen_open_windowed.
using ScreenWindow = PlatformWindow*;

// sprite_load's modes: an ordinary sprite, read again from its file after a display loss; one
// whose pixels are kept in system memory and survive a loss as they are; an 8-bit file kept as
// raw bytes, a mask for the effects.
constexpr int32_t SPRITE_MODE_DEFAULT = 0;
constexpr int32_t SPRITE_MODE_SYSMEM = 1;
constexpr int32_t SPRITE_MODE_MASK = 2;
// sprite_depth of a mask sprite.
constexpr int32_t MASK_DEPTH = -2;

// --- the display ---

// Makes the sprite table: `max_slot` + 1 empty slots (0..max_slot), replacing any earlier table,
// and resets the refresh rate, the frame rate, the light tint and buffered drawing. The first
// call of the family. Returns 1, or 0 when `max_slot` is negative or the private heap has no
// block for the table.
int32_t sprites_init(int32_t max_slot);
// Opens the full-screen display: `width` x `height` pixels of `depth` bits (8, 16, 24 or 32;
// each argument taken as its low 16 bits, sign-extended) in a window captioned `title`, with a
// back buffer to draw into, cleared to black; the mouse cursor is hidden. A display already
// open is closed first. Returns 1 when the display is open, 0 when the host refused the mode
// (nothing is left open then).
int32_t screen_open(int32_t width, int32_t height, int32_t depth, const char* title);
// Opens a display drawn into the program's own `window`: a `width` x `height` back buffer at
// the desktop's depth. Each flip shows it at (x_offset, y_offset) from the window's top-left
// corner, unscaled when `stretch` is 0, otherwise scaled into the window less the four offsets
// and margins. A display already open is closed first. Returns 1, or 0 when `window` is null
// or the display cannot be made; the window is never destroyed by the runtime.
int32_t screen_open_windowed(ScreenWindow window, int32_t x_offset, int32_t y_offset, int32_t width,
                             int32_t height, int32_t stretch, int32_t right_margin,
                             int32_t bottom_margin);
// Releases the display's surfaces and, for a full-screen display, its window. The sprites, the
// display mode and the hidden cursor stay. Harmless when no display is open.
void screen_close();
// Ends a frame: handles the host's pending events (focus changes; a window closed ends the
// program through game_exit), presents the back buffer while the display window is active,
// restores a lost display and reloads its ordinary sprites, makes the back buffer the drawing
// target again, and, when a frame rate is set, waits for the next frame period. The back
// buffer's contents afterwards are undefined: draw every frame whole.
void screen_flip();
// Paces later flips to `frames_per_second`: each flip ends more than frequency / (rate + 1)
// counter ticks after the previous one (60 gives a period of 1/61 s), time spent drawing
// counted in; 0 switches pacing off. Returns 1, or 0 with nothing changed when the host has no
// high-resolution counter (or for a rate of -1).
int32_t screen_set_frame_rate(int32_t frames_per_second);
// The refresh rate in hertz of the next screen_open's mode change; 0 lets the host choose.
void screen_set_refresh_rate(int32_t hertz);
// The display window; null while no display is open.
ScreenWindow screen_window();
// 1 while the display window is the active window, else 0. While it is 0, flips present
// nothing and sprite drawing does nothing.
int32_t screen_active();
// Fills the drawing target with the colour (not clipped, drawn also while inactive); on a
// 16-bit display each component is cut to its 5 or 6 bits.
void screen_clear(int32_t red, int32_t green, int32_t blue);
// The display's gamma ramp. With `capture` non-zero the ramp in use is remembered and nothing
// changes. Otherwise, per channel with its level 0..255, every entry whose remembered value lies
// above level * 256 is set to level * 256, and the others keep their present value: 255 leaves a
// captured ramp as it is but for entries above 65280, 0 turns it black, and after a fade a higher
// level raises only the entries remembered above the new cap. Unlike the other operations, 0 is
// success; without an open display the result is non-zero and nothing changes.
int32_t screen_set_gamma(int32_t red, int32_t green, int32_t blue, int32_t capture);

// --- the sprite table ---

// Loads the BMP file at `path` (relative to the host's file root; '\\' or '/' between folders;
// fewer than 500 bytes) into `slot`, freeing what the slot held first. Modes 0 and 1 convert
// an uncompressed file to the open display's pixel format (a 24-bit file on a 16-, 24- or
// 32-bit display, an 8-bit file on an 8-bit one), black being the transparent colour of
// sprite_show_keyed; mode 2 keeps an 8-bit file's bytes as a mask. Returns 1 when the slot
// holds the new sprite, 0 otherwise: no display open for modes 0 and 1, a file missing, not a
// BMP or of a depth without a conversion. The slot is empty after a failure, except that a
// compressed file leaves it holding an unfilled sprite of the file's size.
int32_t sprite_load(int32_t slot, int32_t mode, const char* path);
// Empties the slot.
void sprite_free(int32_t slot);
// Empties every slot.
void sprites_free_all();
// Loads every ordinary (mode 0) sprite again from its file, as after a display loss; a file
// gone away leaves its slot empty. screen_flip calls it; a program need not.
void sprite_reload_all();

// --- drawing and queries ---

// Copies the sprite into the drawing target with its top-left corner at (x, y), every pixel
// opaque, clipped to the screen. Does nothing while the display window is inactive, for a mask
// sprite and for an empty slot.
void sprite_show(int32_t slot, int32_t x, int32_t y);
// As sprite_show, but the sprite's black pixels leave the target unchanged.
void sprite_show_keyed(int32_t slot, int32_t x, int32_t y);
// The slot's width and height in pixels and its file's bits per pixel (MASK_DEPTH for a mask),
// as last loaded: 0 for a slot never loaded, the last file's values after sprite_free.
int32_t sprite_width(int32_t slot);
int32_t sprite_height(int32_t slot);
int32_t sprite_depth(int32_t slot);
// 1 when the two sprites' rectangles, at those positions, overlap or touch (two 32-pixel-wide
// sprites at x 0 and 32 touch; at 0 and 33 they do not), else 0. Only the sizes are compared,
// not the pixels.
int32_t sprite_collide(int32_t slot_a, int32_t x_a, int32_t y_a, int32_t slot_b, int32_t x_b,
                       int32_t y_b);

// --- effects: per-pixel work on 16- and 32-bit displays (on 8 and 24 bits they change
// nothing). The mask members take a mask sprite (mode 2) and do nothing for any other slot;
// shapes are clipped as sprite_show clips; none of them tests whether the window is active. ---

// Buffered drawing on: everything drawn goes to a system-memory copy of the screen (kept from
// the last buffered frame, not cleared) until fx_end_buffered or the next screen_flip. Returns
// 1 when it is on, 0 when the copy cannot be made (drawing then stays on the back buffer).
int32_t fx_begin_buffered();
// Copies the buffered copy onto the back buffer in one step and draws on the back buffer again.
// Does nothing unless fx_begin_buffered succeeded.
void fx_end_buffered();
// Halves every channel of the target under the mask's non-zero bytes.
void fx_shadow(int32_t slot, int32_t x, int32_t y);
// Adds the colour (additions 0..255) to every pixel of the rectangle, each channel saturating
// at its maximum; the rectangle is clipped to the screen.
void fx_brighten_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t red,
                      int32_t green, int32_t blue);
// Lights the target by the mask: where a byte m is not 128, every channel gets m - 128 plus
// that channel's tint (fx_set_light_tint) added, clamped to 0..255; bytes of 128 leave it.
void fx_light_map(int32_t slot, int32_t x, int32_t y);
// The signed per-channel offsets fx_light_map adds (0 after sprites_init); any size, as the sum
// saturates.
void fx_set_light_tint(int32_t red, int32_t green, int32_t blue);
// Blends the surface sprite's non-black pixels over the target with opacity `alpha` 1..255
// (below 1 counts as 1, above 255 as 255): about (sprite * (alpha + 1) + target * (257 - alpha))
// / 255 per channel. An `alpha` of -1 is the even mix, each half rounded down. An empty slot or
// a mask sprite draws nothing.
void fx_translucent(int32_t slot, int32_t x, int32_t y, int32_t alpha);
// Paints the colour under the mask's non-zero bytes (on 16 bits cut to 5-6-5).
void fx_fill_mask(int32_t slot, int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
