// The game's icon: the bee, scaled crisply to each icon size, as PNG files, a Windows .ico and a
// C++ table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The icon at `size` pixels square: 0xAARRGGBB, top row first, alpha 0 where the bee is
// transparent. A multiple of 32 scales the sprite by whole pixels; other sizes average blocks
// of a whole-pixel enlargement (edge pixels partly transparent).
std::vector<uint32_t> icon_pixels(int32_t size);

// Writes vellanor-32.png, -64.png, -128.png and -256.png, vellanor.ico (16 to 256 pixels),
// vellanor_icon.h and
// vellanor_icon.cpp (the 64 x 64 pixels as `vellanor_icon_64`) into `folder`, created if
// missing. Fails, saying why on stderr, when a file cannot be written.
bool write_icon_folder(const std::string& folder);
