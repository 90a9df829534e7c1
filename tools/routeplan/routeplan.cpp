// vellanor-routeplan: plans the key presses that clear each level, for the replay tests.
//
//   vellanor-routeplan OUT_FILE
//
// Plays the game's own rules (bee_update, ladies_update) on the built-in level records and
// writes the routes as a C++ header. A route presses one arrow key each time the bee stands on a
// tile, choosing the move toward the nearest flower that no lady can turn into a catch, and
// backtracks when every move ends in one. The last route clears level 1 so that its lady catches
// the bee in the very pass that ends the level. The same records always give the same routes.
#include "game/bee.h"
#include "game/game_state.h"
#include "game/ladies.h"
#include "game/levels.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int32_t MAX_PASSES = 4000;         // a route longer than this is given up
constexpr int64_t MAX_MOVES_TRIED = 5000000; // the same, counted in simulated moves
constexpr int32_t MAX_WAIT = 1000;           // passes the bee may stand beside the last flower

struct Direction {
    int32_t request;
    const char* key;
    int32_t dx, dy;
};

constexpr Direction directions[] = {
    {REQ_LEFT, "left", -1, 0},
    {REQ_RIGHT, "right", 1, 0},
    {REQ_UP, "up", 0, -1},
    {REQ_DOWN, "down", 0, 1},
};

struct RouteStep {
    int32_t pass;
    const char* key;
};

struct Route {
    std::string name;
    int32_t level, ladies;
    int32_t passes = 0;
    std::vector<RouteStep> steps;
    std::vector<int32_t> pickups;
};

// Everything a pass changes, so that a tried move can be taken back.
struct Snapshot {
    Bee bee;
    Lady ladies[LADY_TABLE_UPPER + 1];
    std::vector<int32_t> tiles;
    int32_t flowers_left, round_end, score;
    size_t steps, pickups;
};

std::vector<Lady> lady_table(LADY_TABLE_UPPER + 1);
std::vector<int32_t> tile_cells(GRID_COLUMNS*GRID_ROWS), hint_cells(GRID_COLUMNS*GRID_ROWS);
int64_t moves_tried = 0;

Snapshot take(const Route& route) {
    Snapshot s{game.bee,       {},         tile_cells,         game.flowers_left,
               game.round_end, game.score, route.steps.size(), route.pickups.size()};
    for (int32_t i = 0; i <= LADY_TABLE_UPPER; ++i) s.ladies[i] = game.ladies[i];
    return s;
}

void restore(const Snapshot& s, Route& route) {
    game.bee = s.bee;
    for (int32_t i = 0; i <= LADY_TABLE_UPPER; ++i) game.ladies[i] = s.ladies[i];
    tile_cells = s.tiles;
    game.flowers_left = s.flowers_left;
    game.round_end = s.round_end;
    game.score = s.score;
    route.steps.resize(s.steps);
    route.pickups.resize(s.pickups);
}

// The level at its start, with `ladies` ladies, as start_level leaves it.
void start(int32_t level, int32_t ladies) {
    game = GameState{};
    game.ladies = lady_table.data();
    game.tile_grid = {tile_cells.data(), {GRID_ROWS, GRID_ROWS}};
    game.hint_grid = {hint_cells.data(), {GRID_ROWS, GRID_ROWS}};
    level_use_records(level_data, LEVEL_COUNT);
    game.level_reader.next = (level - 1) * LEVEL_RECORD_WORDS;
    game.level_number = level;
    game.active_ladies = ladies;
    level_reset_actors();
    level_read_tiles();
    level_read_hints();
}

// One play pass as the game runs it, the key of `request` (if any) seen at its poll.
void play_pass(Route& route, int32_t pass, const Direction* press) {
    if (game.flowers_left == 0) game.round_end = ROUND_CLEARED;
    if (press) {
        game.bee.request = press->request;
        route.steps.push_back({pass, press->key});
    }
    const int32_t before = game.flowers_left;
    bee_update();
    if (game.flowers_left < before) route.pickups.push_back(pass);
    ladies_update();
}

bool walkable(int32_t column, int32_t row) {
    return grid_at(game.tile_grid, column, row) > TILE_HEDGE_B;
}

