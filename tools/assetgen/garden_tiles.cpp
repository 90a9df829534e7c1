// The maze tiles: two seamless hedge variants, the earth path and the path with a flower.
#include "tools/assetgen/palette.h"
#include "tools/assetgen/sprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t TILE = 32;
constexpr double PI = 3.14159265358979323846;

struct Leaf {
    double x, y;   // centre, in tile pixels
    double angle;  // of the long axis
    double length; // half-length of the long axis
};

// One leaf, wrapped around the tile's edges so that the pattern repeats every 32 pixels:
// lit top left, shaded bottom right, with a bright tip.
void draw_leaf(Image& tile, const Leaf& leaf) {
    const double ca = std::cos(leaf.angle), sa = std::sin(leaf.angle);
    const double width = leaf.length * 0.62;
    const int32_t reach = static_cast<int32_t>(leaf.length) + 2;
    for (int32_t dy = -reach; dy <= reach; ++dy)
        for (int32_t dx = -reach; dx <= reach; ++dx) {
            int32_t px = static_cast<int32_t>(std::floor(leaf.x)) + dx;
            int32_t py = static_cast<int32_t>(std::floor(leaf.y)) + dy;
            double ox = px + 0.5 - leaf.x, oy = py + 0.5 - leaf.y;
            double u = ox * ca + oy * sa, v = -ox * sa + oy * ca;
            double d = (u * u) / (leaf.length * leaf.length) + (v * v) / (width * width);
            if (d > 1.0) continue;
            double light = -(ox + oy) / (leaf.length * 1.4); // above 0 towards the top left
            Rgb colour = HEDGE_MID;
            if (d > 0.62 && light < 0)
                colour = HEDGE_DARK;
            else if (light > 0.35)
                colour = HEDGE_LIGHT;
            if (light > 0.62 && d < 0.5) colour = HEDGE_TIP;
            image_set(tile, (px % TILE + TILE) % TILE, (py % TILE + TILE) % TILE, colour);
        }
}

// Leaves on a jittered 6 x 6 lattice that covers the tile exactly, so the layer repeats.
std::vector<Leaf> leaf_layer(uint32_t seed) {
    Prng prng{seed};
    std::vector<Leaf> leaves;
    const double cell = TILE / 6.0;
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t column = 0; column < 6; ++column)
            for (int32_t k = 0; k < 2; ++k) {
                Leaf leaf;
                leaf.x = (column + prng_range(prng, 0, 99) / 100.0) * cell;
                leaf.y = (row + prng_range(prng, 0, 99) / 100.0) * cell;
                leaf.angle = prng_range(prng, 0, 359) * PI / 180.0;
                leaf.length = 2.6 + prng_range(prng, 0, 10) / 10.0;
                leaves.push_back(leaf);
            }
    return leaves;
}

bool in_core(const Leaf& leaf) {
    // A leaf centred here stays at least 4 pixels clear of every edge.
    return leaf.x >= 8 && leaf.x <= 24 && leaf.y >= 8 && leaf.y <= 24;
}

void draw_blossom(Image& tile, int32_t x, int32_t y) {
    image_set(tile, x, y - 1, BLOSSOM);
    image_set(tile, x - 1, y, BLOSSOM);
    image_set(tile, x + 1, y, BLOSSOM_SHADE);
    image_set(tile, x, y + 1, BLOSSOM_SHADE);
    image_set(tile, x, y, BLOSSOM_EYE);
}

// The rows of a hedge tile's front face, below its leafy top.
constexpr int32_t FACE_TOP = 23;

// Lights the tile as a raised hedge under the light from the top left that every drawing
// shares: the top edge catches the light, the front face below the top turns away from it and
// darkens towards the path, with a lit lip where the top meets the face.
void shade_raised(Image& tile) {
    for (int32_t y = 0; y < TILE; ++y)
        for (int32_t x = 0; x < TILE; ++x) {
            Rgb c = image_get(tile, x, y);
            if (y == 0)
                c = rgb_mix(c, HEDGE_TIP, 0.55);
            else if (y == 1)
                c = rgb_mix(c, HEDGE_LIGHT, 0.35);
            else if (y == FACE_TOP - 1)
                c = rgb_mix(c, HEDGE_LIGHT, 0.3);
            else if (y == TILE - 1)
                c = HEDGE_BASE;
            else if (y >= FACE_TOP)
                c = rgb_mix(c, HEDGE_SHADOW, 0.3 + 0.5 * (y - FACE_TOP) / (TILE - 2 - FACE_TOP));
            image_set(tile, x, y, c);
        }
}

} // namespace

