// The lady with her butterfly net: palette-indexed designs as text grids, front and back drawn
// as left halves that are mirrored, the side view drawn whole and mirrored for the other side.
#include "tools/assetgen/palette.h"
#include "tools/assetgen/sprites.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Builds a 32 x 32 keyed picture for a facing from character grids and a net computed by formula.
// Rows are checked for length, characters become palette colours, and a half grid is copied to
// both sides of the centre line. The net gets a canvas of its own, because it is held on one side
// and cannot come from a mirrored half; the outlined body is then laid over it. The left-facing
// picture is the right-facing one flipped at the very end, net included.
constexpr int32_t SIZE = 32;

// Left half (16 columns) of the lady facing the viewer.
const char* const FRONT_HALF[SIZE] = {
    "................", "...........wWWWW", "..........wWWWWW", "..........wWWWWW",
    "..........wWWWWW", "..........RRRRRR", ".....wWWWWWWWWWW", "....wWWWWWWWWWWW",
    ".....wwwwwwwwwww", "........HHHhhhhh", "........HHhSSSSS", "........HHSSESSS",
    "........HHSSESSS", "........HHSCSSSS", "........HHHSSSSs", ".........HH...sS",
    "........LLDDDDAA", ".......LDDDdDDAA", ".......DDdDDDDAA", ".......SSdDDDAAA",
    ".......SS.DDDAAA", ".........DDDDAAA", ".........DDDdAAa", "........LDDDDAAA",
    "........DDDDdAAA", ".......LDDDDdAAa", ".......DDDDDDdAA", ".......dddddddda",
    "..........BBB...", "..........BBB...", "................", "................",
};

// Left half of the lady seen from behind: hair in a braid, the apron's bow at her waist.
const char* const BACK_HALF[SIZE] = {
    "................", "...........wWWWW", "..........wWWWWW", "..........wWWWWW",
    "..........wWWWWW", "..........RRRRRR", ".....wWWWWWWWWRR", "....wWWWWWWWWWWR",
    ".....wwwwwwwwwwR", "........HHHHHHHH", "........HHHhHHHH", "........HHhHHHHH",
    "........HHHHHhHH", "........HHHHHHHH", ".........HHHHHhH", "..........HHHHHH",
    "........LLDDDDDH", ".......LDDDDDDDH", ".......DDdDDDDDh", ".......SSdDDAAAA",
    ".......SS.DDAaAA", ".........DDDDAaD", ".........DDDDDAD", "........LDDDDDDD",
    "........DDDDdDDD", ".......LDDDDdDDD", ".......DDDDDDdDD", ".......ddddddddd",
    "..........BBB...", "..........BBB...", "................", "................",
};

// The lady walking to the right, her net held out in front.
const char* const SIDE[SIZE] = {
    "................................", "............wWWWWWWW............",
    "...........wWWWWWWWWW...........", "...........wWWWWWWWWW...........",
    "...........wWWWWWWWWW...........", "...........RRRRRRRRRR...........",
    ".....RwWWWWWWWWWWWWWWWWWW.......", "....RRwWWWWWWWWWWWWWWWWWWWW.....",
    "....R...wwwwwwwwwwwwwwwwww......", "..........HHHHHHhSSSS...........",
    ".........HHHHHHhSSSSSS..........", ".........HHHHHHSSSSSESS.........",
    ".........HHHHHHSSSSSSSS.........", "........HHHHHHHSSSSCSSS.........",
    "........HHH.HHHHSSSSSs..........", ".......HHH.....ssSSs............",
    ".......HH....LDDDDDDL...........", "......HH.....DDDDDLLDDSS........",
    ".............DDDDDDDDDSSS.......", ".............dDDDDDDDAA.........",
    ".............dDDDDDDDAA.........", "............dDDDDDDDDAA.........",
    "............dDDDDDDDDAAA........", "...........dDDDDDDDDDAAA........",
    "...........dDDDDDDDDDDAAA.......", "..........LdDDDDDDDDDDAAA.......",
    "..........ddddddddddddddd.......", ".............BBB....BBB.........",
    "............BBB......BBB........", "................................",
    "................................", "................................",
};

// A character without a case, the dot included, becomes KEY, the colour the keyed blit leaves out.
// A mistyped letter therefore gives a see-through hole and no error, because check_row looks at
// lengths alone.
Rgb lady_colour(char code) {
    switch (code) {
    case 'W':
        return HAT;
    case 'w':
        return HAT_SHADE;
    case 'R':
        return RIBBON;
    case 'S':
        return SKIN;
    case 's':
        return SKIN_SHADE;
    case 'C':
        return CHEEK;
    case 'E':
        return EYE;
    case 'H':
        return HAIR;
    case 'h':
        return HAIR_LIGHT;
    case 'D':
        return DRESS;
    case 'd':
        return DRESS_DARK;
    case 'L':
        return DRESS_LIGHT;
    case 'A':
        return APRON;
    case 'a':
        return APRON_SHADE;
    case 'B':
        return BOOT;
    default:
        return KEY;
    }
}