// Moves from (column, row) to the nearest flower, through walkable tiles; a large number when
// no flower can be reached.
int32_t flower_distance(int32_t column, int32_t row) {
    std::vector<int32_t> seen(GRID_COLUMNS * GRID_ROWS, -1);
    std::vector<int32_t> queue = {column * GRID_ROWS + row};
    seen[queue[0]] = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t c = queue[head] / GRID_ROWS, r = queue[head] % GRID_ROWS;
        if (grid_at(game.tile_grid, c, r) == TILE_FLOWER) return seen[queue[head]];
        for (const Direction& d : directions) {
            const int32_t nc = c + d.dx, nr = r + d.dy;
            if (nc < 1 || nc > MAZE_LAST_COLUMN || nr < 1 || nr > MAZE_LAST_ROW) continue;
            if (!walkable(nc, nr) || seen[nc * GRID_ROWS + nr] >= 0) continue;
            seen[nc * GRID_ROWS + nr] = seen[queue[head]] + 1;
            queue.push_back(nc * GRID_ROWS + nr);
        }
    }
    return MAX_PASSES;
}

// The walkable moves from the bee's tile, nearest flower first (ties in the table's order).
std::vector<const Direction*> moves_by_distance() {
    std::vector<const Direction*> moves;
    std::vector<int32_t> distances;
    for (const Direction& d : directions) {
        const int32_t c = game.bee.tile_x + d.dx, r = game.bee.tile_y + d.dy;
        if (!walkable(c, r)) continue;
        const int32_t distance =
            grid_at(game.tile_grid, c, r) == TILE_FLOWER ? 0 : flower_distance(c, r);
        size_t at = 0;
        while (at < moves.size() && distances[at] <= distance) ++at;
        moves.insert(moves.begin() + static_cast<std::ptrdiff_t>(at), &d);
        distances.insert(distances.begin() + static_cast<std::ptrdiff_t>(at), distance);
    }
    return moves;
}

enum class Outcome { GOING, CLEARED, CAUGHT_AT_CLEAR, FAILED };

// Plays the passes from `pass` while the bee is moving (or standing for `wait` passes), then
// stops at the pass in which it stands again. `first` is pressed at `pass`.
Outcome play_move(Route& route, int32_t* pass, const Direction* first, int32_t length) {
    ++moves_tried;
    for (int32_t i = 0; i < length; ++i, ++*pass) {
        if (game.round_end != ROUND_PLAYING) return Outcome::FAILED;
        play_pass(route, *pass, i == 0 ? first : nullptr);
        if (game.round_end == ROUND_CAUGHT)
            return game.flowers_left == 0 && route.pickups.back() == *pass - 1
                       ? Outcome::CAUGHT_AT_CLEAR
                       : Outcome::FAILED;
        if (game.round_end == ROUND_CLEARED) {
            route.passes = *pass;
            return Outcome::CLEARED;
        }
    }
    return Outcome::GOING;
}

// A hedge beside the bee: pressing toward it keeps the bee standing.
const Direction* blocked_direction() {
    for (const Direction& d : directions) {
        if (!walkable(game.bee.tile_x + d.dx, game.bee.tile_y + d.dy)) return &d;
    }
    return nullptr;
}

// With the last flower beside the bee: stands 0..MAX_WAIT passes (pressing toward a hedge),
// trying after each one to step onto the flower, until a lady enters the bee's tile in the pass
// after the pickup. Gives up when a lady catches the bee while it waits.
bool try_caught_at_clear(Route& route, int32_t pass) {
    const Direction* hedge = blocked_direction();
    for (const Direction& d : directions) {
        const int32_t c = game.bee.tile_x + d.dx, r = game.bee.tile_y + d.dy;
        if (grid_at(game.tile_grid, c, r) != TILE_FLOWER) continue;
        const Snapshot start = take(route);
        int32_t at = pass;
        for (int32_t wait = 0; wait <= MAX_WAIT; ++wait) {
            if (wait > 0 &&
                (!hedge || play_move(route, &at, wait == 1 ? hedge : nullptr, 1) != Outcome::GOING))
                break;
            const Snapshot here = take(route);
            int32_t stepped = at;
            if (play_move(route, &stepped, &d, 2) == Outcome::CAUGHT_AT_CLEAR) {
                route.passes = stepped;
                return true;
            }
            restore(here, route);
        }
        restore(start, route);
    }
    return false;
}

// Depth first from a pass in which the bee stands: true when the route is complete.
bool plan_from(Route& route, int32_t pass, bool caught_at_clear) {
    if (pass > MAX_PASSES || moves_tried > MAX_MOVES_TRIED) return false;
    if (caught_at_clear && game.flowers_left == 1 && try_caught_at_clear(route, pass)) return true;
    for (const Direction* d : moves_by_distance()) {
        const bool last_flower =
            game.flowers_left == 1 && grid_at(game.tile_grid, game.bee.tile_x + d->dx,
                                              game.bee.tile_y + d->dy) == TILE_FLOWER;
        if (caught_at_clear && last_flower) continue; // only the catch may end this level
        const Snapshot before = take(route);
        int32_t at = pass;
        const Outcome outcome = play_move(route, &at, d, MOVE_PIXELS / 2);
        if (outcome == Outcome::CLEARED) return true;
        if (outcome == Outcome::GOING && plan_from(route, at, caught_at_clear)) return true;
        restore(before, route);
    }
    return false;
}

