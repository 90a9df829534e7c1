// The built-in level records (their layout, flower counts and reachability) and the level cycle
// over a table of records.
#include "game/levels.h"
#include "game/main_loop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the built-in level table word by word, then drives start_level and advance_level over a
// small table of marked records. The readers index level_data directly by 1-based level, column
// and row; a record holds its tiles, then the count word, then its hints. The flood fill builds on
// tile_of, and the parameterised tests compare its result and their own flower counts with the
// stored ones. The cycle test swaps in its own records and wires the global game state to local
// buffers.
int32_t tile_of(int32_t level, int32_t column, int32_t row) {
    return level_data[LEVEL_RECORD_WORDS * (level - 1) + (row - 1) * 12 + (column - 1)];
}

int32_t count_word(int32_t level) {
    return level_data[LEVEL_RECORD_WORDS * (level - 1) + LEVEL_TILE_WORDS];
}

// Hints follow the count word, hence the + 1, and lie row by row like the tiles: column 3 of row 2
// is hint word (2 - 1) * 12 + (3 - 1) = 14.
int32_t hint_of(int32_t level, int32_t column, int32_t row) {
    return level_data[LEVEL_RECORD_WORDS * (level - 1) + LEVEL_TILE_WORDS + 1 + (row - 1) * 12 +
                      (column - 1)];
}

// Tiles reachable from (2, 2) through walkable tiles (codes above 2).
std::vector<bool> reachable_from_start(int32_t level) {
    // Indexed as column * 15 + row; the tests look tiles up with the same formula.
    std::vector<bool> seen(14 * 15, false);
    std::vector<std::pair<int32_t, int32_t>> todo = {{2, 2}};
    seen[2 * 15 + 2] = true;
    while (!todo.empty()) {
        auto [c, r] = todo.back();
        todo.pop_back();
        const int32_t steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& s : steps) {
            int32_t nc = c + s[0], nr = r + s[1];
            // The bounds come first, so tile_of is not asked for a tile outside the 12 x 13 maze.
            if (nc < 1 || nc > 12 || nr < 1 || nr > 13 || seen[nc * 15 + nr]) continue;
            if (tile_of(level, nc, nr) <= 2) continue;
            // Marked when pushed, not when popped, so a tile enters the list at most once and the
            // loop ends.
            seen[nc * 15 + nr] = true;
            todo.push_back({nc, nr});
        }
    }
    return seen;
}

// The expected count is kept apart from the record, so tiles and count word changed together still
// fail the test.
struct LevelCase {
    int32_t level;
    int32_t flowers;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level << ", " << c.flowers << " flowers";
}

class GameLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(GameLevels, CountWordEqualsItsFlowersAndEveryFlowerIsReachable) {
    const LevelCase& c = GetParam();
    std::vector<bool> reachable = reachable_from_start(c.level);
    int32_t flowers = 0;
    for (int32_t r = 1; r <= 13; ++r) {
        for (int32_t col = 1; col <= 12; ++col) {
            int32_t tile = tile_of(c.level, col, r);
            EXPECT_TRUE(tile == 1 || tile == 2 || tile == 3 || tile == 5)
                << "level " << c.level << " (" << col << ", " << r << ") holds " << tile;
            if (tile != 5) continue;
            ++flowers;
            EXPECT_TRUE(reachable[col * 15 + r])
                << "level " << c.level << ": flower (" << col << ", " << r << ") unreachable";
        }
    }
    EXPECT_EQ(flowers, c.flowers) << "level " << c.level;
    EXPECT_EQ(count_word(c.level), flowers) << "level " << c.level;
}