// A design error is a fault in this source: stop the build with the place to fix.
void check_row(const char* row, size_t width, const char* design, int32_t index) {
    // Rows that are too short and rows that are too long both fail. The callers run this before
    // they index the row, so they never read past its terminator.
    if (std::strlen(row) == width) return;
    std::fprintf(stderr, "assetgen: %s row %d is %zu wide, not %zu\n", design, index,
                 std::strlen(row), width);
    std::exit(1);
}

// Column x is copied to 31 - x, so the last character of a row touches the centre line. The eye in
// column 12 gives the other eye in column 19, and the braid's H in column 15 becomes a braid two
// pixels wide.
Image from_half(const char* const* rows, const char* design) {
    Image image = image_make(SIZE, SIZE);
    for (int32_t y = 0; y < SIZE; ++y) {
        check_row(rows[y], SIZE / 2, design, y);
        for (int32_t x = 0; x < SIZE / 2; ++x) {
            Rgb colour = lady_colour(rows[y][x]);
            image_set(image, x, y, colour);
            image_set(image, SIZE - 1 - x, y, colour);
        }
    }
    return image;
}

Image from_whole(const char* const* rows, const char* design) {
    Image image = image_make(SIZE, SIZE);
    for (int32_t y = 0; y < SIZE; ++y) {
        check_row(rows[y], SIZE, design, y);
        for (int32_t x = 0; x < SIZE; ++x) image_set(image, x, y, lady_colour(rows[y][x]));
    }
    return image;
}

// The butterfly net: a pole from her hand to a hoop of fine mesh.
void draw_net(Image& image, double hand_x, double hand_y, double hoop_x, double hoop_y) {
    const double rx = 3.6, ry = 3.3;
    // y grows downwards, so this is the lowest point of the hoop, where the pole ends: 3.5 + 3.3 =
    // 6.8.
    const double top_x = hoop_x, top_y = hoop_y + ry;
    // The longest pole climbs 12.7 pixels, about a quarter of a pixel per step, so it has no gaps.
    // The hoop is drawn afterwards and its rim covers the pole's tip.
    for (double t = 0.0; t <= 1.0; t += 0.02) {
        int32_t x = static_cast<int32_t>(std::floor(hand_x + (top_x - hand_x) * t));
        int32_t y = static_cast<int32_t>(std::floor(hand_y + (top_y - hand_y) * t));
        image_set(image, x, y, NET_POLE);
    }
    for (int32_t y = 0; y < SIZE; ++y)
        for (int32_t x = 0; x < SIZE; ++x) {
            // Measured from the pixel's centre and divided by the radii, so that d is exactly 1 on
            // the edge of the ellipse.
            double a = (x + 0.5 - hoop_x) / rx, b = (y + 0.5 - hoop_y) / ry;
            double d = a * a + b * b;
            if (d > 1.0) continue;
            // The square root of 0.55 is about 0.74, which leaves a rim roughly one pixel wide.
            // Inside it a chequered pattern makes the mesh: with the hoop at (4.5, 3.5), pixel (1,
            // 3) has d = 0.69 and is rim, (3, 3) is mesh, and (4, 3) stays untouched.
            if (d > 0.55)
                image_set(image, x, y, NET_RIM);
            else if ((x + y) % 2 == 0)
                image_set(image, x, y, NET_MESH);
        }
}

} // namespace

Image lady_sprite(int32_t facing) {
    Image body;
    Image image = image_make(SIZE, SIZE);
    switch (facing) {
    case LADY_DOWN:
        body = from_half(FRONT_HALF, "lady front");
        // The pole starts in the hand pixel of the grid, column 7 of row 19; move both together.
        draw_net(image, 7.5, 19.5, 4.5, 3.5);
        break;
    case LADY_UP:
        body = from_half(BACK_HALF, "lady back");
        // The front's x positions taken from 32: seen from behind, the same hand is on the other
        // side.
        draw_net(image, 24.5, 19.5, 27.5, 3.5);
        break;
    // Left, right and any value outside the enum come here; only LADY_LEFT is flipped below.
    default:
        body = from_whole(SIDE, "lady side");
        draw_net(image, 24.5, 17.5, 28.0, 3.5);
        break;
    }
    // The outline is added before the two layers meet, so it follows the body and not the net.
    image_outline(body, LADY_OUTLINE);
    image_blit_keyed(image, body, 0, 0);
    return facing == LADY_LEFT ? image_mirrored(image) : image;
}