bool plan(Route& route, bool caught_at_clear) {
    start(route.level, route.ladies);
    moves_tried = 0;
    return plan_from(route, 1, caught_at_clear);
}

void write_route(std::FILE* out, const Route& route, const Route* same_as) {
    if (same_as) {
        std::fprintf(out, "// The same keys as %s.\n", same_as->name.c_str());
    } else {
        std::fprintf(out, "constexpr int32_t %s_pickups[] = {", route.name.c_str());
        for (size_t i = 0; i < route.pickups.size(); ++i)
            std::fprintf(out, "%s%d,", i % 16 == 0 ? "\n    " : " ", route.pickups[i]);
        std::fprintf(out, "\n};\nconstexpr RouteStep %s_steps[] = {", route.name.c_str());
        for (size_t i = 0; i < route.steps.size(); ++i) {
            std::fprintf(out, "%s{%d, \"%s\"},", i % 8 == 0 ? "\n    " : " ", route.steps[i].pass,
                         route.steps[i].key);
        }
        std::fputs("\n};\n", out);
    }
    const std::string arrays = (same_as ? same_as : &route)->name;
    std::fprintf(out, "constexpr LevelRoute %s = {%d, %d, %d, %zu, %s_steps, %zu, %s_pickups};\n\n",
                 route.name.c_str(), route.level, route.ladies, route.passes, route.pickups.size(),
                 arrays.c_str(), route.steps.size(), arrays.c_str());
}

bool same_keys(const Route& a, const Route& b) {
    if (a.steps.size() != b.steps.size() || a.pickups != b.pickups || a.passes != b.passes)
        return false;
    for (size_t i = 0; i < a.steps.size(); ++i) {
        if (a.steps[i].pass != b.steps[i].pass || std::string(a.steps[i].key) != b.steps[i].key)
            return false;
    }
    return true;
}

const char* const HEADER =
    "// Generated by vellanor-routeplan (tools/routeplan) from the level records and the game's\n"
    "// rules. Do not edit. Key presses that clear each level, by the play pass (1 = the level's\n"
    "// first frame) whose keyboard poll sees the key.\n"
    "#pragma once\n\n#include <cstdint>\n\n"
    "struct RouteStep {\n    int32_t pass;\n    const char* key;\n};\n\n"
    "struct LevelRoute {\n    int32_t level, ladies;\n"
    "    int32_t passes;  // play passes, the cleared (or caught) one included\n"
    "    int32_t flowers; // flowers picked\n    const RouteStep* steps;\n    int32_t step_count;\n"
    "    const int32_t* pickups; // the pass of each flower picked, in order\n};\n\n"
    "// clang-format off\n";

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vellanor-routeplan OUT_FILE\n");
        return 1;
    }
    struct Wanted {
        const char* name;
        int32_t level, ladies;
        bool caught_at_clear;
    };
    const Wanted wanted[] = {
        {"route_l1n1", 1, 1, false}, {"route_l2n2", 2, 2, false},
        {"route_l3n3", 3, 3, false}, {"route_l4n4", 4, 4, false},
        {"route_l1n4", 1, 4, false}, {"route_l2n4", 2, 4, false},
        {"route_l3n4", 3, 4, false}, {"route_l1n1_caught_at_clear", 1, 1, true},
    };
    std::vector<Route> routes;
    for (const Wanted& w : wanted) {
        Route route{w.name, w.level, w.ladies, 0, {}, {}};
        if (!plan(route, w.caught_at_clear)) {
            std::fprintf(stderr, "vellanor-routeplan: no route for %s\n", w.name);
            return 1;
        }
        routes.push_back(route);
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "vellanor-routeplan: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fputs(HEADER, out);
    for (size_t i = 0; i < routes.size(); ++i) {
        const Route* same_as = nullptr;
        for (size_t j = 0; j < i && !same_as; ++j) {
            if (same_keys(routes[i], routes[j])) same_as = &routes[j];
        }
        write_route(out, routes[i], same_as);
    }
    std::fputs("// clang-format on\n", out);
    if (std::ferror(out) || std::fclose(out) != 0) {
        std::fprintf(stderr, "vellanor-routeplan: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
