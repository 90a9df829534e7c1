// The asset table: which drawing goes into which slot and file, and writing the data folder.
#include "tools/assetgen/assets.h"

#include "tools/assetgen/file_formats.h"
#include "tools/assetgen/sounds.h"
#include "tools/assetgen/sprites.h"
#include "tools/assetgen/synth.h"

#include <cstdio>
#include <filesystem>

std::vector<BitmapAsset> bitmap_assets() {
    std::vector<BitmapAsset> list;
    auto add = [&list](int32_t slot, const std::string& file, Image image, bool keyed) {
        list.push_back({slot, file, std::move(image), keyed});
    };
    add(1, "bush1.bmp", hedge_tile(1), false);
    add(2, "bush2.bmp", hedge_tile(2), false);
    add(3, "black.bmp", path_tile(), false);
    add(4, "clear.bmp", background_picture(), false);
    add(5, "flower.bmp", flower_tile(), false);
    add(6, "ladyl.bmp", lady_sprite(LADY_LEFT), true);
    add(7, "ladyr.bmp", lady_sprite(LADY_RIGHT), true);
    add(8, "ladyu.bmp", lady_sprite(LADY_UP), true);
    add(9, "ladyd.bmp", lady_sprite(LADY_DOWN), true);
    add(10, "level.bmp", level_banner_picture(), false);
    add(11, "over.bmp", game_over_picture(), false);
    for (int32_t i = 0; i < 3; ++i)
        add(12 + i, "diz" + std::to_string(i + 1) + ".bmp", dizzy_sprite(i), true);
    for (int32_t heading = 0; heading < 4; ++heading)
        for (int32_t frame = 0; frame < BEE_FRAMES; ++frame) {
            int32_t slot = 20 + heading * BEE_FRAMES + frame;
            add(slot, "bee" + std::to_string(slot) + ".bmp", bee_sprite(heading, frame), true);
        }
    for (int32_t digit = 0; digit < 10; ++digit)
        add(60 + digit, "num" + std::to_string(60 + digit) + ".bmp", digit_sprite(digit), true);
    for (int32_t letter = 0; letter < 26; ++letter)
        add(70 + letter, "a" + std::to_string(70 + letter) + ".bmp",
            letter_sprite(static_cast<char>('A' + letter)), true);
    return list;
}

std::vector<SoundAsset> sound_assets() {
    return {{"blip.wav", blip_sound()},
            {"catch.wav", catch_sound()},
            {"level.wav", level_sound()},
            {"intro.wav", intro_sound()}};
}

bool write_data_folder(const std::string& folder, const std::vector<BitmapAsset>& bitmaps,
                       const std::vector<SoundAsset>& sounds) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "assetgen: cannot make %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    bool ok = true;
    for (const BitmapAsset& bitmap : bitmaps) {
        int32_t faults = bitmap.keyed ? image_keyed_black_faults(bitmap.image) : 0;
        if (faults > 0) {
            std::fprintf(stderr,
                         "assetgen: %s has %d pixels that a 16-bit display turns transparent\n",
                         bitmap.file.c_str(), faults);
            ok = false;
            continue;
        }
        if (!file_write(folder + "/" + bitmap.file, bmp_encode(bitmap.image))) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s\n", folder.c_str(),
                         bitmap.file.c_str());
            ok = false;
        }
    }
    for (const SoundAsset& sound : sounds)
        if (!file_write(folder + "/" + sound.file, wav_encode(sound.samples, SAMPLE_RATE))) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s\n", folder.c_str(),
                         sound.file.c_str());
            ok = false;
        }
    return ok;
}
