// RGB images of the asset generator and the pixel operations its drawings are built from.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

constexpr bool operator==(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Pure black: the transparent colour of every sprite drawn keyed.
constexpr Rgb KEY = {0, 0, 0};

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Rgb> pixels; // top row first
};

Image image_make(int32_t width, int32_t height, Rgb fill = KEY);
bool image_inside(const Image& image, int32_t x, int32_t y);
Rgb image_get(const Image& image, int32_t x, int32_t y);
void image_set(Image& image, int32_t x, int32_t y, Rgb colour); // ignores points outside
void image_fill_rect(Image& image, int32_t x, int32_t y, int32_t width, int32_t height, Rgb colour);
// Copies all of `source` (opaque) or its non-black pixels (keyed) to (x, y), clipped.
void image_blit(Image& target, const Image& source, int32_t x, int32_t y);
void image_blit_keyed(Image& target, const Image& source, int32_t x, int32_t y);
Image image_scaled(const Image& source, int32_t factor);
Image image_mirrored(const Image& source); // left to right
// Every black pixel that touches a non-black one (4-neighbourhood) becomes `colour`.
void image_outline(Image& image, Rgb colour);

// Blends a toward b by t in 0..1, rounding.
Rgb rgb_mix(Rgb a, Rgb b, double t);
// Pixels of a keyed sprite that are not pure black yet pack to 0 on a 16-bit display (0 is the
// transparent value of keyed drawing), and so would vanish.
int32_t image_keyed_black_faults(const Image& image);

// A fixed-seed generator, so every run draws the same speckles.
struct Prng {
    uint32_t state;
};
uint32_t prng_next(Prng& prng);
int32_t prng_range(Prng& prng, int32_t low, int32_t high); // low..high inclusive
