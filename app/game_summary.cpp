// The game's state as values and its hash (64-bit FNV-1a over little-endian words and the
// picture's rows).
#include "app/game_summary.h"

#include "game/game_state.h"

#include <cstring>

namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// The places of score and level in the values.
constexpr size_t VALUE_LEVEL = 0;
// Both places index the first list app_snapshot_game inserts, where the level is item 0 and the
// score item 2; reordering that list means changing them too.
constexpr size_t VALUE_SCORE = 2;

// Continues from the hash passed in, so calls chain over separate buffers as if they were one. The
// product wraps modulo 2^64 by design, and a count of 0 returns the hash unchanged.
uint64_t hash_bytes(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * FNV_PRIME;
    return hash;
}

uint64_t hash_word(uint64_t hash, int32_t word) {
    const uint32_t w = static_cast<uint32_t>(word);
    // Shifts fix the byte order whatever the host's own is: 258 gives 02 01 00 00, and -1 gives
    // four FF bytes.
    const uint8_t bytes[4] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
    return hash_bytes(hash, bytes, 4);
}

void put_grid(std::vector<int32_t>* values, const Grid& grid) {
    for (int32_t column = 0; column < GRID_COLUMNS; ++column) {
        for (int32_t row = 0; row < GRID_ROWS; ++row) {
            // A grid without elements still adds a zero for each cell, so the values after it keep
            // their places.
            values->push_back(grid.elements ? grid_at(grid, column, row) : 0);
        }
    }
}

} // namespace

// The order of the inserts is part of the hash: moving, adding or dropping a value changes the
// state of every game.
void app_snapshot_game(AppGameSnapshot* s, const PlatformImage* shown) {
    std::vector<int32_t>& v = s->values;
    v.clear();
    v.insert(v.end(), {game.level_number, game.active_ladies, game.score, game.flowers_left,
                       game.round_end, game.anim_frame, game.dizzy_frame});
    const Bee& b = game.bee;
    v.insert(v.end(), {b.x, b.y, b.tile_x, b.tile_y, b.dx, b.dy, b.move_left, b.request});
    // The upper bound is itself an index, hence `<=`; without a table each lady counts as zeros.
    for (int32_t i = 0; i <= LADY_TABLE_UPPER; ++i) {
        const Lady lady = game.ladies ? game.ladies[i] : Lady{};
        v.insert(v.end(), {lady.x, lady.y, lady.tile_x, lady.tile_y, lady.direction, lady.move_left,
                           lady.dx, lady.dy});
    }
    put_grid(&v, game.tile_grid);
    put_grid(&v, game.hint_grid);
    v.insert(v.end(), {game.level_reader.level_count, game.level_reader.next});
    // Leaves the earlier picture and its size in place, while the values above are already the new
    // ones.
    if (!shown || !shown->pixels || shown->width <= 0 || shown->height <= 0) return;
    // Bytes of pixels in a row, without padding: 640 pixels at depth 16 give 1280.
    const size_t row = static_cast<size_t>(shown->width) * static_cast<size_t>(shown->depth / 8);
    s->picture.resize(row * static_cast<size_t>(shown->height));
    for (int32_t y = 0; y < shown->height; ++y) {
        std::memcpy(s->picture.data() + row * static_cast<size_t>(y),
                    shown->pixels + static_cast<ptrdiff_t>(y) * shown->pitch, row);
    }
    s->width = shown->width;
    s->height = shown->height;
    s->depth = shown->depth;
}

bool app_game_caught() {
    return game.round_end == ROUND_CAUGHT;
}

AppGameSummary app_summary_of(const AppGameSnapshot& s) {
    uint64_t hash = FNV_OFFSET;
    for (int32_t value : s.values) hash = hash_word(hash, value);
    // The size goes in as well, so equal bytes in another shape hash differently.
    hash = hash_word(hash, s.width);
    hash = hash_word(hash, s.height);
    hash = hash_word(hash, s.depth);
    hash = hash_bytes(hash, s.picture.data(), s.picture.size());
    // A snapshot never filled has no values: score and level then read 0.
    const bool known = s.values.size() > VALUE_SCORE;
    return {known ? s.values[VALUE_SCORE] : 0, known ? s.values[VALUE_LEVEL] : 0, hash};
}
