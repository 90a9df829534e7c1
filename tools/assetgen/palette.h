// The colours of the dusk garden, shared by every drawing of the asset generator.
#pragma once

#include "tools/assetgen/image.h"

// Hedges: deep greens, lit softly from the top left.
constexpr Rgb HEDGE_BASE = {6, 16, 10}; // where a hedge meets the ground
constexpr Rgb HEDGE_SHADOW = {8, 30, 18};
constexpr Rgb HEDGE_DARK = {16, 50, 28};
constexpr Rgb HEDGE_MID = {28, 78, 40};
constexpr Rgb HEDGE_LIGHT = {48, 110, 52};
constexpr Rgb HEDGE_TIP = {92, 150, 72};
constexpr Rgb BLOSSOM = {236, 226, 244};
constexpr Rgb BLOSSOM_SHADE = {176, 160, 206};
constexpr Rgb BLOSSOM_EYE = {250, 206, 92};

// The path: warm, dark earth with a few pebbles.
constexpr Rgb PATH_BASE = {40, 30, 28};
constexpr Rgb PATH_DARK = {32, 24, 23};
constexpr Rgb PATH_LIGHT = {52, 39, 34};
constexpr Rgb PEBBLE = {74, 58, 48};
constexpr Rgb PEBBLE_SHADE = {26, 19, 18};

// The flower.
constexpr Rgb PETAL = {250, 92, 146};
constexpr Rgb PETAL_LIGHT = {255, 168, 200};
constexpr Rgb PETAL_DARK = {188, 46, 100};
constexpr Rgb FLOWER_EYE = {255, 214, 70};
constexpr Rgb FLOWER_EYE_DARK = {210, 140, 30};
constexpr Rgb LEAF = {72, 156, 62};
constexpr Rgb LEAF_DARK = {38, 98, 42};

// The bee.
constexpr Rgb BEE_GOLD = {255, 198, 36};
constexpr Rgb BEE_GOLD_LIGHT = {255, 236, 136};
constexpr Rgb BEE_GOLD_DARK = {214, 136, 18};
constexpr Rgb BEE_FUZZ = {196, 110, 30};
constexpr Rgb BEE_FUZZ_LIGHT = {236, 158, 56};
constexpr Rgb BEE_BAND = {58, 34, 22};
constexpr Rgb BEE_HEAD = {142, 88, 44};
constexpr Rgb BEE_HEAD_LIGHT = {190, 128, 66};
constexpr Rgb BEE_EYE = {40, 22, 26};
constexpr Rgb BEE_FUZZ_DARK = {132, 68, 24};
constexpr Rgb BEE_SHINE = {250, 246, 236};
constexpr Rgb BEE_WING = {222, 240, 255};
constexpr Rgb BEE_OUTLINE = {28, 16, 14};
constexpr Rgb BEE_RIM = {218, 194, 136};

// The lady: white sun hat with a red ribbon, violet dress, white apron, butterfly net.
constexpr Rgb LADY_OUTLINE = {34, 18, 40};
constexpr Rgb HAT = {246, 242, 232};
constexpr Rgb HAT_SHADE = {196, 188, 204};
constexpr Rgb RIBBON = {222, 56, 80};
constexpr Rgb SKIN = {252, 208, 170};
constexpr Rgb SKIN_SHADE = {220, 160, 128};
constexpr Rgb CHEEK = {246, 142, 142};
constexpr Rgb EYE = {44, 24, 46};
constexpr Rgb HAIR = {118, 60, 38};
constexpr Rgb HAIR_LIGHT = {166, 94, 54};
constexpr Rgb DRESS = {142, 88, 206};
constexpr Rgb DRESS_DARK = {96, 56, 152};
constexpr Rgb DRESS_LIGHT = {186, 146, 240};
constexpr Rgb APRON = {240, 236, 226};
constexpr Rgb APRON_SHADE = {194, 186, 204};
constexpr Rgb BOOT = {72, 40, 36};
constexpr Rgb NET_POLE = {172, 120, 68};
constexpr Rgb NET_RIM = {214, 218, 230};
constexpr Rgb NET_MESH = {140, 150, 180};

// Letters and digits: warm gold with a dark outline.
constexpr Rgb GLYPH_TOP = {255, 244, 190};
constexpr Rgb GLYPH_BOTTOM = {246, 160, 44};
constexpr Rgb GLYPH_OUTLINE = {44, 18, 20};

// The night sky, the frames and the panel.
constexpr Rgb SKY_TOP = {12, 14, 40};
constexpr Rgb SKY_MIDDLE = {36, 24, 64};
constexpr Rgb SKY_LOW = {66, 34, 62};
constexpr Rgb STAR = {226, 228, 255};
constexpr Rgb STAR_DIM = {120, 124, 176};
constexpr Rgb WELL = {15, 20, 22};
constexpr Rgb WELL_SPECK = {19, 26, 27};
constexpr Rgb WOOD = {112, 72, 42};
constexpr Rgb WOOD_LIGHT = {156, 106, 60};
constexpr Rgb WOOD_DARK = {70, 42, 28};
constexpr Rgb FRAME_LINE = {24, 14, 12};
constexpr Rgb PANEL = {26, 22, 48};
constexpr Rgb PANEL_DEEP = {14, 12, 30};
constexpr Rgb MOON = {250, 240, 196};
constexpr Rgb MOON_SHADE = {214, 196, 142};
constexpr Rgb LABEL_TOP = {236, 226, 255};
constexpr Rgb LABEL_BOTTOM = {170, 140, 230};
