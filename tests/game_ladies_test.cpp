// One lady's frame on a crafted hint grid: steering, the 32-frame move, the catch test and
// hint data that would lead her out of the maze.
#include "game/ladies.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A zero hint grid with the game's layout (13 columns by 14 rows, stride 14).
struct HintGrid {
    std::vector<int32_t> cells = std::vector<int32_t>(GRID_COLUMNS * GRID_ROWS + 1, 0);
    // Points into cells, so cells has to be declared first: members are initialised in declaration
    // order.
    Grid grid{cells.data(), {GRID_ROWS, GRID_ROWS}}; // stride 14, rows 14
    HintGrid() = default;
    // A copied grid would still point at the cells of the object it was copied from, so copying is
    // ruled out.
    HintGrid(const HintGrid&) = delete;
    void set(int32_t column, int32_t row, int32_t hint) { grid_at(grid, column, row) = hint; }
};

// Places a lady exactly on a tile with no move under way; pixel positions are 32 times the tile,
// so (11, 12) stands at (352, 384).
Lady standing_lady(int32_t column, int32_t row, int32_t direction) {
    return Lady{static_cast<int16_t>(32 * column),
                static_cast<int16_t>(32 * row),
                static_cast<int16_t>(column),
                static_cast<int16_t>(row),
                static_cast<int16_t>(direction),
                0,
                0,
                0};
}

TEST(GameLadySteps, FirstFrameOfLevelOneTurnsLeftAndStartsTheMove) {
    HintGrid hints;
    hints.set(11, 12, 3);
    Lady lady = standing_lady(11, 12, DIR_DOWN);
    EXPECT_FALSE(lady_update(&lady, hints.grid, 2, 2));
    EXPECT_EQ(lady.direction, DIR_LEFT);
    EXPECT_EQ(lady.tile_x, 10);
    EXPECT_EQ(lady.x, 351);
    EXPECT_EQ(lady.move_left, 31);
    EXPECT_EQ(lady.dx, -1);
    EXPECT_EQ(lady.dy, 0);
    // Frame 1 already moved her from 352 to 351, so these 31 frames bring her to 320. Her tile_x
    // has been 10 since frame 1, because it names the tile she is walking to.
    for (int32_t frame = 2; frame <= 32; ++frame) lady_update(&lady, hints.grid, 2, 2);
    EXPECT_EQ(lady.x, 320) << "one tile in 32 frames";
    EXPECT_EQ(lady.move_left, 0);
    lady_update(&lady, hints.grid, 2, 2);
    EXPECT_EQ(lady.tile_x, 9) << "the next move starts at once";
}

TEST(GameLadySteps, SteeringTables) {
    struct Case {
        int32_t hint, arriving, lady_x, lady_y, bee_x, bee_y, expected;
    };
    // Hint 0 keeps the direction and hints 1 to 4 turn her the same way wherever the bee is. Hints
    // 5 to 8 choose by the bee's position: with hint 5, arriving right, a bee at row 2 sends her
    // up from row 5, while a bee on her own row 5 sends her down. Rows with an equal coordinate
    // pin such ties. The last four rows arrive in the one direction their hint leaves unchanged.
    const Case cases[] = {
        {0, DIR_DOWN, 5, 5, 2, 2, DIR_DOWN},   {1, DIR_UP, 5, 5, 2, 2, DIR_RIGHT},
        {1, DIR_LEFT, 5, 5, 2, 2, DIR_DOWN},   {2, DIR_RIGHT, 5, 5, 2, 2, DIR_DOWN},
        {2, DIR_UP, 5, 5, 2, 2, DIR_LEFT},     {3, DIR_DOWN, 5, 5, 2, 2, DIR_LEFT},
        {3, DIR_RIGHT, 5, 5, 2, 2, DIR_UP},    {4, DIR_LEFT, 5, 5, 2, 2, DIR_UP},
        {4, DIR_DOWN, 5, 5, 2, 2, DIR_RIGHT},  {5, DIR_RIGHT, 5, 5, 9, 2, DIR_UP},
        {5, DIR_RIGHT, 5, 5, 9, 5, DIR_DOWN},  {5, DIR_UP, 5, 5, 2, 9, DIR_LEFT},
        {5, DIR_UP, 5, 5, 5, 9, DIR_UP},       {5, DIR_DOWN, 5, 5, 9, 9, DIR_DOWN},
        {5, DIR_DOWN, 5, 5, 9, 2, DIR_LEFT},   {6, DIR_DOWN, 5, 5, 2, 9, DIR_LEFT},
        {6, DIR_DOWN, 5, 5, 9, 9, DIR_RIGHT},  {6, DIR_RIGHT, 5, 5, 9, 2, DIR_UP},
        {6, DIR_LEFT, 5, 5, 5, 2, DIR_UP},     {6, DIR_LEFT, 5, 5, 4, 9, DIR_LEFT},
        {7, DIR_DOWN, 5, 5, 6, 2, DIR_RIGHT},  {7, DIR_DOWN, 5, 5, 5, 2, DIR_DOWN},
        {7, DIR_LEFT, 5, 5, 2, 4, DIR_UP},     {7, DIR_UP, 5, 5, 2, 5, DIR_RIGHT},
        {8, DIR_UP, 5, 5, 9, 2, DIR_RIGHT},    {8, DIR_UP, 5, 5, 5, 9, DIR_LEFT},
        {8, DIR_RIGHT, 5, 5, 2, 6, DIR_DOWN},  {8, DIR_LEFT, 5, 5, 2, 5, DIR_LEFT},
        {5, DIR_LEFT, 5, 5, 9, 9, DIR_LEFT},   {6, DIR_UP, 5, 5, 9, 9, DIR_UP},
        {7, DIR_RIGHT, 5, 5, 2, 2, DIR_RIGHT}, {8, DIR_DOWN, 5, 5, 2, 2, DIR_DOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lady_steer(c.hint, c.arriving, c.lady_x, c.lady_y, c.bee_x, c.bee_y), c.expected)
            << "hint " << c.hint << " arriving " << c.arriving << " bee (" << c.bee_x << ", "
            << c.bee_y << ")";
    }
}

