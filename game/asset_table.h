// The asset table: every sprite and sound slot the game loads, its file and its picture's size.
// The game, the asset generator, its build rule and the test assets all read this one table;
// tools/assetgen/CMakeLists.txt reads the file names from the quoted "data\\..." paths below, so
// keep one entry a line and the runs' first and last slots as numbers.
#pragma once

#include "game/game_state.h"

#include <cstdint>
#include <string>
#include <vector>

// A sprite with a file of its own; width x height is the picture the screens expect.
struct SpriteFile {
    int32_t slot;
    const char* path;
    int32_t width, height;
};

// Sprites first..last whose files are named by the prefix, the slot number and ".bmp".
struct SpriteRun {
    int32_t first, last;
    const char* prefix;
    int32_t width, height;
};

struct SoundFile {
    int32_t slot;
    const char* path;
};

// The folder every path starts with; the backslash is the folder separator.
constexpr char ASSET_FOLDER[] = "data\\";

// In load order: the named sprites, the numbered runs, the sounds.
// clang-format off
constexpr SpriteFile named_sprites[] = {
    {TILE_HEDGE_A, "data\\bush1.bmp", 32, 32},
    {TILE_HEDGE_B, "data\\bush2.bmp", 32, 32},
    {TILE_PATH, "data\\black.bmp", 32, 32},
    {SLOT_BACKGROUND, "data\\clear.bmp", 640, 480},
    {TILE_FLOWER, "data\\flower.bmp", 32, 32},
    {SLOT_LADY_LEFT, "data\\ladyl.bmp", 32, 32},
    {SLOT_LADY_RIGHT, "data\\ladyr.bmp", 32, 32},
    {SLOT_LADY_UP, "data\\ladyu.bmp", 32, 32},
    {SLOT_LADY_DOWN, "data\\ladyd.bmp", 32, 32},
    {SLOT_LEVEL_BANNER, "data\\level.bmp", 372, 90},
    {SLOT_GAME_OVER, "data\\over.bmp", 372, 200},
    {SLOT_DIZZY_1, "data\\diz1.bmp", 64, 64},
    {SLOT_DIZZY_1 + 1, "data\\diz2.bmp", 64, 64},
    {SLOT_DIZZY_1 + 2, "data\\diz3.bmp", 64, 64},
};

constexpr SpriteRun numbered_sprites[] = {
    {20, 59, "data\\bee", 32, 32},
    {60, 69, "data\\num", 24, 32},
    {70, 95, "data\\a", 14, 18},
};

constexpr SoundFile named_sounds[] = {
    {SOUND_BLIP, "data\\blip.wav"},
    {SOUND_CATCH, "data\\catch.wav"},
    {SOUND_LEVEL, "data\\level.wav"},
    {SOUND_INTRO, "data\\intro.wav"},
};
// clang-format on

static_assert(numbered_sprites[0].first == SLOT_BEE_DOWN);
static_assert(numbered_sprites[1].first == SLOT_DIGIT_0);
static_assert(numbered_sprites[2].first == SLOT_LETTER_A);

// For the tools and tests: one sprite of the table with its file name inside the data folder.
struct AssetSprite {
    int32_t slot;
    std::string file; // "bush1.bmp", "bee20.bmp"
    int32_t width, height;
};

// Every sprite of the table in load order.
inline std::vector<AssetSprite> asset_sprites() {
    constexpr size_t folder = sizeof ASSET_FOLDER - 1;
    std::vector<AssetSprite> sprites;
    for (const SpriteFile& s : named_sprites)
        sprites.push_back({s.slot, std::string(s.path + folder), s.width, s.height});
    for (const SpriteRun& run : numbered_sprites) {
        for (int32_t slot = run.first; slot <= run.last; ++slot) {
            sprites.push_back({slot,
                               std::string(run.prefix + folder) + std::to_string(slot) + ".bmp",
                               run.width, run.height});
        }
    }
    return sprites;
}

// The file name inside the data folder of every sound of the table, in load order.
inline std::vector<std::string> asset_sound_files() {
    std::vector<std::string> files;
    for (const SoundFile& s : named_sounds) files.emplace_back(s.path + sizeof ASSET_FOLDER - 1);
    return files;
}
