// The full pictures: the night-garden background with the maze frame and score panel, the
// level-cleared banner and the game-over picture.
#include "tools/assetgen/palette.h"
#include "tools/assetgen/sprites.h"

#include <cmath>

namespace {

// Ordered dithering to the 5-6-5 levels of a 16-bit display, so gradients show no bands.
Rgb dithered(double r, double g, double b, int32_t x, int32_t y) {
    // Holds 0 to 15 once each and repeats every four pixels. It is indexed by picture coordinates,
    // so neighbouring gradients continue the same pattern.
    static const int32_t bayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The added half keeps the threshold strictly between 0 and 1, from 0.03 to 0.97, so a value
    // already on a level stays there.
    double threshold = (bayer[y & 3][x & 3] + 0.5) / 16.0;
    auto level = [threshold](double v, int32_t step) {
        // A red of 20 lies halfway between the levels 16 and 24: 20 / 8 = 2.5, and the eight
        // thresholds above 0.5 lift it to 24 while the other eight leave it at 16. Seen together
        // they average 20.
        double q = std::floor(v / step + threshold) * step;
        if (q < 0) q = 0;
        // The highest level is 248 for a step of 8 and 252 for a step of 4. Without this cap 255
        // could round up to 256, which does not fit the byte.
        if (q > 255 - (step - 1)) q = 255 - (step - 1);
        return static_cast<uint8_t>(q);
    };
    return {level(r, 8), level(g, 4), level(b, 8)};
}

// A vertical gradient through three colours (middle at `split`), dithered.
void gradient_rect(Image& image, int32_t x0, int32_t y0, int32_t width, int32_t height, Rgb top,
                   Rgb middle, Rgb bottom, double split) {
    for (int32_t y = y0; y < y0 + height; ++y) {
        // Runs from exactly 0 on the first row to exactly 1 on the last; a single row would
        // otherwise divide by zero.
        double t = height > 1 ? static_cast<double>(y - y0) / (height - 1) : 0.0;
        Rgb a = t < split ? top : middle;
        Rgb b = t < split ? middle : bottom;
        // Position within the current half, again 0 to 1. With a split of 0.6, t = 0.3 is halfway
        // from top to middle and t = 0.8 halfway from middle to bottom. The split must stay below
        // 1, or the last row divides zero by zero.
        double local = t < split ? t / split : (t - split) / (1.0 - split);
        // Kept as fractions, since the dithering needs the part between two levels.
        double r = a.r + (b.r - a.r) * local, g = a.g + (b.g - a.g) * local,
               bl = a.b + (b.b - a.b) * local;
        for (int32_t x = x0; x < x0 + width; ++x) image_set(image, x, y, dithered(r, g, bl, x, y));
    }
}

// A bevelled frame `thickness` wide inside the rectangle: dark lines at both rims, lit on the
// top and left, shaded on the bottom and right, with a grain.
void wood_frame(Image& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                Rgb light, Rgb base, Rgb dark, uint32_t seed) {
    // A fixed seed gives the same grain on every run. Numbers are drawn for the grain pixels
    // alone, so a change of size or thickness shifts the pattern.
    Prng prng{seed};
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            int32_t left = x - x0, right = x1 - x, top = y - y0, bottom = y1 - y;
            // Distance to the nearest edge, 0 on the outer rim; x1 and y1 belong to the frame.
            // Whatever lies deeper than the thickness is left as it was, so a frame can be drawn
            // over a finished picture.
            int32_t depth = std::min(std::min(left, right), std::min(top, bottom));
            if (depth >= thickness) continue;
            // Where two sides meet, the right and bottom win: a pixel on the top right or bottom
            // left diagonal counts as shaded, and only the top left corner is lit throughout.
            bool lit_side = (top == depth || left == depth) && !(bottom < top && bottom == depth) &&
                            !(right < left && right == depth);
            // For a thickness of 8, depths 0 and 7 are dark lines, 1 and 6 the bevels and 2 to 5
            // the grain. The inner bevel swaps light and dark, which makes the frame look raised.
            Rgb colour = base;
            if (depth == 0 || depth == thickness - 1)
                colour = FRAME_LINE;
            else if (depth == 1)
                colour = lit_side ? light : dark;
            else if (depth == thickness - 2)
                colour = lit_side ? dark : light;
            else if (prng_range(prng, 0, 9) < 2)
                colour = rgb_mix(base, dark, 0.5);
            image_set(image, x, y, colour);
        }
}

