// The game's data folder: every bitmap with its slot and file name, every sound, and the writer.
#pragma once

#include "tools/assetgen/image.h"

#include <cstdint>
#include <string>
#include <vector>

struct BitmapAsset {
    int32_t slot;
    std::string file; // lower case, in the data folder
    Image image;
    bool keyed; // drawn with black transparent
};

struct SoundAsset {
    std::string file;
    std::vector<int16_t> samples; // mono, SAMPLE_RATE Hz
};

std::vector<BitmapAsset> bitmap_assets(); // in slot order
std::vector<SoundAsset> sound_assets();

// One picture of every bitmap at twice its size over its slot number, keyed ones on a checker.
Image contact_sheet(const std::vector<BitmapAsset>& bitmaps);

// Writes every file into `folder` (created if missing). Fails, saying why on stderr, when a
// keyed bitmap has a colour that a 16-bit display would turn transparent, or a file fails.
bool write_data_folder(const std::string& folder, const std::vector<BitmapAsset>& bitmaps,
                       const std::vector<SoundAsset>& sounds);
