// The built-in level records and the sequential reader over them.
#pragma once

#include <cstdint>

constexpr int32_t LEVEL_COUNT = 4;
constexpr int32_t LEVEL_TILE_WORDS = 156;
constexpr int32_t LEVEL_RECORD_WORDS = 313; // tiles, the flower count, hints
constexpr int32_t LEVEL_DATA_WORDS = LEVEL_COUNT * LEVEL_RECORD_WORDS;

extern const int32_t level_data[LEVEL_DATA_WORDS];

int32_t level_read_word();
void level_rewind();
void level_read_tiles();
void level_read_hints();