void sprinkle_stars(Image& image, int32_t count, uint32_t seed) {
    Prng prng{seed};
    for (int32_t i = 0; i < count; ++i) {
        // Two pixels of margin leave room for the arms of a bright star.
        int32_t x = prng_range(prng, 2, image.width - 3);
        int32_t y = prng_range(prng, 2, image.height - 3);
        bool bright = prng_range(prng, 0, 5) == 0;
        image_set(image, x, y, bright ? STAR : STAR_DIM);
        if (bright) {
            image_set(image, x - 1, y, STAR_DIM);
            image_set(image, x + 1, y, STAR_DIM);
            image_set(image, x, y - 1, STAR_DIM);
            image_set(image, x, y + 1, STAR_DIM);
        }
    }
}

void small_flower(Image& image, int32_t x, int32_t y, Rgb petal, Rgb shade) {
    image_set(image, x, y - 1, petal);
    image_set(image, x - 1, y, petal);
    image_set(image, x + 1, y, shade);
    image_set(image, x, y + 1, shade);
    image_set(image, x, y, FLOWER_EYE);
}

// A sprig of leaves with two small flowers, for the corners of the frames; (dx, dy) points
// along the frame, away from the corner.
void sprig(Image& image, int32_t x, int32_t y, int32_t dx, int32_t dy) {
    // Drawn on a separate canvas so that the outline follows the stem and leaves and not the
    // picture beneath.
    Image sprig = image_make(image.width, image.height);
    for (int32_t k = 0; k < 18; ++k) image_set(sprig, x + dx * k, y + dy * (k / 6), LEAF_DARK);
    for (int32_t k = 0; k < 3; ++k) {
        // Leaves sit 3, 9 and 15 pixels along the stem, in turn above, below and above it. From
        // (26, 22) with both directions 1, their centres are (29, 20), (35, 24) and (41, 22).
        double lx = x + dx * (3 + 6 * k) + 0.5, ly = y + dy * k * 1.0 - 1.5 * (k % 2 ? -1 : 1);
        for (int32_t j = -3; j <= 3; ++j)
            for (int32_t i = -4; i <= 4; ++i) {
                // The radii give a leaf of three rows, 5, 7 and 5 pixels wide, with the upper row
                // lighter.
                double u = (i) / 3.2, v = (j) / 1.8;
                if (u * u + v * v > 1.0) continue;
                image_set(sprig, static_cast<int32_t>(lx) + i, static_cast<int32_t>(ly) + j,
                          j < 0 ? LEAF : LEAF_DARK);
            }
    }
    image_outline(sprig, HEDGE_SHADOW);
    image_blit_keyed(image, sprig, 0, 0);
    // The flowers go straight onto the picture after the blit, so they cover the leaves and get no
    // outline.
    small_flower(image, x + dx * 7, y, PETAL_LIGHT, PETAL);
    small_flower(image, x + dx * 15, y + dy, BLOSSOM, BLOSSOM_SHADE);
    small_flower(image, x + dx * 1, y + dy * 2, FLOWER_EYE, FLOWER_EYE_DARK);
}

void crescent_moon(Image& image, double cx, double cy, double radius) {
    for (int32_t y = static_cast<int32_t>(cy - radius) - 1; y <= cy + radius + 1; ++y)
        for (int32_t x = static_cast<int32_t>(cx - radius) - 1; x <= cx + radius + 1; ++x) {
            double ox = x + 0.5 - cx, oy = y + 0.5 - cy;
            // A second circle cuts the crescent. For a radius of 15 its centre is 6.75 to the
            // right and 3 above, and its radius is about 13, so the lit part remains at the lower
            // left.
            double bx = ox - radius * 0.45, by = oy + radius * 0.2;
            bool in_moon = ox * ox + oy * oy <= radius * radius;
            bool in_bite = bx * bx + by * by <= radius * radius * 0.75;
            if (!in_moon || in_bite) continue;
            image_set(image, x, y, (ox + oy > radius * 0.2) ? MOON_SHADE : MOON);
        }
}

