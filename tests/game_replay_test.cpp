// The game through vellanor-replay: scripted keys in, presented frames and sounds out.
// Built for POSIX hosts only: it starts the replay tool as a child process.
#include "tests/game_replay_fixture.h"
#include "tests/game_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

// The banner moves up 3 pixels a pass from y 480 to y -90, which is 570 / 3 = 190 steps and so 191
// passes.
constexpr int32_t BANNER_PASSES = 191;
constexpr int32_t SLOT_BACKGROUND = 4;
// The four lady slots are adjacent, which lets lady_box and the range checks below treat them as
// one span.
constexpr int32_t SLOT_LADY_LEFT = 6;
constexpr int32_t SLOT_LADY_RIGHT = 7;
constexpr int32_t SLOT_LADY_UP = 8;
constexpr int32_t SLOT_LADY_DOWN = 9;
constexpr int32_t SLOT_BANNER = 10;
constexpr int32_t SLOT_GAME_OVER = 11;
constexpr int32_t SLOT_DIZZY_1 = 12;
constexpr int32_t SLOT_DIGIT_0 = 60;

// Takes capitals alone: 'A' is 65 and gives slot 70, 'Z' gives 95. The check for leftover
// instructions text searches exactly that range.
int32_t letter_slot(char c) {
    return c + 5;
}

// Covers the bee's pictures whichever way it faces. Tests that care about the direction search 40
// to 49, the pictures facing right, instead.
SlotBox bee_box(const ReplayFrame& frame) {
    return find_slots(frame, 20, 59);
}

SlotBox lady_box(const ReplayFrame& frame) {
    return find_slots(frame, SLOT_LADY_LEFT, SLOT_LADY_DOWN);
}

// The digit slots drawn at the five score positions, as a string of digits ('?' for none).
std::string score_digits(const ReplayFrame& frame) {
    std::string digits;
    for (int32_t i = 0; i < 5; ++i) {
        // Probes one pixel per digit, at x 460, 490, 520, 550 and 580. A picture lying over that
        // pixel therefore turns the digit into '?', which the game-over and banner tests rely on.
        int32_t slot = frame.slot_at(448 + 30 * i + 12, 216);
        digits += (slot >= SLOT_DIGIT_0 && slot <= SLOT_DIGIT_0 + 9)
                      ? static_cast<char>('0' + slot - SLOT_DIGIT_0)
                      : '?';
    }
    return digits;
}

// Scripts that play whole levels by the planned routes. A level's first play pass polls the
// keyboard after present `first_poll`; its pass j flips present first_poll + j.
struct RouteScript {
    std::vector<KeyHold> holds;
    int32_t first_poll = 0;
    int32_t flowers = 0;

    // Space ends the instructions screen at its first poll.
    void start_game() {
        // The hold lasts through the poll after present 1, so space is still down at the first
        // play poll. Frame 1 is the instructions and frame 2 the first frame of play.
        holds.push_back({0, 2, "space"});
        first_poll = 1;
    }
    // Plays `route`; the next level starts after the banner and the closing frame.
    void clear_level(const LevelRoute& route) {
        press_route(route);
        // For a route that clears the level, frame first_poll + passes is already banner pass 0.
        // The banner fills 191 frames from there, and the frame after them is the closing one,
        // whose number becomes the new first_poll. Calls must therefore follow the order in which
        // the levels are played.
        first_poll += route.passes + BANNER_PASSES;
    }
    void press_route(const LevelRoute& route) {
        for (int32_t i = 0; i < route.step_count; ++i) {
            const RouteStep& step = route.steps[i];
            // Pass numbers start at 1, and pass j polls after present first_poll + j - 1. With
            // first_poll 1, a step in pass 2 is held from 2 until 3, so the key is down at that
            // single poll.
            holds.push_back({first_poll + step.pass - 1, first_poll + step.pass, step.key});
        }
        // Adds the route's full count, even if the caller ends the run before its last pickup.
        flowers += route.flowers;
    }
    // The frame in which pass `pass` of the current level is presented.
    int32_t frame_of_pass(int32_t pass) const { return first_poll + pass; }
    std::string text() const { return script_of_holds(holds); }
};

