// vellanor-assetgen: writes the game's data folder, and optionally the contact sheet and icons.
//   vellanor-assetgen DATA_FOLDER [CONTACT_SHEET.bmp [ICON_FOLDER]]
#include "tools/assetgen/assets.h"
#include "tools/assetgen/file_formats.h"
#include "tools/assetgen/icons.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER [CONTACT_SHEET.bmp [ICON_FOLDER]]\n", argv[0]);
        return 2;
    }
    std::vector<BitmapAsset> bitmaps = bitmap_assets();
    if (!write_data_folder(argv[1], bitmaps, sound_assets())) return 1;
    if (argc >= 3 && !file_write(argv[2], bmp_encode(contact_sheet(bitmaps)))) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 4 && !write_icon_folder(argv[3])) return 1;
    return 0;
}