// The dark hedge line at the foot of the panel, with flowers and fireflies.
void hedge_silhouette(Image& image, int32_t x0, int32_t x1, int32_t base_y, int32_t bottom) {
    Prng prng{0xf1e5u};
    for (int32_t x = x0; x <= x1; ++x) {
        // The two waves keep the top between base_y - 20 and base_y, so with 440 the hedge starts
        // somewhere from 420 to 440.
        double top = base_y - 10.0 - 6.0 * std::sin(x * 0.09) - 4.0 * std::sin(x * 0.23 + 1.3);
        for (int32_t y = static_cast<int32_t>(top); y <= bottom; ++y) {
            Rgb colour = (y - top < 2) ? HEDGE_MID : (y - top < 4 ? HEDGE_DARK : HEDGE_SHADOW);
            if (y - top >= 4 && prng_range(prng, 0, 9) == 0) colour = HEDGE_DARK;
            image_set(image, x, y, colour);
        }
    }
    // These are positions in the whole picture, not offsets from x0. If the panel moves, they must
    // move too, or the range test drops them.
    const int32_t flowers[][2] = {{458, 428}, {482, 436}, {541, 430}, {573, 438}, {598, 427}};
    for (int32_t i = 0; i < 5; ++i) {
        int32_t fx = flowers[i][0], fy = flowers[i][1];
        if (fx < x0 || fx > x1) continue;
        Rgb petal = (i % 2 == 0) ? PETAL : BLOSSOM;
        Rgb shade = (i % 2 == 0) ? PETAL_DARK : BLOSSOM_SHADE;
        small_flower(image, fx, fy, petal, shade);
    }
    const int32_t flies[][2] = {{470, 380}, {520, 396}, {590, 372}, {556, 404}};
    for (const auto& fly : flies) {
        if (fly[0] < x0 || fly[0] > x1) continue;
        image_set(image, fly[0], fly[1], {255, 250, 170});
        image_set(image, fly[0] - 1, fly[1], {120, 130, 40});
        image_set(image, fly[0] + 1, fly[1], {120, 130, 40});
        image_set(image, fly[0], fly[1] - 1, {120, 130, 40});
        image_set(image, fly[0], fly[1] + 1, {120, 130, 40});
    }
}

// A gold divider with a small flower in the middle.
void divider(Image& image, int32_t x0, int32_t x1, int32_t y) {
    int32_t middle = (x0 + x1) / 2;
    for (int32_t x = x0; x <= x1; ++x) {
        // 1 in the middle and 0 at the ends, so the gold runs from full strength to 0.3 and the
        // shadow row beneath fades out entirely.
        double fade = 1.0 - std::fabs(x - middle) / ((x1 - x0) / 2.0);
        image_set(image, x, y, rgb_mix(PANEL, GLYPH_BOTTOM, 0.3 + 0.7 * fade));
        image_set(image, x, y + 1, rgb_mix(PANEL, WOOD_DARK, 0.6 * fade));
    }
    // Clears a gap in the line for the middle flower; the two green ones, 6 pixels away, sit on
    // the line itself.
    image_fill_rect(image, middle - 3, y - 2, 7, 5, PANEL);
    small_flower(image, middle, y, PETAL_LIGHT, PETAL);
    small_flower(image, middle - 6, y, LEAF, LEAF_DARK);
    small_flower(image, middle + 6, y, LEAF, LEAF_DARK);
}

