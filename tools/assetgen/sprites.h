// The drawings of the asset generator: tiles, actors, glyphs and screens.
#pragma once

#include "tools/assetgen/image.h"

#include <cstdint>
#include <string>

// Garden tiles, 32 x 32, drawn opaque: two hedge variants, the path and the flower on it.
Image hedge_tile(int32_t variant); // 1 or 2
Image path_tile();
Image flower_tile();
Image flower_bloom(); // the flower alone, keyed, for pictures

// Bee headings in the order of the sprite groups: down, left, right, up.
enum BeeHeading : int32_t { BEE_DOWN, BEE_LEFT, BEE_RIGHT, BEE_UP };
constexpr int32_t BEE_FRAMES = 10;
Image bee_sprite(int32_t heading, int32_t frame); // 32 x 32, keyed
Image dizzy_sprite(int32_t frame);                // frame 0..2, 64 x 64, keyed

// The lady, 32 x 32, keyed.
enum LadyFacing : int32_t { LADY_LEFT, LADY_RIGHT, LADY_UP, LADY_DOWN };
Image lady_sprite(int32_t facing);

// Glyphs of the bitmap font, keyed, with a gradient fill and a dark outline.
Image digit_sprite(int32_t digit); // 26 x 32
Image letter_sprite(char letter);  // 16 x 20
struct TextStyle {
    int32_t scale_x, scale_y; // size of one design cell in pixels
    int32_t spacing;          // pixels between glyphs, besides their outlines
    Rgb top, bottom;          // fill gradient
    Rgb outline;
    bool shadow; // a second, offset outline below right
};
// Width in pixels of `text` in `style` (capitals and spaces).
int32_t text_width(const std::string& text, const TextStyle& style);
void draw_text_into(Image& target, const std::string& text, int32_t x, int32_t y,
                    const TextStyle& style);

// Screens, drawn opaque.
Image background_picture();   // 640 x 480
Image level_banner_picture(); // 372 x 90
Image game_over_picture();    // 372 x 200