TEST(GameLadySteps, CatchesWhenHerMoveEntersTheBeesTile) {
    HintGrid hints;
    Lady lady = standing_lady(4, 5, DIR_LEFT);
    // The catch goes by tiles, not pixels: her tile becomes (3, 5) as the move starts, though she
    // stands at x 127 and that tile begins at 96.
    EXPECT_TRUE(lady_update(&lady, hints.grid, 3, 5)) << "caught in the frame the move starts";
    EXPECT_EQ(lady.x, 127) << "31 pixels from the bee's tile";
    Lady away = standing_lady(4, 5, DIR_LEFT);
    EXPECT_FALSE(lady_update(&away, hints.grid, 4, 5)) << "the tile she leaves does not count";
}

TEST(GameLadySteps, HintsPointingOutOfTheMazeTurnHerBack) {
    struct Case {
        const char* name;
        int32_t column, row, hint, arriving;
        int32_t expected_direction, expected_x, expected_y;
    };
    // The cases show walkable bounds of columns 1 to 12 and rows 1 to 13. What gets reversed is
    // the steered direction, not the arriving one: at the right edge hint 1 turns up into right,
    // column 13 is outside, and she goes left to 11.
    const Case cases[] = {
        {"left edge", 1, 6, 0, DIR_LEFT, DIR_RIGHT, 2, 6},
        {"top edge", 6, 1, 6, DIR_UP, DIR_DOWN, 6, 2},
        {"right edge", 12, 6, 1, DIR_UP, DIR_LEFT, 11, 6},
        {"bottom edge", 6, 13, 0, DIR_DOWN, DIR_UP, 6, 12},
        {"inside", 6, 6, 0, DIR_LEFT, DIR_LEFT, 5, 6},
    };
    for (const Case& c : cases) {
        HintGrid hints;
        hints.set(c.column, c.row, c.hint);
        Lady lady = standing_lady(c.column, c.row, c.arriving);
        lady_update(&lady, hints.grid, 2, 2);
        EXPECT_EQ(lady.direction, c.expected_direction) << c.name;
        EXPECT_EQ(lady.tile_x, c.expected_x) << c.name;
        EXPECT_EQ(lady.tile_y, c.expected_y) << c.name;
        // The update above was frame 1, so 31 more complete the 32-frame move and she must stand
        // exactly on the tile.
        for (int32_t frame = 0; frame < 31; ++frame) lady_update(&lady, hints.grid, 2, 2);
        EXPECT_EQ(lady.x, 32 * c.expected_x) << c.name << ": she walks the whole tile";
        EXPECT_EQ(lady.y, 32 * c.expected_y) << c.name;
    }
}

} // namespace
