// The review sheet: every bitmap at 2x over its slot number, in slot order, rows wrapped.
#include "tools/assetgen/assets.h"

#include <algorithm>

namespace {

// Works in two passes: the first walks the bitmaps in the order given and fixes each one's
// top-left corner, starting a new row at the right margin, and the second paints them. The split
// is needed because the sheet's height is known only after the last row is placed. Placements
// point into the caller's vector rather than copying images.
constexpr int32_t SHEET_WIDTH = 1320;
constexpr int32_t MARGIN = 12;
constexpr Rgb SHEET = {54, 54, 62};
constexpr Rgb CHECK_A = {92, 92, 104};
constexpr Rgb CHECK_B = {112, 112, 124};
constexpr Rgb LABEL = {236, 236, 236};

// 3 x 5 digits for the slot numbers.
const char* const TINY_DIGITS[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
    {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
};

// Each digit covers 6 x 10 pixels and advances 8. The value must not be negative, since every
// character indexes the digit table directly.
void draw_number(Image& sheet, int32_t value, int32_t x, int32_t y) {
    std::string text = std::to_string(value);
    for (char c : text) {
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t col = 0; col < 3; ++col)
                if (TINY_DIGITS[c - '0'][r][col] == '#')
                    image_fill_rect(sheet, x + col * 2, y + r * 2, 2, 2, LABEL);
        x += 8;
    }
}

} // namespace

Image contact_sheet(const std::vector<BitmapAsset>& bitmaps) {
    struct Placed {
        const BitmapAsset* bitmap;
        int32_t x, y;
    };
    std::vector<Placed> placed;
    int32_t x = MARGIN, y = MARGIN, row_height = 0;
    for (const BitmapAsset& bitmap : bitmaps) {
        // The 14 extra rows hold the number: 10 pixels of digits and a gap of 4.
        int32_t width = bitmap.image.width * 2, height = bitmap.image.height * 2 + 14;
        // Testing x keeps a bitmap too wide for the sheet from wrapping out of a row that is still
        // empty; it is clipped instead.
        if (x + width > SHEET_WIDTH - MARGIN && x > MARGIN) {
            x = MARGIN;
            y += row_height + MARGIN;
            row_height = 0;
        }
        placed.push_back({&bitmap, x, y});
        // A narrow bitmap still takes 24 pixels, enough for a three-digit number.
        x += std::max(width, 24) + MARGIN;
        row_height = std::max(row_height, height);
    }
    Image sheet = image_make(SHEET_WIDTH, y + row_height + MARGIN, SHEET);
    for (const Placed& p : placed) {
        draw_number(sheet, p.bitmap->slot, p.x, p.y);
        Image big = image_scaled(p.bitmap->image, 2);
        int32_t top = p.y + 14;
        // The checks go down first, so they show through wherever the keyed blit skips a pixel.
        if (p.bitmap->keyed) {
            for (int32_t j = 0; j < big.height; ++j)
                for (int32_t i = 0; i < big.width; ++i)
                    image_set(sheet, p.x + i, top + j, ((i / 8 + j / 8) % 2) ? CHECK_A : CHECK_B);
            image_blit_keyed(sheet, big, p.x, top);
        } else {
            image_blit(sheet, big, p.x, top);
        }
    }
    return sheet;
}