// A recessed well for the score digits.
void inset(Image& image, int32_t x, int32_t y, int32_t width, int32_t height) {
    gradient_rect(image, x, y, width, height, PANEL_DEEP, {20, 16, 40}, {26, 20, 48}, 0.5);
    for (int32_t i = x; i < x + width; ++i) {
        image_set(image, i, y, FRAME_LINE);
        image_set(image, i, y + height - 1, {70, 58, 110});
    }
    // Dark on the top and left with light on the bottom and right makes the well look sunken. This
    // loop runs second and so decides the corners.
    for (int32_t j = y; j < y + height; ++j) {
        image_set(image, x, j, FRAME_LINE);
        image_set(image, x + width - 1, j, {70, 58, 110});
    }
}

// A banner plate: gradient, gold bevelled border and a thin inner rule.
Image plate(int32_t width, int32_t height, Rgb top, Rgb bottom) {
    Image image = image_make(width, height);
    gradient_rect(image, 0, 0, width, height, top, rgb_mix(top, bottom, 0.5), bottom, 0.5);
    wood_frame(image, 0, 0, width - 1, height - 1, 5, {255, 226, 120}, {226, 164, 48},
               {150, 90, 24}, 0xba22u);
    // The rule lies 8 pixels in from each edge, three clear of the 5-pixel border.
    for (int32_t x = 8; x < width - 8; ++x) {
        image_set(image, x, 8, rgb_mix(top, GLYPH_BOTTOM, 0.5));
        image_set(image, x, height - 9, rgb_mix(bottom, GLYPH_BOTTOM, 0.5));
    }
    for (int32_t y = 8; y < height - 8; ++y) {
        image_set(image, 8, y, rgb_mix(top, GLYPH_BOTTOM, 0.5));
        image_set(image, width - 9, y, rgb_mix(bottom, GLYPH_BOTTOM, 0.5));
    }
    return image;
}

const TextStyle TITLE = {2, 3, 2, GLYPH_TOP, GLYPH_BOTTOM, GLYPH_OUTLINE, true};
const TextStyle LABEL = {2, 2, 2, LABEL_TOP, LABEL_BOTTOM, {30, 18, 50}, true};
const TextStyle BANNER = {3, 3, 2, GLYPH_TOP, GLYPH_BOTTOM, GLYPH_OUTLINE, true};
const TextStyle GAME_OVER = {4, 4, 2, {255, 220, 230}, {236, 72, 110}, {40, 10, 24}, true};

void centred_text(Image& image, const std::string& text, int32_t centre_x, int32_t y,
                  const TextStyle& style) {
    // Halving rounds down: a text 100 wide starts 50 left of the centre and ends 49 right of it.
    draw_text_into(image, text, centre_x - text_width(text, style) / 2, y, style);
}

} // namespace

