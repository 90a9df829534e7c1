// The asset table: which drawing goes into which slot and file, and writing the data folder.
#include "tools/assetgen/assets.h"

#include "game/asset_table.h"

#include "tools/assetgen/file_formats.h"
#include "tools/assetgen/sounds.h"
#include "tools/assetgen/sprites.h"
#include "tools/assetgen/synth.h"

#include <cstdio>
#include <filesystem>

namespace {

// The drawing of each slot of the asset table, and whether the game draws it keyed.
struct Drawing {
    Image image;
    bool keyed;
};

// Single slots are matched by the switch, runs of slots by the range tests after it. Those lean on
// the order of the slot constants: bees end where the digits begin, and digits where the letters
// begin. Whatever matches nothing else is drawn as a letter, so a new slot needs its own case
// before that.
Drawing drawing_of(int32_t slot) {
    switch (slot) {
    case TILE_HEDGE_A:
        return {hedge_tile(1), false};
    case TILE_HEDGE_B:
        return {hedge_tile(2), false};
    case TILE_PATH:
        return {path_tile(), false};
    case SLOT_BACKGROUND:
        return {background_picture(), false};
    case TILE_FLOWER:
        return {flower_tile(), false};
    case SLOT_LADY_LEFT:
        return {lady_sprite(LADY_LEFT), true};
    case SLOT_LADY_RIGHT:
        return {lady_sprite(LADY_RIGHT), true};
    case SLOT_LADY_UP:
        return {lady_sprite(LADY_UP), true};
    case SLOT_LADY_DOWN:
        return {lady_sprite(LADY_DOWN), true};
    case SLOT_LEVEL_BANNER:
        return {level_banner_picture(), false};
    case SLOT_GAME_OVER:
        return {game_over_picture(), false};
    default:
        break;
    }
    if (slot >= SLOT_DIZZY_1 && slot < SLOT_DIZZY_1 + 3)
        return {dizzy_sprite(slot - SLOT_DIZZY_1), true};
    if (slot >= SLOT_BEE_DOWN && slot < SLOT_DIGIT_0) {
        // Slots run through all the frames of one heading before the next. With ten frames, the
        // slot 23 after the first is heading 2, frame 3. bee_sprite has four headings, so the run
        // must not be longer than four loops.
        const int32_t frame = slot - SLOT_BEE_DOWN;
        return {bee_sprite(frame / BEE_FRAMES, frame % BEE_FRAMES), true};
    }
    if (slot >= SLOT_DIGIT_0 && slot < SLOT_LETTER_A)
        return {digit_sprite(slot - SLOT_DIGIT_0), true};
    return {letter_sprite(static_cast<char>('A' + slot - SLOT_LETTER_A)), true};
}

// A slot without a case here gets the intro sound.
std::vector<int16_t> sound_of(int32_t slot) {
    switch (slot) {
    case SOUND_BLIP:
        return blip_sound();
    case SOUND_CATCH:
        return catch_sound();
    case SOUND_LEVEL:
        return level_sound();
    default:
        return intro_sound();
    }
}

} // namespace

std::vector<BitmapAsset> bitmap_assets() {
    std::vector<BitmapAsset> list;
    for (const AssetSprite& sprite : asset_sprites()) {
        // Not const, so that the image can be moved into the list instead of copied.
        Drawing drawing = drawing_of(sprite.slot);
        list.push_back({sprite.slot, sprite.file, std::move(drawing.image), drawing.keyed});
    }
    return list;
}

std::vector<SoundAsset> sound_assets() {
    std::vector<SoundAsset> list;
    // Files and named_sounds are paired by index: both must keep the same order, and named_sounds
    // must be at least as long.
    const std::vector<std::string> files = asset_sound_files();
    for (size_t i = 0; i < files.size(); ++i)
        list.push_back({files[i], sound_of(named_sounds[i].slot)});
    return list;
}

bool write_data_folder(const std::string& folder, const std::vector<BitmapAsset>& bitmaps,
                       const std::vector<SoundAsset>& sounds) {
    if (!folder_make(folder)) return false;
    // From here a failure is noted and the loop goes on, so one run reports every bad file. A
    // false result can therefore leave a partly written folder.
    bool ok = true;
    for (const BitmapAsset& bitmap : bitmaps) {
        // Only keyed bitmaps are checked: in the others black is an ordinary colour and is drawn.
        int32_t faults = bitmap.keyed ? image_keyed_black_faults(bitmap.image) : 0;
        if (faults > 0) {
            std::fprintf(stderr,
                         "assetgen: %s has %d pixels that a 16-bit display turns transparent\n",
                         bitmap.file.c_str(), faults);
            ok = false;
            // The faulty bitmap is not written, and a file of that name from an earlier run stays
            // as it was.
            continue;
        }
        if (!file_write(folder + "/" + bitmap.file, bmp_encode(bitmap.image))) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s\n", folder.c_str(),
                         bitmap.file.c_str());
            ok = false;
        }
    }
    // Sounds are written even when a bitmap has failed.
    for (const SoundAsset& sound : sounds)
        if (!file_write(folder + "/" + sound.file, wav_encode(sound.samples, SAMPLE_RATE))) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s\n", folder.c_str(),
                         sound.file.c_str());
            ok = false;
        }
    return ok;
}