const std::string& assets() {
    static const std::string dir = test_assets();
    return dir;
}

// Edges are inclusive, so a 32-pixel sprite at x 64 spans 64 to 95. The checks are EXPECTs so that
// one failure still shows the other edges.
void expect_box(const SlotBox& box, int32_t left, int32_t top, int32_t right, int32_t bottom,
                const char* what) {
    EXPECT_TRUE(box.found()) << what << " not drawn";
    EXPECT_EQ(box.left, left) << what;
    EXPECT_EQ(box.top, top) << what;
    EXPECT_EQ(box.right, right) << what;
    EXPECT_EQ(box.bottom, bottom) << what;
}

TEST(GameReplay, InstructionsThenFirstFrameOfLevelOne) {
    // The limit of 2 presents ends the run, which is why the tool reports "stopped 2" rather than
    // an exit.
    ReplayResult run = run_replay("0 space\n2 -\n", 2, "1,2", assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.presents(), 2);
    EXPECT_TRUE(run.has_line("stopped", "2"));
    EXPECT_TRUE(run.sounds_in_frame(1).empty());
    EXPECT_EQ(run.sounds_in_frame(2), std::vector<int32_t>{4}) << "the intro sound starts play";

    ReplayFrame instructions = run.frame(1);
    EXPECT_EQ(instructions.slot_at(0, 0), SLOT_BACKGROUND);
    EXPECT_EQ(instructions.slot_at(80, 90), letter_slot('G'));
    // Letters are 16 pixels apart, so the sixth cell, at x 160, is the gap between the two words.
    EXPECT_EQ(instructions.slot_at(80 + 16 * 5, 90), SLOT_BACKGROUND)
        << "the space after GUIDE draws nothing";
    EXPECT_EQ(instructions.slot_at(80 + 16 * 6, 90), letter_slot('Z'));
    EXPECT_EQ(instructions.slot_at(130, 350), letter_slot('P'));
    expect_box(find_slot(instructions, 51), 30, 90, 61, 121, "bee frame 1 of the up group");
    expect_box(find_slot(instructions, SLOT_LADY_UP), 30, 220, 61, 251, "lady beside line 4");

    ReplayFrame play = run.frame(2);
    // Tiles are 32 pixels wide, so column 11 starts at 352. The lady has already moved one pixel
    // left in the first frame of play.
    expect_box(find_slot(play, SLOT_LADY_LEFT), 351, 384, 382, 415, "lady 1 turned left");
    EXPECT_FALSE(find_slots(play, SLOT_LADY_RIGHT, SLOT_LADY_DOWN).found()) << "one lady only";
    expect_box(bee_box(play), 64, 64, 95, 95, "bee at its start");
    EXPECT_EQ(play.slot_at(64, 64), 22) << "bee frame 2 of the down group";
    EXPECT_EQ(play.slot_at(40, 40), 1) << "hedge tile (1, 1)";
    // Tile (3, 2) covers x 96 to 127 and y 64 to 95, so this point lies clear of the bee on (2,
    // 2).
    EXPECT_EQ(play.slot_at(100, 70), 5) << "flower tile (3, 2)";
    EXPECT_EQ(play.slot_at(420, 10), SLOT_BACKGROUND);
    EXPECT_EQ(score_digits(play), "00000");
}

