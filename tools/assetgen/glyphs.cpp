// The bitmap font: bold letter and digit designs as text grids, and how glyphs are rendered.
#include "tools/assetgen/palette.h"
#include "tools/assetgen/sprites.h"

#include <cstring>

namespace {

// Turns text grids into sprites: each '#' cell becomes a block of scale_x by scale_y pixels,
// coloured by a vertical gradient, then ringed with an outline on a transparent KEY ground. The
// digit and letter sprites use the two fixed styles below, while draw_text_into renders every
// letter afresh in the caller's style. text_width and draw_text_into each work out the same
// advance, so a change to one must be made in the other or measured and drawn text will disagree.
constexpr int32_t LETTER_COLUMNS = 7;
constexpr int32_t LETTER_ROWS = 9;
constexpr int32_t DIGIT_COLUMNS = 8;
constexpr int32_t DIGIT_ROWS = 10;

// A..Z, 7 x 9 cells each: two-cell verticals, one-cell horizontals.
const char* const LETTERS[26][LETTER_ROWS] = {
    {".#####.", "##...##", "##...##", "##...##", "#######", "##...##", "##...##", "##...##",
     "##...##"},
    {"######.", "##...##", "##...##", "##...##", "######.", "##...##", "##...##", "##...##",
     "######."},
    {".#####.", "##...##", "##.....", "##.....", "##.....", "##.....", "##.....", "##...##",
     ".#####."},
    {"#####..", "##..##.", "##...##", "##...##", "##...##", "##...##", "##...##", "##..##.",
     "#####.."},
    {"#######", "##.....", "##.....", "##.....", "######.", "##.....", "##.....", "##.....",
     "#######"},
    {"#######", "##.....", "##.....", "##.....", "######.", "##.....", "##.....", "##.....",
     "##....."},
    {".#####.", "##...##", "##.....", "##.....", "##..###", "##...##", "##...##", "##...##",
     ".#####."},
    {"##...##", "##...##", "##...##", "##...##", "#######", "##...##", "##...##", "##...##",
     "##...##"},
    {".#####.", "..###..", "..###..", "..###..", "..###..", "..###..", "..###..", "..###..",
     ".#####."},
    {"....###", ".....##", ".....##", ".....##", ".....##", ".....##", "##...##", "##...##",
     ".#####."},
    {"##...##", "##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##.",
     "##...##"},
    {"##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....",
     "#######"},
    {"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##", "##...##",
     "##...##"},
    {"##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##", "##...##",
     "##...##"},
    {".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
     ".#####."},
    {"######.", "##...##", "##...##", "##...##", "######.", "##.....", "##.....", "##.....",
     "##....."},
    {".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", "##.#.##", "##..##.",
     ".###.##"},
    {"######.", "##...##", "##...##", "##...##", "######.", "##.##..", "##..##.", "##...##",
     "##...##"},
    {".#####.", "##...##", "##.....", "##.....", ".#####.", ".....##", ".....##", "##...##",
     ".#####."},
    {"#######", "..###..", "..###..", "..###..", "..###..", "..###..", "..###..", "..###..",
     "..###.."},
    {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
     ".#####."},
    {"##...##", "##...##", "##...##", "##...##", "##...##", "##...##", ".##.##.", "..###..",
     "...#..."},
    {"##...##", "##...##", "##...##", "##...##", "##.#.##", "##.#.##", "#######", "###.###",
     "##...##"},
    {"##...##", "##...##", ".##.##.", "..###..", "..###..", ".##.##.", "##...##", "##...##",
     "##...##"},
    {"##...##", "##...##", "##...##", ".##.##.", "..###..", "..###..", "..###..", "..###..",
     "..###.."},
    {"#######", ".....##", "....##.", "...##..", "..##...", ".##....", "##.....", "##.....",
     "#######"},
};

// 0..9, 8 x 10 cells each.
const char* const DIGITS[10][DIGIT_ROWS] = {
    {".######.", "##....##", "##...###", "##..####", "##.##.##", "####..##", "###...##", "##....##",
     "##....##", ".######."},
    {"...##...", "..###...", ".####...", "...##...", "...##...", "...##...", "...##...", "...##...",
     "...##...", ".######."},
    {".######.", "##....##", "......##", "......##", ".######.", "##......", "##......", "##......",
     "##......", "########"},
    {".######.", "##....##", "......##", "......##", "..#####.", "......##", "......##", "......##",
     "##....##", ".######."},
    {"##....##", "##....##", "##....##", "##....##", "########", "......##", "......##", "......##",
     "......##", "......##"},
    {"########", "##......", "##......", "##......", "#######.", "......##", "......##", "......##",
     "##....##", ".######."},
    {".######.", "##....##", "##......", "##......", "#######.", "##....##", "##....##", "##....##",
     "##....##", ".######."},
    {"########", "......##", "......##", ".....##.", "....##..", "...##...", "...##...", "...##...",
     "...##...", "...##..."},
    {".######.", "##....##", "##....##", "##....##", ".######.", "##....##", "##....##", "##....##",
     "##....##", ".######."},
    {".######.", "##....##", "##....##", "##....##", ".#######", "......##", "......##", "......##",
     "##....##", ".######."},
};

// Renders a design grid: gradient fill, a lighter top edge on each stroke, then the outline
// (and an offset shadow outline when asked). One pixel of margin on each side for the outline.
Image render_glyph(const char* const* rows, int32_t columns, int32_t row_count,
                   const TextStyle& style) {
    const int32_t sx = style.scale_x, sy = style.scale_y;
    // Two pixels are the outline's margins; the third is a spare column and row at the right and
    // bottom for the shifted shadow. A letter at scale 2 is 7 * 2 + 2 = 16 wide and 9 * 2 + 2 = 20
    // high, or 17 x 21 with a shadow.
    const int32_t extra = style.shadow ? 3 : 2;
    Image glyph = image_make(columns * sx + extra, row_count * sy + extra);
    // Cells outside the grid count as empty, and the bounds are tested before the grid is read.
    // That lets the highlight test below ask for row -1, so strokes in the top row are lit too.
    auto filled = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < columns && r < row_count && rows[r][c] == '#';
    };
    const int32_t height = row_count * sy;
    for (int32_t r = 0; r < row_count; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            if (!filled(c, r)) continue;
            for (int32_t j = 0; j < sy; ++j)
                for (int32_t i = 0; i < sx; ++i) {
                    int32_t y = r * sy + j;
                    // The gradient spans the whole glyph, not each cell: at 18 pixels high, row 0
                    // gives t = 0 and row 17 gives t = 1. The guard avoids dividing by zero when
                    // the glyph is one pixel high.
                    double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
                    Rgb colour = rgb_mix(style.top, style.bottom, t);
                    // Only the first pixel row of a block with nothing above it is lightened.
                    // Without the neighbour test, a vertical stroke would get a bright stripe at
                    // every cell.
                    if (j == 0 && !filled(c, r - 1))
                        colour = rgb_mix(colour, {255, 255, 255}, 0.45);
                    // The 1 added to both coordinates leaves the left and top margins free. The
                    // colour must not come out as pure black, because the outline pass would take
                    // that pixel for an empty one.
                    image_set(glyph, 1 + c * sx + i, 1 + y, colour);
                }
        }
    // Runs after all cells are filled, since it looks at each pixel's neighbours. It also draws
    // along the inside of enclosed spaces, such as the one in O.
    image_outline(glyph, style.outline);
    if (!style.shadow) return glyph;
    Image shadowed = image_make(glyph.width, glyph.height);
    // Stamps the outlined glyph's silhouette one pixel right and down in the outline colour.
    // Stopping short of the last column and row loses nothing, as these are the spare ones and
    // still empty.
    for (int32_t y = 0; y + 1 < glyph.height; ++y)
        for (int32_t x = 0; x + 1 < glyph.width; ++x)
            if (!(image_get(glyph, x, y) == KEY)) image_set(shadowed, x + 1, y + 1, style.outline);
    // The glyph goes on last and covers the silhouette except where it sticks out at the lower
    // right.
    image_blit_keyed(shadowed, glyph, 0, 0);
    return shadowed;
}

