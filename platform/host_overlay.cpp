// The host's overlay: a 5 x 7 bitmap font, a darkened band with the PAUSED banner, a box with
// the sound's notice, drawn into a copy of the picture in its own depth.
#include "platform/host_overlay.h"

#include "platform/pixel_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Turns text and rectangles into pixels at four colour depths and decides by a clock when they
// show. host_overlay_tick sets the time that a new notice counts from and that later ends it, so
// it has to run before both. host_overlay_apply keeps an undecorated copy of the picture in `last`
// and draws on a second copy in `composed`; host_overlay_apply_last repeats the drawing from
// `last` when there is no new picture. Drawing goes through Canvas, which clips to the picture,
// after drawable has checked the depth and pitch that Canvas relies on.
constexpr int32_t GLYPH_W = 5, GLYPH_H = 7, ADVANCE = 6; // a column of space after each glyph

struct Glyph {
    char c;
    uint8_t rows[GLYPH_H]; // bit 4 is the leftmost column
};

// glyph_of searches the whole table, so the order is free. There are no lower-case letters: a
// character without an entry is drawn as a gap.
constexpr Glyph FONT[] = {
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {'/', {0b00001, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b10000}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
};

constexpr uint32_t BANNER_TEXT = 0xFFE040; // warm yellow, as the game's own lettering
constexpr uint32_t PLAIN_TEXT = 0xFFFFFF;
constexpr uint32_t EDGE = 0xFFE040;
constexpr const char* PAUSED = "PAUSED";
constexpr const char* PAUSED_HINT = "PRESS P TO PLAY ON";

const Glyph* glyph_of(char c) {
    for (const Glyph& g : FONT) {
        if (g.c == c) return &g;
    }
    return nullptr;
}

int32_t text_width(const char* text, int32_t scale) {
    const auto n = static_cast<int32_t>(std::strlen(text));
    // The last glyph's space column is left off so that centring is even: PAUSED at scale 8 is (6
    // * 6 - 1) * 8 = 280 pixels. Empty text needs its own case, or the width would be negative.
    return n > 0 ? (n * ADVANCE - 1) * scale : 0;
}

// One picture to draw into, in its own depth.
struct Canvas {
    // Held by reference, so the image must outlive the canvas.
    const PlatformImage& image;

    uint8_t* row(int32_t y) const {
        // The image type has const pixels, yet the canvas writes through them: whoever makes a
        // Canvas must own writable pixels.
        return const_cast<uint8_t*>(image.pixels) + static_cast<ptrdiff_t>(y) * image.pitch;
    }

    // A colour 0xRRGGBB as this depth's pixel (8 bits: a grey level).
    uint32_t pixel_of(uint32_t rgb) const {
        const auto r = static_cast<uint8_t>(rgb >> 16), g = static_cast<uint8_t>(rgb >> 8),
                   b = static_cast<uint8_t>(rgb);
        switch (image.depth) {
        case 16:
            return rgb565_pack(r, g, b);
        case 8:
            // The weights add up to 256, so white stays 255 after the shift; the yellow 0xFFE040
            // becomes grey 215.
            return static_cast<uint32_t>((r * 77 + g * 150 + b * 29) >> 8);
        default:
            // At 24 and 32 bits the value is already in the pixel's layout; at 32 bits the top
            // byte is written as 0.
            return rgb;
        }
    }

    // `value` must come from pixel_of for the same depth. The 16 and 32 bit cases use memcpy
    // because `p` is a plain byte pointer with no promise of alignment.
    void put(uint8_t* p, uint32_t value) const {
        switch (image.depth) {
        case 8:
            *p = static_cast<uint8_t>(value);
            break;
        case 16: {
            const auto v = static_cast<uint16_t>(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 24:
            // Blue first, then green and red: the low byte of 0xRRGGBB goes to the lowest address.
            p[0] = static_cast<uint8_t>(value), p[1] = static_cast<uint8_t>(value >> 8);
            p[2] = static_cast<uint8_t>(value >> 16);
            break;
        default:
            std::memcpy(p, &value, 4);
            break;
        }
    }

    // Each channel at a quarter, so that the lettering stands out over any picture.
    void darken(uint8_t* p) const {
        switch (image.depth) {
        case 16: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            // The shift pushes each channel's low two bits into the channel below, and the mask
            // drops them, leaving 3 bits of red, 4 of green and 3 of blue. White 0xFFFF becomes
            // 0x39E7: 31, 63, 31 turn into 7, 15, 7.
            v = static_cast<uint16_t>((v >> 2) & 0x39E7);
            std::memcpy(p, &v, 2);
            break;
        }
        case 32: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            // Same idea with 8-bit channels: 0xFF becomes 0x3F, and the mask removes bits that
            // crossed over from the neighbouring channel. The top byte ends up 0.
            v = (v >> 2) & 0x3F3F3F;
            std::memcpy(p, &v, 4);
            break;
        }
        default: // 8 and 24: every byte is a channel (or a grey level)
            for (int32_t i = 0; i < image.depth / 8; ++i) p[i] = static_cast<uint8_t>(p[i] >> 2);
            break;
        }
    }

    // Calls `at(pixel)` for each pixel of the rectangle clipped to the picture.
    template <typename F> void each(int32_t x, int32_t y, int32_t w, int32_t h, F at) const {
        // Clipping here lets callers pass positions partly or wholly outside: x = -3 with w = 10
        // covers columns 0 to 6, and a rectangle fully outside leaves both loops empty.
        const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
        const int32_t x1 = std::min(image.width, x + w), y1 = std::min(image.height, y + h);
        const int32_t bytes = image.depth / 8;
        for (int32_t yy = y0; yy < y1; ++yy) {
            uint8_t* r = row(yy);
            for (int32_t xx = x0; xx < x1; ++xx) at(r + static_cast<ptrdiff_t>(xx) * bytes);
        }
    }

    void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) const {
        // Converted once for the rectangle, not again for each pixel.
        const uint32_t value = pixel_of(rgb);
        each(x, y, w, h, [&](uint8_t* p) { put(p, value); });
    }

    void shade(int32_t x, int32_t y, int32_t w, int32_t h) const {
        each(x, y, w, h, [&](uint8_t* p) { darken(p); });
    }

    void text(const char* s, int32_t x, int32_t y, int32_t scale, uint32_t rgb) const {
        // The step sits in the loop header so that `continue` on an unknown character still
        // advances x; the line then keeps the width text_width counted for it.
        for (; *s; ++s, x += ADVANCE * scale) {
            const Glyph* g = glyph_of(*s);
            if (!g) continue;
            for (int32_t gy = 0; gy < GLYPH_H; ++gy) {
                for (int32_t gx = 0; gx < GLYPH_W; ++gx) {
                    // Column 0 tests bit 4 and column 4 tests bit 0. Each set bit becomes a square
                    // of `scale` by `scale` pixels.
                    if ((g->rows[gy] >> (GLYPH_W - 1 - gx)) & 1) {
                        fill(x + gx * scale, y + gy * scale, scale, scale, rgb);
                    }
                }
            }
        }
    }

    void text_centred(const char* s, int32_t y, int32_t scale, uint32_t rgb) const {
        // Text wider than the picture gives a negative x, and clipping then cuts it at both ends.
        text(s, (image.width - text_width(s, scale)) / 2, y, scale, rgb);
    }
};