// A single key press keeps the bee going at 2 pixels a frame, so in frame f its x is 64 + 2 * (f -
// 2): 66 in frame 3 and 260 in frame 100. It reaches 352, column 11, in frame 146. Frames 147 and
// 160 show that it stays there.
TEST(GameReplay, BeeKeepsMovingAfterOnePollAndStopsAtAHedge) {
    // Right is down at exactly one poll: that of the second play pass.
    ReplayResult run = run_replay("0 space\n2 right\n3 -\n", 160, "3,100,146,147,160", assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    struct Case {
        int32_t frame, x;
    };
    for (Case c : {Case{3, 66}, Case{100, 260}, Case{146, 352}, Case{147, 352}, Case{160, 352}}) {
        ReplayFrame frame = run.frame(c.frame);
        SlotBox bee = find_slots(frame, 40, 49);
        EXPECT_TRUE(bee.found()) << "frame " << c.frame << ": the bee faces right";
        EXPECT_EQ(bee.left, c.x) << "frame " << c.frame;
        EXPECT_EQ(bee.top, 64) << "frame " << c.frame;
    }
    // One pickup at the start of each of the nine moves along row 2.
    std::vector<int32_t> expected;
    // A tile takes 32 / 2 = 16 frames, and the way from column 2 to column 11 is nine tiles. The
    // pickups fall in frames 3, 19, ... 131.
    for (int32_t n = 0; n < 9; ++n) expected.push_back(3 + 16 * n);
    EXPECT_EQ(run.frames_with_sound(1), expected);
}

// The bee goes down 2 pixels a frame from y 64, so its row at the time of the key press follows
// from the frame number. A press after present 25 acts in frame 26, at y 112, between rows 3 and
// 4. One after present 55 acts in frame 56, at y 172, between rows 5 and 6.
TEST(GameReplay, TurnIsTakenOnlyOnATile) {
    struct Case {
        const char* name;
        int32_t right_poll; // the present after which right is down for one poll
        int32_t frame, x, y;
    };
    const Case cases[] = {
        // Right during the move from (2, 3) to (2, 4): (3, 4) is a hedge, so the bee stops
        // on (2, 4) although the way down is open.
        {"hedge on the right", 25, 40, 64, 128},
        {"hedge on the right, later", 25, 60, 64, 128},
        // Right during the move from (2, 5) to (2, 6): the bee completes (2, 6), then turns.
        {"still moving down", 55, 60, 64, 180},
        {"turned right on (2, 6)", 55, 70, 72, 192},
    };
    for (const Case& c : cases) {
        std::string script = "0 space\n2 down\n3 -\n" + std::to_string(c.right_poll) + " right\n" +
                             std::to_string(c.right_poll + 1) + " -\n";
        // The run stops at the frame under test, so that frame is the last one presented and the
        // one dumped.
        ReplayResult run = run_replay(script, c.frame, std::to_string(c.frame), assets());
        ASSERT_EQ(run.status, 0) << run.error_output;
        SlotBox bee = find_slots(run.frame(c.frame), 40, 49);
        EXPECT_TRUE(bee.found()) << c.name << ": the picture follows the last arrow key";
        EXPECT_EQ(bee.left, c.x) << c.name;
        EXPECT_EQ(bee.top, c.y) << c.name;
    }
}

TEST(GameReplay, FlowerIsPickedScoredAndHeardInTheFirstFrameOfTheMove) {
    ReplayResult run = run_replay("0 space\n2 right\n3 -\n", 3, "2,3", assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.sounds_in_frame(2), std::vector<int32_t>{4});
    EXPECT_EQ(run.sounds_in_frame(3), std::vector<int32_t>{1});

    ReplayFrame before = run.frame(2);
    EXPECT_EQ(before.slot_at(120, 80), 5) << "flower on (3, 2)";
    EXPECT_EQ(score_digits(before), "00000");

    ReplayFrame moving = run.frame(3);
    EXPECT_EQ(find_slots(moving, 40, 49).left, 66) << "first 2-pixel step";
    // The bee covers x 66 to 97 here, so x 120 shows the tile itself and not the bee.
    EXPECT_EQ(moving.slot_at(120, 80), 3) << "(3, 2) is a path from the first frame of the move";
    // One flower is worth 5 points, and they are shown before the bee has reached the tile.
    EXPECT_EQ(score_digits(moving), "00005");
}

// The lady walks one pixel a frame: from 352 she needs 256 passes to x 96, which is frame 257. The
// bee has been resting since frame 162, ten tiles down at 16 frames each. No key is pressed after
// the catch, so the game-over screen has to end by itself.
TEST(GameReplay, LadyCatchesInTheFrameHerMoveStartsThenGameOverThenInstructions) {
    // The bee runs down column 2 and rests on (2, 12); lady 1 comes along row 12 and stands
    // on (3, 12) after 256 passes.
    ReplayResult run =
        run_replay("0 space\n2 down\n3 -\n", 660, "257,258,259,262,658,659", assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.frames_with_sound(2), std::vector<int32_t>{258});

    ReplayFrame standing = run.frame(257);
    expect_box(find_slot(standing, SLOT_LADY_LEFT), 96, 384, 127, 415, "lady on (3, 12)");
    expect_box(bee_box(standing), 64, 384, 95, 415, "bee resting on (2, 12)");

    ReplayFrame caught = run.frame(258);
    // The bee is drawn over the lady's first column: her sprite's left is its right - 31.
    SlotBox lady = find_slot(caught, SLOT_LADY_LEFT);
    SlotBox bee = bee_box(caught);
    EXPECT_EQ(lady.right - 31, 95);
    EXPECT_EQ(bee.left, 64);
    EXPECT_EQ(lady.right - 31 - bee.left, 31) << "caught while her sprite is 31 pixels away";

    ReplayFrame over = run.frame(259);
    expect_box(find_slot(over, SLOT_GAME_OVER), 134, 110, 505, 309, "game-over picture");
    // The dizzy picture is 64 pixels square, so shifting it by 16 centres it on the 32-pixel bee
    // at (64, 384).
    expect_box(find_slot(over, SLOT_DIZZY_1), 48, 368, 111, 431, "dizzy bee at bee - 16");
    EXPECT_FALSE(bee_box(over).found());
    EXPECT_FALSE(lady_box(over).found());
    // Ten flowers on the way down make 50 points. The picture ends at x 505, so it hides the
    // digits probed at 460 and 490 but not the one at 520.
    EXPECT_EQ(score_digits(over).substr(2), "050") << "the picture covers the first two";
    EXPECT_TRUE(find_slot(run.frame(262), SLOT_DIZZY_1).found()) << "fourth frame: dizzy 1";
    // Game-over frames run from 259, so the 400th is 658, and 659 is the first frame of the
    // instructions.
    EXPECT_TRUE(find_slot(run.frame(658), SLOT_GAME_OVER).found()) << "400th game-over frame";

    ReplayFrame again = run.frame(659);
    EXPECT_EQ(again.slot_at(80, 90), letter_slot('G')) << "instructions after a game over";
    EXPECT_FALSE(find_slot(again, SLOT_GAME_OVER).found());
}

// Turning right after present 257 puts the bee at 66 in frame 258 while the lady is at 95, a gap
// of 29. In the test above the resting bee was caught at a gap of 31.
TEST(GameReplay, BeeAndLadyPassThroughEachOther) {
    // As above, but the bee starts right into (3, 12) in the pass in which the lady starts
    // into (2, 12).
    ReplayResult run =
        run_replay("0 space\n2 down\n3 -\n257 right\n258 -\n", 320, "258,259,320", assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_TRUE(run.frames_with_sound(2).empty()) << "no catch";
    ReplayFrame crossing = run.frame(259);
    EXPECT_EQ(find_slots(crossing, 40, 49).left, 68);
    // The bee covers 68 to 99 and hides the lady's left columns, so her x is again taken from her
    // right edge.
    EXPECT_EQ(find_slot(crossing, SLOT_LADY_LEFT).right - 31, 94) << "under the bee's right";
    ReplayFrame later = run.frame(320);
    EXPECT_TRUE(bee_box(later).found()) << "still playing";
    EXPECT_TRUE(lady_box(later).found()) << "still playing";
    EXPECT_FALSE(find_slot(later, SLOT_GAME_OVER).found());
}

TEST(GameReplay, CatchInTheFrameThatClearsTheLevelIsAGameOver) {
    const LevelRoute& route = route_l1n1_caught_at_clear;
    RouteScript script;
    script.start_game();
    script.press_route(route);
    int32_t caught_frame = script.frame_of_pass(route.passes);
    int32_t last_pickup = script.frame_of_pass(route.pickups[route.flowers - 1]);
    // Checks the route itself: the last flower has to be picked in the frame just before the
    // catch, or the run would not test a catch and a cleared level together.
    ASSERT_EQ(last_pickup + 1, caught_frame);
    ReplayResult run =
        run_replay(script.text(), caught_frame + 2,
                   std::to_string(caught_frame) + "," + std::to_string(caught_frame + 1), assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    std::vector<int32_t> pickups = run.frames_with_sound(1);
    // The full count shows that the level really was cleared, so the missing banner sound below is
    // due to the catch.
    ASSERT_EQ(pickups.size(), 74u) << "every flower picked";
    EXPECT_EQ(pickups.back(), last_pickup);
    EXPECT_EQ(run.frames_with_sound(2), std::vector<int32_t>{caught_frame});
    EXPECT_TRUE(run.frames_with_sound(3).empty()) << "no level-cleared banner";
    EXPECT_TRUE(bee_box(run.frame(caught_frame)).found()) << "the catch frame is a play frame";
    EXPECT_TRUE(find_slot(run.frame(caught_frame + 1), SLOT_GAME_OVER).found());
}

// Follows one session from a cleared level through the banner, a few frames of level 2 and the
// credits to the exit. The frame numbers are all derived from the length of the route, so a new
// route moves them together.
TEST(GameReplay, ClearedLevelBannerLasts191FramesAndCreditsLast481) {
    RouteScript script;
    script.start_game();
    script.clear_level(route_l1n1);
    const int32_t banner_first = 1 + route_l1n1.passes; // banner pass 0
    const int32_t level_two = script.first_poll;        // present after which level 2 polls
    ASSERT_EQ(level_two, banner_first + BANNER_PASSES);
    // Escape at the fifth poll of level 2.
    script.holds.push_back({level_two + 4, level_two + 5, "escape"});
    const int32_t credits_first = level_two + 5;
    // The credits bee moves from y 0 to y 480 one pixel a frame, which makes 481 frames.
    const int32_t credits_last = credits_first + 480;

    std::string dumps;
    for (int32_t f : {banner_first - 1, banner_first, banner_first + 1, banner_first + 97,
                      banner_first + 189, banner_first + 190, level_two, level_two + 1,
                      credits_first, credits_last - 1, credits_last}) {
        dumps += (dumps.empty() ? "" : ",") + std::to_string(f);
    }
    // A frame count of 0 sets no limit, so the final "exit 0" comes from the game ending by
    // itself.
    ReplayResult run = run_replay(script.text(), 0, dumps, assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back().kind + " " + run.events.back().value, "exit 0");
    EXPECT_EQ(run.presents(), credits_last);
    EXPECT_EQ(run.frames_with_sound(1).size(), 74u);
    EXPECT_EQ(run.frames_with_sound(3), std::vector<int32_t>{banner_first});
    // The intro sound plays once per level started, here in the first play frames of levels 1 and
    // 2.
    EXPECT_EQ(run.frames_with_sound(4), (std::vector<int32_t>{2, level_two + 1}));

    EXPECT_TRUE(bee_box(run.frame(banner_first - 1)).found()) << "last frame of play";
    struct BannerCase {
        int32_t pass, top, bottom; // visible rows
        const char* digits;        // '?' where the banner covers a digit
    };
    // The banner's y is 480 - 3 * pass and its height is 90. Pass 97 puts it on rows 189 to 278,
    // over the digits' row 216, where it hides the two digits left of x 505. In passes 1 and 189
    // three rows are visible, away from the digits. The score is 74 flowers times 5, or 370.
    for (BannerCase c : {BannerCase{1, 477, 479, "00370"}, BannerCase{97, 189, 278, "??370"},
                         BannerCase{189, 0, 2, "00370"}}) {
        ReplayFrame frame = run.frame(banner_first + c.pass);
        expect_box(find_slot(frame, SLOT_BANNER), 134, c.top, 505, c.bottom, "banner");
        EXPECT_FALSE(bee_box(frame).found()) << "banner pass " << c.pass;
        EXPECT_FALSE(lady_box(frame).found()) << "banner pass " << c.pass;
        EXPECT_EQ(score_digits(frame), c.digits) << "banner pass " << c.pass;
    }
    for (int32_t pass : {0, 190}) { // y 480 and y -90: nothing of the banner is on screen
        ReplayFrame frame = run.frame(banner_first + pass);
        EXPECT_FALSE(find_slot(frame, SLOT_BANNER).found()) << "banner pass " << pass;
        EXPECT_FALSE(bee_box(frame).found()) << "banner pass " << pass;
        EXPECT_EQ(frame.slot_at(40, 40), 1) << "the maze is drawn";
    }

    // The play pass's closing present draws nothing: the page flip shows the frame before the
    // last banner frame again (banner at y -87, three rows on screen), not the last one.
    ReplayFrame closing = run.frame(level_two);
    expect_box(find_slot(closing, SLOT_BANNER), 134, 0, 505, 2, "closing frame's banner");
    EXPECT_EQ(closing.slots, run.frame(banner_first + 189).slots) << "closing frame = pass 189";

    ReplayFrame level2 = run.frame(level_two + 1);
    EXPECT_EQ(level2.slot_at(100, 70), 5) << "level 2 starts with its flowers";
    EXPECT_TRUE(find_slot(level2, SLOT_LADY_LEFT).found());
    // Counting pixels tells two ladies from one, which the bounding box cannot do. It holds while
    // neither is covered or cut off.
    EXPECT_EQ(find_slot(level2, SLOT_LADY_LEFT).pixels, 2 * 32 * 32) << "two ladies";

    ReplayFrame roll_start = run.frame(credits_first);
    expect_box(bee_box(roll_start), 15, 0, 46, 31, "credits bee at (15, 0)");
    EXPECT_EQ(roll_start.slot_at(40, 45), letter_slot('P'));
    // The line starts at x 40 and its second word is seven letter cells further on: 40 + 7 * 16 =
    // 152.
    EXPECT_EQ(roll_start.slot_at(152, 270), letter_slot('T')) << "THANKS TO: second word";
    EXPECT_EQ(roll_start.slot_at(40, 320), letter_slot('Q')) << "ninth line";
    EXPECT_FALSE(lady_box(roll_start).found());
    expect_box(bee_box(run.frame(credits_last - 1)), 15, 479, 46, 479, "bee at y 479");
    EXPECT_FALSE(bee_box(run.frame(credits_last)).found()) << "bee at y 480 is off screen";
}

// The script has no release line, so the key stays down for the whole run. The intro sound counts
// as frame 2 because it comes after the first present, although that frame already shows the
// credits.
TEST(GameReplay, EscapeOnTheInstructionsEndsOnlyThatScreen) {
    // Escape is down at the instructions' poll and still at the first play poll, with no
    // frame presented between them: play starts (intro sound), then the credits roll.
    ReplayResult run = run_replay("0 escape\n", 0, "2,482", assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.sounds_in_frame(2), std::vector<int32_t>{4});
    // One instructions frame and the 481 credits frames, with no play frame between them.
    EXPECT_EQ(run.presents(), 1 + 481);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back().kind + " " + run.events.back().value, "exit 0");
    ReplayFrame first = run.frame(2);
    EXPECT_EQ(first.slot_at(15, 0), 22) << "credits frame 0 with the bee's animation going on";
    EXPECT_EQ(first.slot_at(40, 70), letter_slot('K'));
    EXPECT_FALSE(find_slots(run.frame(482), 20, 59).found());
}

TEST(GameReplay, MissingBitmapOrSoundLeavesItsSlotEmpty) {
    // These two files fill the background slot and sound 1. Leaving them out gives this test its
    // own asset folder, so the shared one stays complete.
    std::string data = test_assets({"clear.bmp", "blip.wav"});
    ReplayResult run = run_replay("0 space\n2 right\n3 -\n", 20, "3,20", data);
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_TRUE(run.has_line("stopped", "20"));
    EXPECT_TRUE(run.frames_with_sound(1).empty()) << "no blip without its file";
    EXPECT_EQ(run.sounds_in_frame(2), std::vector<int32_t>{4});
    ReplayFrame frame = run.frame(3);
    EXPECT_FALSE(find_slot(frame, SLOT_BACKGROUND).found());
    EXPECT_EQ(frame.slot_at(40, 40), 1);
    EXPECT_EQ(score_digits(frame), "00005") << "the flower still counts";
    // The bee is at 66 in frame 3 and moves 2 pixels in each of the next 17 frames, so the missing
    // files do not hold up the game.
    EXPECT_EQ(find_slots(run.frame(20), 40, 49).left, 66 + 2 * 17);
}

TEST(GameReplay, FourLevelsThenLevelOneAgainWithoutInstructionsAndScoreKept) {
    RouteScript script;
    script.start_game();
    for (const LevelRoute* route : {&route_l1n1, &route_l2n2, &route_l3n3, &route_l4n4}) {
        script.clear_level(*route);
    }
    // first_poll is the closing frame of the fourth banner, so the first play frame comes right
    // after it.
    const int32_t again = script.first_poll + 1; // first frame of level 1 with four ladies
    ReplayResult run = run_replay(script.text(), again, std::to_string(again), assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.frames_with_sound(1).size(), 286u);
    EXPECT_EQ(run.frames_with_sound(3).size(), 4u) << "four banners";
    EXPECT_TRUE(run.frames_with_sound(2).empty());
    EXPECT_EQ(run.sounds_in_frame(again), std::vector<int32_t>{4});

    ReplayFrame frame = run.frame(again);
    // Slots 70 to 95 are the letters A to Z, so a single letter on screen would fail this.
    EXPECT_FALSE(find_slots(frame, 70, 95).found()) << "no instructions";
    EXPECT_EQ(frame.slot_at(100, 70), 5) << "level 1's flowers are back";
    // The four routes pick 286 flowers, worth 5 points each: 1430.
    EXPECT_EQ(score_digits(frame), "01430") << "the score is kept";
    expect_box(find_slot(frame, SLOT_LADY_DOWN), 352, 129, 383, 160, "lady 4 keeps moving down");
    EXPECT_EQ(frame.slot_at(351, 384), SLOT_LADY_LEFT) << "lady 1";
    // Each of the three is probed at x 351, one pixel left of column 11, so a lady that had not
    // yet moved would fail the check.
    EXPECT_EQ(frame.slot_at(351, 192), SLOT_LADY_LEFT) << "lady 2";
    EXPECT_EQ(frame.slot_at(351, 256), SLOT_LADY_LEFT) << "lady 3";
}

// 12345 points are 2469 flowers of 5 points, and five different digits also show that no two
// positions are swapped.
TEST(GameReplay, ScoreOf12345ShowsAllFiveDigits) {
    // Nine rounds of the four levels would pass 12345: stop at the 2469th flower.
    RouteScript script;
    script.start_game();
    for (const LevelRoute* route : {&route_l1n1, &route_l2n2, &route_l3n3, &route_l4n4}) {
        script.clear_level(*route);
    }
    // The bound leaves room for the 74 and 71 flowers of the two levels played after the loop. At
    // 286 a round, it stops at 8 rounds or 2288 flowers, since a ninth would pass 2324.
    while (script.flowers + 286 <= 2469 - 74 - 71) {
        for (const LevelRoute* route : {&route_l1n4, &route_l2n4, &route_l3n4, &route_l4n4}) {
            script.clear_level(*route);
        }
    }
    script.clear_level(route_l1n4);
    script.clear_level(route_l2n4);
    // Has to be computed before press_route, which adds the whole third route to the count. After
    // 2288 + 74 + 71 = 2433 flowers, 36 are needed.
    const int32_t needed = 2469 - script.flowers;
    ASSERT_GT(needed, 0);
    ASSERT_LE(needed, route_l3n4.flowers);
    script.press_route(route_l3n4);
    // pickups is indexed from 0, so the last flower needed is at needed - 1. The later key presses
    // of the route lie beyond the end of the run.
    const int32_t frame = script.frame_of_pass(route_l3n4.pickups[needed - 1]);
    ReplayResult run =
        run_replay(script.text(), frame + 1,
                   std::to_string(frame) + "," + std::to_string(frame + 1), assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    std::vector<int32_t> pickups = run.frames_with_sound(1);
    ASSERT_EQ(pickups.size(), 2469u);
    EXPECT_EQ(pickups.back(), frame);
    EXPECT_EQ(score_digits(run.frame(frame - 0)), "12345");
    EXPECT_EQ(score_digits(run.frame(frame + 1)), "12345");
}

} // namespace

namespace {

TEST(GameReplay, SessionThroughACatchASecondGameAndEscape) {
    // Caught in frame 258; space ends the game-over screen in frame 301 and, still down, the
    // instructions after their first frame; Escape in the second game rolls the credits.
    const std::string script = "0 space\n2 down\n3 -\n300 space\n303 -\n340 escape\n";
    ReplayResult run = run_replay(script, 0, "300,301,302,303,341", assets());
    ASSERT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.frames_with_sound(2), std::vector<int32_t>{258});
    EXPECT_EQ(run.frames_with_sound(4), (std::vector<int32_t>{2, 303}));
    EXPECT_TRUE(find_slot(run.frame(300), SLOT_GAME_OVER).found());
    EXPECT_TRUE(find_slot(run.frame(301), SLOT_GAME_OVER).found()) << "one more frame";
    ReplayFrame instructions = run.frame(302);
    EXPECT_EQ(instructions.slot_at(80, 90), letter_slot('G'));
    ReplayFrame second = run.frame(303);
    EXPECT_EQ(score_digits(second), "00000") << "a new game";
    EXPECT_EQ(second.slot_at(100, 70), 5) << "level 1 with all its flowers";
    EXPECT_EQ(find_slot(second, SLOT_LADY_LEFT).pixels, 32 * 32) << "one lady";
    expect_box(bee_box(run.frame(341)), 15, 0, 46, 31, "credits");
    // Escape is read after present 340, and the 481 credits frames follow.
    EXPECT_EQ(run.presents(), 340 + 481);
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.back().kind + " " + run.events.back().value, "exit 0");
}

} // namespace