// Letters come out at 16 x 20 pixels and digits, at scale 3, at 26 x 32.
const TextStyle SPRITE_LETTERS = {2, 2, 0, GLYPH_TOP, GLYPH_BOTTOM, GLYPH_OUTLINE, false};
const TextStyle SPRITE_DIGITS = {3, 3, 0, GLYPH_TOP, GLYPH_BOTTOM, GLYPH_OUTLINE, false};

} // namespace

// The digit must be 0 to 9; it indexes the table unchecked.
Image digit_sprite(int32_t digit) {
    return render_glyph(DIGITS[digit], DIGIT_COLUMNS, DIGIT_ROWS, SPRITE_DIGITS);
}

// Takes capitals only: 'C' - 'A' = 2 picks the third grid, and a character outside A..Z would
// index past the table.
Image letter_sprite(char letter) {
    return render_glyph(LETTERS[letter - 'A'], LETTER_COLUMNS, LETTER_ROWS, SPRITE_LETTERS);
}

int32_t text_width(const std::string& text, const TextStyle& style) {
    if (text.empty()) return 0;
    // The 2 is the outline's margins. With scale 2 and spacing 1 the advance is 14 + 2 + 1 = 17,
    // so three letters measure 3 * 17 - 1 = 50: no spacing follows the last one. Empty text
    // returns early, as the formula would give minus the spacing.
    const int32_t advance = LETTER_COLUMNS * style.scale_x + 2 + style.spacing;
    return static_cast<int32_t>(text.size()) * advance - style.spacing;
}

void draw_text_into(Image& target, const std::string& text, int32_t x, int32_t y,
                    const TextStyle& style) {
    const int32_t advance = LETTER_COLUMNS * style.scale_x + 2 + style.spacing;
    for (char c : text) {
        // Characters outside A..Z, spaces included, draw nothing but still take a full advance,
        // which keeps the result in step with text_width.
        if (c >= 'A' && c <= 'Z') {
            Image glyph = render_glyph(LETTERS[c - 'A'], LETTER_COLUMNS, LETTER_ROWS, style);
            image_blit_keyed(target, glyph, x, y);
        }
        x += advance;
    }
}