// A band across the middle: PAUSED large, how to go on small beneath, thin edges above and below.
void draw_paused(const Canvas& c) {
    const int32_t h = c.image.height;
    // Sizes follow the picture's height, with at least one pixel per font dot. At height 480, big
    // is 8 and small is 3.
    const int32_t big = std::max(1, h / 60), small = std::max(1, h / 160);
    const int32_t margin = 2 * big, edge = std::max(1, small / 2);
    // Margin, large line, a gap of one large dot, small line, margin: at height 480 that is 16 +
    // 56 + 8 + 21 + 16 = 117, so the band starts at row 181.
    const int32_t band = margin + GLYPH_H * big + big + GLYPH_H * small + margin;
    const int32_t top = (h - band) / 2;
    // Shading comes first, since it darkens whatever is there and would dim the edges and
    // lettering too.
    c.shade(0, top, c.image.width, band);
    c.fill(0, top, c.image.width, edge, EDGE);
    c.fill(0, top + band - edge, c.image.width, edge, EDGE);
    c.text_centred(PAUSED, top + margin, big, BANNER_TEXT);
    c.text_centred(PAUSED_HINT, top + margin + GLYPH_H * big + big, small, PLAIN_TEXT);
}

// A box near the top, centred, with the notice in it.
void draw_notice(const Canvas& c, const char* text) {
    // At height 480 the scale is 4 and the pad 8, so SOUND OFF gets a box 228 wide and 44 high,
    // starting at row 40.
    const int32_t scale = std::max(1, c.image.height / 120), pad = 2 * scale;
    const int32_t w = text_width(text, scale) + 2 * pad, h = GLYPH_H * scale + 2 * pad;
    const int32_t x = (c.image.width - w) / 2, y = c.image.height / 12;
    c.shade(x, y, w, h);
    c.text(text, x + pad, y + pad, scale, PLAIN_TEXT);
}

