// The ladies: each steers by the hint of her tile, walks one pixel a frame and catches the bee
// when her tile is the bee's. The steering is two tables: corners and three-way junctions.
#include "game/ladies.h"

namespace {

struct Step {
    int32_t dx, dy;
};

// Steps of the direction codes; index 0 is unused.
constexpr Step direction_steps[] = {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {0, 1}};

constexpr int32_t opposite_directions[] = {0, DIR_RIGHT, DIR_DOWN, DIR_LEFT, DIR_UP};

// Corners, hints 1..4: one arriving direction turns one way, every other the other way.
struct CornerTurn {
    int32_t arriving;
    int32_t turn_if_arriving;
    int32_t turn_otherwise;
};

constexpr CornerTurn corner_turns[] = {
    {0, 0, 0},                       // hint 0: no turn (not read)
    {DIR_UP, DIR_RIGHT, DIR_DOWN},   // 1: right and down open
    {DIR_RIGHT, DIR_DOWN, DIR_LEFT}, // 2: left and down open
    {DIR_DOWN, DIR_LEFT, DIR_UP},    // 3: left and up open
    {DIR_LEFT, DIR_UP, DIR_RIGHT},   // 4: up and right open
};

// Junctions, hints 5..8: by arriving direction, a comparison of the bee's tile with the
// lady's chooses between two ways. Equal coordinates make the comparison false.
enum JunctionTest : int32_t {
    TEST_NONE,             // arriving from the closed side: straight on
    TEST_BEE_ROW_ABOVE,    // bee row < lady row
    TEST_BEE_ROW_BELOW,    // bee row > lady row
    TEST_BEE_COLUMN_LEFT,  // bee column < lady column
    TEST_BEE_COLUMN_RIGHT, // bee column > lady column
};

struct JunctionTurn {
    int32_t test;
    int32_t turn_if_true;
    int32_t turn_otherwise;
};

constexpr int32_t FIRST_JUNCTION_HINT = 5;

// [hint - 5][arriving direction]; direction index 0 is unused.
constexpr JunctionTurn junction_turns[4][5] = {
    // hint 5: left, up and down open
    {{TEST_NONE, 0, 0},
     {TEST_NONE, DIR_LEFT, DIR_LEFT},
     {TEST_BEE_COLUMN_LEFT, DIR_LEFT, DIR_UP},
     {TEST_BEE_ROW_ABOVE, DIR_UP, DIR_DOWN},
     {TEST_BEE_ROW_BELOW, DIR_DOWN, DIR_LEFT}},
    // hint 6: left, right and up open
    {{TEST_NONE, 0, 0},
     {TEST_BEE_COLUMN_LEFT, DIR_LEFT, DIR_UP},
     {TEST_NONE, DIR_UP, DIR_UP},
     {TEST_BEE_ROW_ABOVE, DIR_UP, DIR_RIGHT},
     {TEST_BEE_COLUMN_LEFT, DIR_LEFT, DIR_RIGHT}},
    // hint 7: right, up and down open
    {{TEST_NONE, 0, 0},
     {TEST_BEE_ROW_ABOVE, DIR_UP, DIR_DOWN},
     {TEST_BEE_ROW_ABOVE, DIR_UP, DIR_RIGHT},
     {TEST_NONE, DIR_RIGHT, DIR_RIGHT},
     {TEST_BEE_COLUMN_RIGHT, DIR_RIGHT, DIR_DOWN}},
    // hint 8: left, right and down open
    {{TEST_NONE, 0, 0},
     {TEST_BEE_ROW_BELOW, DIR_DOWN, DIR_LEFT},
     {TEST_BEE_COLUMN_RIGHT, DIR_RIGHT, DIR_LEFT},
     {TEST_BEE_ROW_BELOW, DIR_DOWN, DIR_RIGHT},
     {TEST_NONE, DIR_DOWN, DIR_DOWN}},
};

bool junction_test_holds(int32_t test, int32_t lady_tile_x, int32_t lady_tile_y, int32_t bee_tile_x,
                         int32_t bee_tile_y) {
    switch (test) {
    case TEST_BEE_ROW_ABOVE:
        return bee_tile_y < lady_tile_y;
    case TEST_BEE_ROW_BELOW:
        return bee_tile_y > lady_tile_y;
    case TEST_BEE_COLUMN_LEFT:
        return bee_tile_x < lady_tile_x;
    case TEST_BEE_COLUMN_RIGHT:
        return bee_tile_x > lady_tile_x;
    default:
        return true;
    }
}

bool inside_maze(int32_t column, int32_t row) {
    return column >= 1 && column <= MAZE_LAST_COLUMN && row >= 1 && row <= MAZE_LAST_ROW;
}

void set_step(Lady* lady) {
    const Step& step = direction_steps[lady->direction];
    lady->dx = static_cast<int16_t>(step.dx);
    lady->dy = static_cast<int16_t>(step.dy);
}

} // namespace

int32_t lady_steer(int32_t hint, int32_t direction, int32_t lady_tile_x, int32_t lady_tile_y,
                   int32_t bee_tile_x, int32_t bee_tile_y) {
    if (hint >= 1 && hint < FIRST_JUNCTION_HINT) {
        const CornerTurn& turn = corner_turns[hint];
        return direction == turn.arriving ? turn.turn_if_arriving : turn.turn_otherwise;
    }
    if (hint >= FIRST_JUNCTION_HINT && hint <= 8) {
        const JunctionTurn& turn = junction_turns[hint - FIRST_JUNCTION_HINT][direction];
        bool holds =
            junction_test_holds(turn.test, lady_tile_x, lady_tile_y, bee_tile_x, bee_tile_y);
        return holds ? turn.turn_if_true : turn.turn_otherwise;
    }
    return direction;
}

bool lady_update(Lady* lady, const Grid& hints, int32_t bee_tile_x, int32_t bee_tile_y) {
    int32_t hint = grid_at(hints, lady->tile_x, lady->tile_y);
    if (lady->move_left == 0) {
        lady->direction = static_cast<int16_t>(
            lady_steer(hint, lady->direction, lady->tile_x, lady->tile_y, bee_tile_x, bee_tile_y));
    }
    set_step(lady);
    if (lady->move_left == 0) {
        // Hint data that points past the edge of the maze turns her back instead, so that
        // she never stands on a tile outside the grid.
        if (!inside_maze(lady->tile_x + lady->dx, lady->tile_y + lady->dy)) {
            lady->direction = static_cast<int16_t>(opposite_directions[lady->direction]);
            set_step(lady);
        }
        lady->tile_x = static_cast<int16_t>(lady->tile_x + lady->dx);
        lady->tile_y = static_cast<int16_t>(lady->tile_y + lady->dy);
        lady->move_left = MOVE_PIXELS;
    }
    lady->x = static_cast<int16_t>(lady->x + lady->dx);
    lady->y = static_cast<int16_t>(lady->y + lady->dy);
    lady->move_left = static_cast<int16_t>(lady->move_left - 1);
    return bee_tile_x == lady->tile_x && bee_tile_y == lady->tile_y;
}

void ladies_update() {
    for (int32_t i = 1; i <= game.active_ladies; ++i) {
        if (lady_update(&game.ladies[i], game.hint_grid, game.bee.tile_x, game.bee.tile_y)) {
            game.round_end = ROUND_CAUGHT;
        }
    }
}