TEST_P(GameLevels, StartTilesAndHints) {
    const LevelCase& c = GetParam();
    EXPECT_EQ(tile_of(c.level, 2, 2), 3) << "the bee starts on a path";
    // Code 5 is the flower tile counted above, so these starts are among the level's flowers.
    for (int32_t row : {4, 6, 8, 12}) {
        EXPECT_EQ(tile_of(c.level, 11, row), 5) << "lady start (11, " << row << ")";
    }
    for (int32_t r = 1; r <= 13; ++r) {
        for (int32_t col = 1; col <= 12; ++col) {
            int32_t hint = hint_of(c.level, col, r);
            EXPECT_TRUE(hint >= 0 && hint <= 8) << "(" << col << ", " << r << ")";
            // Zero hints are passed over here, on hedges and paths alike.
            if (hint != 0) {
                EXPECT_GT(tile_of(c.level, col, r), 2)
                    << "hint on a hedge at (" << col << ", " << r << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FourLevels, GameLevels,
                         testing::Values(LevelCase{1, 74}, LevelCase{2, 71}, LevelCase{3, 67},
                                         LevelCase{4, 74}));

TEST(GameLevelData, Level3HasEightUnreachablePathsAndLevel2TwoUnhintedJunctions) {
    std::vector<bool> reachable = reachable_from_start(3);
    int32_t cut_off = 0;
    for (int32_t row : {1, 2, 12, 13}) {
        // These are path tiles (3), not flowers (5), so being cut off does not break the rule that
        // every flower is reachable.
        for (int32_t col : {6, 7}) {
            EXPECT_EQ(tile_of(3, col, row), 3);
            if (!reachable[col * 15 + row]) ++cut_off;
        }
    }
    EXPECT_EQ(cut_off, 8);
    // StartTilesAndHints lets a 0 hint pass, so the two places are pinned here, with a hinted
    // neighbour above and below.
    EXPECT_EQ(hint_of(2, 6, 7), 0);
    EXPECT_EQ(hint_of(2, 7, 7), 0);
    EXPECT_EQ(hint_of(2, 6, 6), 8);
    EXPECT_EQ(hint_of(2, 7, 8), 6);
}

// Five records, each marking its level k (0-based) in its first and last tile, its flower
// count and its first and last hint, so every word the reader takes shows where it came from.
std::vector<int32_t> five_marked_levels() {
    std::vector<int32_t> words(5 * LEVEL_RECORD_WORDS, TILE_PATH);
    for (int32_t k = 0; k < 5; ++k) {
        int32_t* record = words.data() + k * LEVEL_RECORD_WORDS;
        // The markers are ten apart and k stays below 5, so no two coincide: level 3 holds 12, 22,
        // 32, 42 and 52.
        record[0] = 10 + k;
        record[LEVEL_TILE_WORDS - 1] = 20 + k;
        record[LEVEL_TILE_WORDS] = 30 + k;
        record[LEVEL_TILE_WORDS + 1] = 40 + k;
        record[LEVEL_RECORD_WORDS - 1] = 50 + k;
    }
    return words;
}

TEST(GameLevelCycle, FiveLevelsAreReadInTurnAndTheSixthIsLevelOneAgain) {
    const std::vector<int32_t> records = five_marked_levels();
    std::vector<Lady> ladies(LADY_TABLE_UPPER + 1);
    std::vector<int32_t> tiles(GRID_COLUMNS * GRID_ROWS), hints(GRID_COLUMNS * GRID_ROWS);
    game = GameState{};
    game.ladies = ladies.data();
    game.tile_grid = {tiles.data(), {GRID_ROWS, GRID_ROWS}};
    game.hint_grid = {hints.data(), {GRID_ROWS, GRID_ROWS}};
    level_use_records(records.data(), 5);
    game.level_number = 1;
    game.active_ladies = 1;

    struct Visit {
        int32_t level, ladies;
    };
    // Ladies grow by one a level up to 4 and stay there through the wrap: the sixth visit is level
    // 1 again, but with 4 ladies.
    const Visit visits[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {1, 4},
                            {2, 4}, {3, 4}, {4, 4}, {5, 4}, {1, 4}, {2, 4}};
    for (size_t i = 0; i < std::size(visits); ++i) {
        const Visit& v = visits[i];
        const int32_t k = v.level - 1;
        start_level();
        ASSERT_EQ(game.level_number, v.level) << "visit " << i;
        EXPECT_EQ(game.active_ladies, v.ladies) << "visit " << i;
        EXPECT_EQ(grid_at(game.tile_grid, 1, 1), 10 + k) << "visit " << i;
        EXPECT_EQ(grid_at(game.tile_grid, MAZE_LAST_COLUMN, MAZE_LAST_ROW), 20 + k)
            << "visit " << i;
        EXPECT_EQ(game.flowers_left, 30 + k) << "visit " << i;
        EXPECT_EQ(grid_at(game.hint_grid, 1, 1), 40 + k) << "visit " << i;
        EXPECT_EQ(grid_at(game.hint_grid, MAZE_LAST_COLUMN, MAZE_LAST_ROW), 50 + k)
            << "visit " << i;
        EXPECT_EQ(grid_at(game.tile_grid, 0, 1), 0) << "column 0 is never written";
        // The reader is left at the start of the next record: three record lengths after level 3,
        // and back to one after the wrap to level 1.
        EXPECT_EQ(game.level_reader.next, v.level * LEVEL_RECORD_WORDS) << "visit " << i;
        advance_level();
    }
}

} // namespace