// The end time itself is excluded: a notice set at 1000 ms still shows at 2499 and is gone at
// 2500.
bool notice_showing(const HostOverlay& o) {
    return o.notice[0] != '\0' && o.now_ms < o.notice_until_ms;
}

// The gate before any Canvas or copy is made. The pitch must hold a full row, 1280 bytes for 640
// pixels of 16 bits, so a negative pitch is refused as well.
bool drawable(const PlatformImage& picture) {
    return picture.pixels && picture.width > 0 && picture.height > 0 &&
           (picture.depth == 8 || picture.depth == 16 || picture.depth == 24 ||
            picture.depth == 32) &&
           picture.pitch >= picture.width * (picture.depth / 8);
}

// Copies the picture's rows packed into `to`; the image of the copy.
PlatformImage packed_copy(const PlatformImage& picture, std::vector<uint8_t>& to) {
    const int32_t row = picture.width * (picture.depth / 8);
    // The returned image points into `to`, so it is valid only until that vector is next resized
    // or refilled. The source must not lie in `to` itself.
    to.resize(static_cast<size_t>(row) * picture.height);
    for (int32_t y = 0; y < picture.height; ++y) {
        std::memcpy(to.data() + static_cast<size_t>(y) * row,
                    picture.pixels + static_cast<ptrdiff_t>(y) * picture.pitch,
                    static_cast<size_t>(row));
    }
    return {to.data(), picture.width, picture.height, row, picture.depth};
}

} // namespace

int64_t host_overlay_ms(int64_t counter, int64_t frequency) {
    if (frequency <= 0) return 0;
    // Whole seconds and the remainder are converted apart, so that a large counter is not
    // multiplied by 1000 and overflowed. With 25 ticks at 10 per second: 2 * 1000 + 5 * 1000 / 10
    // = 2500.
    return counter / frequency * 1000 + counter % frequency * 1000 / frequency;
}

void host_overlay_tick(HostOverlay* overlay, int64_t now_ms) {
    overlay->now_ms = now_ms;
}

void host_overlay_set_paused(HostOverlay* overlay, bool paused) {
    overlay->paused = paused;
}

void host_overlay_notice(HostOverlay* overlay, const char* text) {
    // Longer text is cut to 23 characters and the terminator. Null or empty text clears the
    // notice, because notice_showing needs a first character.
    std::snprintf(overlay->notice, sizeof overlay->notice, "%s", text ? text : "");
    overlay->notice_until_ms = overlay->now_ms + HOST_NOTICE_MS;
}

