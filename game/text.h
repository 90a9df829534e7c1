// Text drawn with letter sprites, and the credits roll.
#pragma once

#include <cstdint>

void draw_text(const char* text, int32_t x, int32_t y);
void show_credits();