// Layout: the maze (x 32..415, y 32..447) sits in a wooden frame; the score panel on the right
// holds the title, the SCORE label and the well of the five digits at y 200, x 448..593.
Image background_picture() {
    // Painted from back to front: later steps cover earlier ones, so the order of the calls is
    // part of the design.
    Image image = image_make(640, 480);
    gradient_rect(image, 0, 0, 640, 480, SKY_TOP, SKY_MIDDLE, SKY_LOW, 0.6);
    sprinkle_stars(image, 140, 0x57a2u);
    // The maze well: very dark and calm, for the instructions and credits drawn over it.
    gradient_rect(image, 32, 32, 384, 416, {20, 26, 30}, WELL, {12, 16, 18}, 0.5);
    Prng specks{0x0e11u};
    for (int32_t i = 0; i < 900; ++i)
        image_set(image, prng_range(specks, 32, 415), prng_range(specks, 32, 447), WELL_SPECK);
    // The frame's 8 pixels end at 32 and 415 across and 32 and 447 down, exactly around the well.
    // Change the two together.
    wood_frame(image, 24, 24, 423, 455, 8, WOOD_LIGHT, WOOD, WOOD_DARK, 0xf7a3u);
    sprig(image, 26, 22, 1, 1);
    sprig(image, 421, 22, -1, 1);
    sprig(image, 26, 457, 1, -1);
    sprig(image, 421, 457, -1, -1);
    // The panel.
    gradient_rect(image, 436, 32, 178, 416, PANEL, {22, 18, 44}, PANEL_DEEP, 0.55);
    Prng panel_stars{0x9a4eu};
    for (int32_t i = 0; i < 26; ++i) {
        int32_t x = prng_range(panel_stars, 440, 610), y = prng_range(panel_stars, 250, 380);
        image_set(image, x, y, (i % 5 == 0) ? STAR : STAR_DIM);
    }
    crescent_moon(image, 584.0, 290.0, 15.0);
    // Fills the panel's inner width, 436 to 613, down to its last row; the frame drawn next closes
    // around it.
    hedge_silhouette(image, 436, 613, 440, 447);
    wood_frame(image, 428, 24, 621, 455, 8, WOOD_LIGHT, WOOD, WOOD_DARK, 0x9a3eu);
    sprig(image, 430, 22, 1, 1);
    sprig(image, 619, 457, -1, -1);
    const int32_t panel_centre = 525;
    centred_text(image, "VELLANOR", panel_centre, 52, TITLE);
    divider(image, 452, 598, 100);
    // A bee on its way to a flower, its dotted trail behind it.
    for (int32_t k = 0; k < 7; ++k)
        image_set(image, 450 + 5 * k, 128 + static_cast<int32_t>(std::lround(3.0 * std::sin(k))),
                  rgb_mix(PANEL, GLYPH_BOTTOM, 0.25 + 0.1 * k));
    // The trail ends at x 480, just short of the bee, and swings around y 128, the middle of the
    // 32-pixel sprite.
    image_blit_keyed(image, bee_sprite(BEE_RIGHT, 3), 484, 112);
    image_blit_keyed(image, flower_bloom(), 552, 110);
    // Centred over the well below, which spans 442 to 599, and not over the panel as the title is.
    centred_text(image, "SCORE", 521, 166, LABEL);
    // Leaves 6 pixels on every side of the digits, which are 32 high and start at (448, 200).
    inset(image, 442, 194, 158, 44);
    return image;
}

Image level_banner_picture() {
    Image image = plate(372, 90, {84, 48, 130}, {34, 20, 66});
    centred_text(image, "LEVEL CLEARED", 186, 30, BANNER);
    const int32_t sparkles[][2] = {{20, 20}, {352, 20}, {20, 69}, {352, 69}, {186, 17}};
    for (const auto& s : sparkles) {
        image_set(image, s[0], s[1], STAR);
        image_set(image, s[0] - 1, s[1], STAR_DIM);
        image_set(image, s[0] + 1, s[1], STAR_DIM);
        image_set(image, s[0], s[1] - 1, STAR_DIM);
        image_set(image, s[0], s[1] + 1, STAR_DIM);
    }
    return image;
}

// The game-over picture: the title, the lady with her net beside the dazed bee, and the key.
Image game_over_picture() {
    Image image = plate(372, 200, {44, 28, 82}, {18, 14, 40});
    centred_text(image, "GAME OVER", 186, 16, GAME_OVER);
    // Stops one pixel inside the plate's inner rule at columns 8 and 363, so the path does not
    // break it.
    for (int32_t x = 9; x < 363; ++x)
        for (int32_t y = 150; y < 166; ++y)
            image_set(image, x, y, (y == 150) ? PATH_LIGHT : (y < 153 ? PATH_BASE : PATH_DARK));
    Image lady = image_scaled(lady_sprite(LADY_RIGHT), 2);
    // The boots end in row 28 of the grid, which is row 57 when doubled: 92 + 57 = 149, directly
    // on the path's light edge at 150.
    image_blit_keyed(image, lady, 96, 92);
    image_blit_keyed(image, dizzy_sprite(1), 200, 88);
    small_flower(image, 40, 146, PETAL, PETAL_DARK);
    small_flower(image, 60, 148, BLOSSOM, BLOSSOM_SHADE);
    small_flower(image, 310, 147, PETAL, PETAL_DARK);
    small_flower(image, 332, 145, BLOSSOM, BLOSSOM_SHADE);
    centred_text(image, "PRESS SPACE", 186, 172, LABEL);
    return image;
}