namespace {

// The cases cover errors in the options themselves as well as files that are missing or cannot be
// parsed. All of them have to end in the same exit code.
TEST(GameReplayTool, RejectsABadCommandLineWithCode2) {
    std::string tool = std::string(VELLANOR_BUILD_DIR) + "/tools/replay/vellanor-replay";
    std::string data = test_assets();
    // The scripts lie beside the asset folder, not in it, so the folder's own cleanup does not
    // reach them and they are removed by hand at the end.
    std::string bad_script = data + "/../game-tool-bad-script.txt";
    std::string good_script = data + "/../game-tool-good-script.txt";
    for (const auto& [path, text] : {std::pair{bad_script, "0 jump\n"}, // not a key
                                     std::pair{good_script, "0 space\n"}}) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    struct Case {
        const char* name;
        std::string arguments;
    };
    const Case cases[] = {
        {"no script", "--data '" + data + "'"},
        {"unknown option", "--data '" + data + "' --script x --speed 2"},
        {"frames not a number", "--script x --frames ten"},
        {"frames zero", "--script x --frames 0"},
        {"dump list without dump", "--script x --dump-frames 1"},
        {"bad dump list", "--script x --dump /tmp --dump-frames 5-2"},
        {"missing script file", "--data '" + data + "' --script /nonexistent/script"},
        {"bad script line", "--data '" + data + "' --script '" + bad_script + "'"},
        {"missing data folder", "--data /nonexistent/data --script '" + good_script + "'"},
    };
    for (const Case& c : cases) {
        // std::system returns a wait status, not the exit code, so it has to be unpacked with the
        // W macros. The output is discarded because the code alone is checked.
        int status = std::system((tool + " " + c.arguments + " >/dev/null 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.name;
    }
    std::remove(bad_script.c_str());
    std::remove(good_script.c_str());
}

} // namespace