// The order of the tests picks the message when both settings change. Going from muted at volume 5
// to unmuted at 6 reports the volume, not SOUND ON; unmuting with the volume unchanged, as at its
// maximum, reports SOUND ON.
bool host_overlay_sound_notice(HostOverlay* overlay, const PlatformSettings& before,
                               const PlatformSettings& after) {
    char text[HOST_NOTICE_TEXT];
    if (after.muted && !before.muted) {
        std::snprintf(text, sizeof text, "SOUND OFF");
    } else if (after.volume != before.volume) {
        std::snprintf(text, sizeof text, "VOLUME %d/%d", static_cast<int>(after.volume),
                      static_cast<int>(PLATFORM_VOLUME_MAX));
    } else if (!after.muted && before.muted) {
        std::snprintf(text, sizeof text, "SOUND ON");
    } else {
        // A notice already showing is left to run out.
        return false;
    }
    host_overlay_notice(overlay, text);
    return true;
}

bool host_overlay_visible(const HostOverlay& overlay) {
    return overlay.paused || notice_showing(overlay);
}

void host_overlay_draw_lines(const PlatformImage& picture, const char* const* lines,
                             int32_t count) {
    if (!drawable(picture) || count <= 0) return;
    const Canvas c{picture};
    const int32_t scale = std::max(1, picture.height / 240), pad = 4 * scale;
    const int32_t line_h = (GLYPH_H + 4) * scale;
    int32_t w = 0;
    // The widest line sets the box's width. Every entry must be a real string, as its length is
    // taken.
    for (int32_t i = 0; i < count; ++i) w = std::max(w, text_width(lines[i], scale));
    w += 2 * pad;
    const int32_t h = count * line_h + 2 * pad;
    const int32_t x = (picture.width - w) / 2, y = (picture.height - h) / 2;
    c.shade(x, y, w, h);
    c.fill(x, y, w, scale, EDGE);
    c.fill(x, y + h - scale, w, scale, EDGE);
    for (int32_t i = 0; i < count; ++i) {
        c.text(lines[i], x + pad, y + pad + i * line_h, scale, i == 0 ? BANNER_TEXT : PLAIN_TEXT);
    }
}

// Shading works on the pixels present, so drawing twice into one picture darkens it twice;
// host_overlay_apply therefore starts from a fresh copy each time.
void host_overlay_draw(const HostOverlay& overlay, const PlatformImage& picture) {
    if (!drawable(picture)) return;
    const Canvas canvas{picture};
    if (overlay.paused) draw_paused(canvas);
    if (notice_showing(overlay)) draw_notice(canvas, overlay.notice);
}

PlatformImage host_overlay_apply(HostOverlay* overlay, const PlatformImage& picture) {
    if (!drawable(picture)) return picture;
    // Kept before the visibility test and before any drawing, so that a later pause or notice can
    // be drawn over this picture. One that is not drawable leaves the earlier copy in place.
    const PlatformImage kept = packed_copy(picture, overlay->last);
    overlay->last_width = kept.width;
    overlay->last_height = kept.height;
    overlay->last_depth = kept.depth;
    if (!host_overlay_visible(*overlay)) return picture;
    const PlatformImage composed = packed_copy(kept, overlay->composed);
    host_overlay_draw(*overlay, composed);
    return composed;
}

// Because `last` never holds the overlay, an expired notice or a lifted pause disappears on the
// next call. The result points into the overlay's own buffers.
PlatformImage host_overlay_apply_last(HostOverlay* overlay) {
    if (overlay->last.empty()) return {nullptr, 0, 0, 0, 0};
    const int32_t row = overlay->last_width * (overlay->last_depth / 8);
    const PlatformImage kept{overlay->last.data(), overlay->last_width, overlay->last_height, row,
                             overlay->last_depth};
    if (!host_overlay_visible(*overlay)) return kept;
    const PlatformImage composed = packed_copy(kept, overlay->composed);
    host_overlay_draw(*overlay, composed);
    return composed;
}
