// The game's four sound effects as 16-bit mono samples at 22050 Hz.
#pragma once

#include <cstdint>
#include <vector>

std::vector<int16_t> blip_sound();  // a flower picked, under 0.15 s
std::vector<int16_t> catch_sound(); // the bee caught, 0.8 s
std::vector<int16_t> level_sound(); // the level cleared, 2 s
std::vector<int16_t> intro_sound(); // a level begins, 2 s