// Both variants share every leaf near the edges (one repeating layer); they differ only in
// leaves centred in the middle of the tile, which never reach the outer four pixels. So any
// two hedge tiles meet seamlessly, in any arrangement.
Image hedge_tile(int32_t variant) {
    Image tile = image_make(TILE, TILE, HEDGE_SHADOW);
    Prng speckle{0x5eed0001u};
    for (Rgb& p : tile.pixels)
        if (prng_range(speckle, 0, 9) < 3) p = HEDGE_DARK;
    std::vector<Leaf> shared = leaf_layer(0x1ea7u);
    std::vector<Leaf> own = leaf_layer(variant == 1 ? 0xb05au : 0x7ee5u);
    std::vector<Leaf> leaves;
    for (const Leaf& leaf : shared)
        if (!in_core(leaf)) leaves.push_back(leaf);
    for (const Leaf& leaf : own)
        if (in_core(leaf)) leaves.push_back(leaf);
    // Lower leaves overlap the ones above them.
    std::stable_sort(leaves.begin(), leaves.end(),
                     [](const Leaf& a, const Leaf& b) { return a.y < b.y; });
    for (const Leaf& leaf : leaves) draw_leaf(tile, leaf);
    if (variant == 2) {
        draw_blossom(tile, 11, 9);
        draw_blossom(tile, 20, 14);
        draw_blossom(tile, 14, 19);
    }
    shade_raised(tile);
    return tile;
}

Image path_tile() {
    Image tile = image_make(TILE, TILE, PATH_BASE);
    Prng prng{0xea27u};
    for (Rgb& p : tile.pixels) {
        int32_t roll = prng_range(prng, 0, 99);
        if (roll < 7)
            p = PATH_DARK;
        else if (roll < 12)
            p = PATH_LIGHT;
    }
    // A few pebbles, well inside the tile, each with its shadow below.
    const int32_t pebbles[][2] = {{6, 7}, {23, 5}, {25, 24}, {8, 26}, {16, 15}};
    for (const auto& pebble : pebbles) {
        int32_t x = pebble[0], y = pebble[1];
        image_set(tile, x, y, PEBBLE);
        image_set(tile, x + 1, y, PATH_LIGHT);
        image_set(tile, x, y + 1, PEBBLE_SHADE);
        image_set(tile, x + 1, y + 1, PEBBLE_SHADE);
    }
    return tile;
}

// The flower with its stem and leaves on a transparent ground, centred in 32 x 32.
Image flower_bloom() {
    Image bloom = image_make(TILE, TILE);
    for (int32_t y = 17; y <= 25; ++y) image_set(bloom, 16, y, LEAF_DARK);
    const double leaves[2][3] = {{11.5, 22.0, 0.5}, {20.5, 21.0, -0.5}};
    for (const auto& leaf : leaves)
        for (int32_t y = 16; y < 28; ++y)
            for (int32_t x = 6; x < 27; ++x) {
                double ox = x + 0.5 - leaf[0], oy = y + 0.5 - leaf[1];
                double ca = std::cos(leaf[2]), sa = std::sin(leaf[2]);
                double u = ox * ca + oy * sa, v = -ox * sa + oy * ca;
                double d = u * u / 16.0 + v * v / 3.2;
                if (d <= 1.0) image_set(bloom, x, y, (v < -0.3 && d < 0.7) ? LEAF : LEAF_DARK);
            }
    const double cx = 16.0, cy = 14.0;
    Image petals = image_make(TILE, TILE);
    for (int32_t y = 0; y < TILE; ++y)
        for (int32_t x = 0; x < TILE; ++x) {
            double ox = x + 0.5 - cx, oy = y + 0.5 - cy;
            double r = std::sqrt(ox * ox + oy * oy);
            double theta = std::atan2(oy, ox) + PI / 2;
            double edge = 6.2 + 2.6 * std::cos(5.0 * theta);
            if (r > edge) continue;
            Rgb colour = PETAL;
            if (r < 3.8)
                colour = PETAL_DARK;
            else if (ox + oy < -3.0)
                colour = PETAL_LIGHT;
            else if (ox + oy > 5.0 && r > edge - 1.6)
                colour = PETAL_DARK;
            if (r < 2.6) colour = (ox + oy > 0.8) ? FLOWER_EYE_DARK : FLOWER_EYE;
            if (ox > -1.5 && ox < -0.5 && oy > -1.5 && oy < -0.5) colour = {255, 246, 200};
            image_set(petals, x, y, colour);
        }
    image_outline(petals, {92, 22, 52});
    image_blit_keyed(bloom, petals, 0, 0);
    return bloom;
}

Image flower_tile() {
    Image tile = path_tile();
    // A soft shadow on the earth under the flower.
    for (int32_t y = 0; y < TILE; ++y)
        for (int32_t x = 0; x < TILE; ++x) {
            double u = (x + 0.5 - 17.0) / 9.0, v = (y + 0.5 - 24.5) / 2.6;
            if (u * u + v * v <= 1.0) image_set(tile, x, y, PEBBLE_SHADE);
        }
    image_blit_keyed(tile, flower_bloom(), 0, 0);
    return tile;
}
