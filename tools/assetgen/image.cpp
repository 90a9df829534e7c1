// Pixel operations on RGB images: fills, blits, scaling, mirroring, outlines and the key check.
#include "tools/assetgen/image.h"

#include "platform/pixel_format.h"

#include <cmath>

// Keeps pixels in one row-major vector and puts the bounds checks in image_get and image_set:
// reads outside give KEY and writes outside are dropped, so fills and blits clip without tests of
// their own. The vector's length must stay width * height, as set up here, because access is
// checked against the dimensions and not the vector.
Image image_make(int32_t width, int32_t height, Rgb fill) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    return image;
}

bool image_inside(const Image& image, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

Rgb image_get(const Image& image, int32_t x, int32_t y) {
    if (!image_inside(image, x, y)) return KEY;
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

void image_set(Image& image, int32_t x, int32_t y, Rgb colour) {
    if (!image_inside(image, x, y)) return;
    image.pixels[static_cast<size_t>(y) * image.width + x] = colour;
}

void image_fill_rect(Image& image, int32_t x, int32_t y, int32_t width, int32_t height,
                     Rgb colour) {
    for (int32_t j = y; j < y + height; ++j)
        for (int32_t i = x; i < x + width; ++i) image_set(image, i, j, colour);
}

void image_blit(Image& target, const Image& source, int32_t x, int32_t y) {
    for (int32_t j = 0; j < source.height; ++j)
        for (int32_t i = 0; i < source.width; ++i)
            image_set(target, x + i, y + j, image_get(source, i, j));
}

void image_blit_keyed(Image& target, const Image& source, int32_t x, int32_t y) {
    for (int32_t j = 0; j < source.height; ++j)
        for (int32_t i = 0; i < source.width; ++i) {
            Rgb c = image_get(source, i, j);
            if (!(c == KEY)) image_set(target, x + i, y + j, c);
        }
}

// Integer division repeats each source pixel: at factor 2, output columns 6 and 7 both read source
// column 3.
Image image_scaled(const Image& source, int32_t factor) {
    Image out = image_make(source.width * factor, source.height * factor);
    for (int32_t j = 0; j < out.height; ++j)
        for (int32_t i = 0; i < out.width; ++i)
            image_set(out, i, j, image_get(source, i / factor, j / factor));
    return out;
}

Image image_mirrored(const Image& source) {
    Image out = image_make(source.width, source.height);
    for (int32_t j = 0; j < source.height; ++j)
        for (int32_t i = 0; i < source.width; ++i)
            image_set(out, source.width - 1 - i, j, image_get(source, i, j));
    return out;
}

void image_outline(Image& image, Rgb colour) {
    // Neighbours are read from this copy. Testing the image being changed would count fresh
    // outline pixels as part of the shape and spread the colour right and down. The image does not
    // grow, so a shape touching its border gets no outline there.
    Image before = image;
    const int32_t dx[4] = {1, -1, 0, 0};
    const int32_t dy[4] = {0, 0, 1, -1};
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            if (!(image_get(before, x, y) == KEY)) continue;
            for (int32_t k = 0; k < 4; ++k) {
                if (!image_inside(before, x + dx[k], y + dy[k])) continue;
                if (!(image_get(before, x + dx[k], y + dy[k]) == KEY)) {
                    image_set(image, x, y, colour);
                    break;
                }
            }
        }
}

// The channels widen to int before subtracting, so blending downwards works: 200 toward 100 at
// 0.25 gives 175. Clamping keeps a t outside 0..1 from wrapping the byte.
Rgb rgb_mix(Rgb a, Rgb b, double t) {
    auto channel = [t](uint8_t from, uint8_t to) {
        double v = from + (to - from) * t;
        if (v < 0) v = 0;
        if (v > 255) v = 255;
        return static_cast<uint8_t>(std::lround(v));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

int32_t image_keyed_black_faults(const Image& image) {
    int32_t faults = 0;
    // Very dark colours are at risk, since 5-6-5 packing keeps only five or six bits per channel.
    for (Rgb c : image.pixels)
        if (!(c == KEY) && rgb565_pack(c.r, c.g, c.b) == 0) ++faults;
    return faults;
}

// The state must start nonzero: shifts and exclusive-ors of zero give zero for ever.
uint32_t prng_next(Prng& prng) {
    // xorshift32: small, fast and the same sequence on every host.
    uint32_t x = prng.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    prng.state = x;
    return x;
}

int32_t prng_range(Prng& prng, int32_t low, int32_t high) {
    // Both ends count, so 0..9 spans 10 values and a draw of 27 gives 7. A high of low - 1 would
    // make the span zero and the remainder undefined.
    uint32_t span = static_cast<uint32_t>(high - low + 1);
    return low + static_cast<int32_t>(prng_next(prng) % span);
}
