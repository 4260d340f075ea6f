// The player's moves on a playfield with the player placed: walking, ladders, jumps and falls.
#include <gtest/gtest.h>

#include <vector>

#include "tests/trog/rig.h"

namespace {

using trog::test::Rig;

// Checks the player's moves by calling the game's move methods directly, with no main loop or
// keyboard in between. Each test gets a new rig with stage 1 started, puts the player at a chosen
// x and level with place, makes some moves and compares position, state and locks. Place changes
// only x, y and level, so a climb or fall left by an earlier case has to be cleared by hand. A
// walking step is two pixels, and its direction is kept for a later jump.
class Moves : public testing::Test {
  protected:
    Moves() : g(rig.game) { rig.stage_one(); }
    Rig rig;
    trog::Game& g;
};

TEST_F(Moves, WalkingStopsAtEdgesAndLimitsAndFallsPastGirderEnds) {
    // stage, level, start x, direction, steps, x at the end, fallen
    struct Case {
        const char* what;
        int stage, level, x, dir, steps, end_x;
        bool falls;
    };
    const Case cases[] = {
        {"level 1 left end", 1, 1, 28, -1, 3, 26, true},
        {"level 2 left edge", 1, 2, 26, -1, 4, 22, false},
        {"floor left edge", 1, 0, 24, -1, 3, 22, false},
        {"floor right limit, stage 1", 1, 0, 284, 1, 4, 288, false},
        {"floor right limit, stage 2", 2, 0, 264, 1, 5, 270, false},
        {"level 1 right edge", 1, 1, 286, 1, 3, 288, false},
        {"level 2 right end", 1, 2, 272, 1, 3, 276, true},
        {"level 4 right end", 1, 4, 276, 1, 1, 276, true},
        {"level 4 left end", 1, 4, 110, -1, 2, 108, true},
        {"platform left end", 1, 5, 130, -1, 2, 128, true},
        {"platform right end", 1, 5, 156, 1, 2, 158, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one game, so kFalling and the busy flag left by the last fall are reset
        // here. Stage and floor limit are set directly, without building the stage-2 scene.
        g.stage = static_cast<std::int16_t>(c.stage);
        g.floor_right_limit = c.stage == 1 ? 289 : 270;
        g.player_state = trog::kPlaying;
        g.move_busy = 0;
        rig.place(c.x, c.level);
        // Some cases take more steps than they need, to show that the player then stays put. From
        // 28 on level 1 the first step reaches 26, the second starts the fall with x unchanged,
        // and the third does nothing.
        for (int i = 0; i < c.steps; ++i) c.dir < 0 ? g.walk_left() : g.walk_right();
        EXPECT_EQ(g.player_x, c.end_x);
        EXPECT_EQ(g.player_state, c.falls ? trog::kFalling : trog::kPlaying);
        EXPECT_EQ(g.move_busy, c.falls ? 1 : 0);
        if (c.falls)
            g.put(g.player_x, g.player_y, g.img_player_fall);  // back to the standing image
        else
            EXPECT_EQ(g.player_y, g.player_floor[trog::Game::column_of(g.player_x)][c.level]);
    }
}

TEST_F(Moves, WalkingFollowsTheSlopeColumnByColumn) {
    rig.place(100, 1);
    EXPECT_EQ(g.player_y, 146);  // column 2 of level 1, top 166
    g.walk_right();
    EXPECT_EQ(g.player_y, 146);  // x 102 is still column 2
    g.walk_right();
    EXPECT_EQ(g.player_x, 104);
    EXPECT_EQ(g.player_y, 145);  // column 3 is one pixel higher on level 1
}

TEST_F(Moves, LaddersAreTakenWithinTwoPixelsOfTheirX) {
    // level, x, up (else down), whether the climb starts
    struct Case {
        int level, x;
        bool up, climbs;
    };
    for (const Case c :
         {Case{0, 42, true, true}, Case{0, 43, true, false}, Case{0, 38, true, true},
          Case{0, 37, true, false}, Case{0, 194, true, true}, Case{1, 40, false, true},
          Case{1, 43, false, false}, Case{3, 167, false, true}, Case{4, 156, true, true},
          Case{4, 157, true, false}, Case{0, 100, false, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " x " << c.x << (c.up ? " up" : " down"));
        // A climb started in the case before would still be under way, and its level mark could
        // hide whether this climb sets one.
        g.climb_state = 0;
        g.level_reached.fill(0);
        rig.place(c.x, c.level);
        const int y = g.player_y;
        c.up ? g.climb_up() : g.climb_down();
        EXPECT_EQ(g.move_busy, 0);
        EXPECT_EQ(g.player_x, c.x);
        if (!c.climbs) {
            EXPECT_EQ(g.climb_state, 0);
            EXPECT_EQ(g.player_y, y);
            continue;
        }
        // The level changes with the first step, not on arrival: climbing from level 0 makes
        // player_level 1 while the player is only two pixels up. Going down sets no mark for the
        // level below.
        const int target = c.level + (c.up ? 1 : -1);
        EXPECT_EQ(g.climb_state, c.up ? 1 : 2);
        EXPECT_EQ(g.player_level, target);
        EXPECT_EQ(g.player_y, y + (c.up ? -2 : 2));
        EXPECT_EQ(g.level_reached[target], c.up ? 1 : 0);
    }
}

TEST_F(Moves, AClimbArrivesOnTheGirderAboveAndCanTurnBackAnywhere) {
    rig.place(40, 0);
    int calls = 0;
    do {
        g.climb_up();
        ++calls;
    } while (g.climb_state != 0 && calls < 100);
    // From y 176 to 147 is 29 pixels: 14 steps of two reach 148 and the 15th is cut to one pixel.
    EXPECT_EQ(calls, 15);
    EXPECT_EQ(g.player_level, 1);
    EXPECT_EQ(g.player_y, 147);  // on level 1 at column 1

    g.climb_down();  // down the same ladder, then back up half way
    g.climb_down();
    EXPECT_EQ(g.climb_state, 2);
    EXPECT_EQ(g.player_level, 0);
    g.climb_up();
    EXPECT_EQ(g.climb_state, 1);
    EXPECT_EQ(g.player_level, 1);
    EXPECT_EQ(g.player_y, 149);
    g.walk_left();  // no walking on a ladder
    EXPECT_EQ(g.player_x, 40);
    EXPECT_EQ(g.move_busy, 0);
    // The 27 pixels left take 14 calls, so 20 is enough, and a climb that failed to end would fail
    // the checks below instead of hanging.
    for (int i = 0; i < 20 && g.climb_state != 0; ++i) g.climb_down();
    EXPECT_EQ(g.player_level, 0);
    EXPECT_EQ(g.player_y, 176);
    EXPECT_EQ(g.level_reached[1], 1);
}

TEST_F(Moves, JumpKeyOnALadderFallsAndOnThePlatformDoesNothing) {
    rig.place(40, 0);
    g.climb_up();
    g.jump_key();
    EXPECT_EQ(g.player_state, trog::kFalling);
    EXPECT_EQ(g.jumping, 0);
    EXPECT_EQ(g.move_busy, 1);

    Rig other;
    other.stage_two();
    ASSERT_EQ(other.game.player_level, 5);
    other.game.jump_key();
    EXPECT_EQ(other.game.jumping, 0);
    EXPECT_EQ(other.game.move_busy, 0);
    EXPECT_EQ(other.game.player_y, 0);
}

// Offsets from the start after each call of a jump: jump_key makes the first step itself.
std::vector<std::pair<int, int>> jump_path(trog::Game& g) {
    const int x0 = g.player_x, y0 = g.player_y;
    std::vector<std::pair<int, int>> path;
    g.jump_key();
    path.push_back({g.player_x - x0, g.player_y - y0});
    // jump_key leaves 11 steps to go, so the path has at most 12 entries; the bound also ends a
    // jump that fails to finish.
    for (int i = 0; i < 11 && g.jumping == 1; ++i) {
        g.jump_step();
        path.push_back({g.player_x - x0, g.player_y - y0});
    }
    return path;
}

TEST_F(Moves, AJumpRisesFourteenPixelsAndLandsWithAWalkingStep) {
    rig.place(100, 0);
    g.walk_right();  // the jump goes the way of the last step
    rig.place(100, 0);
    // The rise is 4, 4, 4 and 2 pixels, the height holds for three more calls, and the descent
    // mirrors the rise. The twelfth call is the walking step at floor level.
    const std::vector<std::pair<int, int>> expected{{2, -4},   {4, -8},   {6, -12},  {8, -14},
                                                    {10, -14}, {12, -14}, {14, -14}, {16, -12},
                                                    {18, -8},  {20, -4},  {22, 0},   {24, 0}};
    EXPECT_EQ(jump_path(g), expected);
    EXPECT_EQ(g.jumping, 0);
    EXPECT_EQ(g.move_busy, 0);
}

TEST_F(Moves, StageTwoJumpsFourPixelsFarther) {
    g.stage = 2;
    rig.place(100, 0);
    g.walk_left();
    rig.place(100, 0);
    const auto path = jump_path(g);
    ASSERT_EQ(path.size(), 12u);
    EXPECT_EQ(path[5].first, -16);  // the count of 6 adds two extra steps
    // Twelve steps of two pixels make 24, and the two extra ones add 4.
    EXPECT_EQ(path.back(), std::make_pair(-28, 0));
}

TEST_F(Moves, AJumpBeforeAnyWalkGoesStraightUp) {
    rig.place(100, 0);
    const auto path = jump_path(g);
    EXPECT_EQ(path.back(), std::make_pair(0, 0));
    EXPECT_EQ(path[4], std::make_pair(0, -14));
}

TEST_F(Moves, AJumpIsHeldAtTheEdgeAndItsLandingStepCanFall) {
    rig.place(42, 1);
    g.walk_left();
    ASSERT_EQ(g.player_x, 40);
    jump_path(g);
    // Nine steps take x from 40 to 22, where the jump holds it for the rest of the flight, though
    // walking on this level ends at 26.
    EXPECT_EQ(g.player_x, 22);
    EXPECT_EQ(g.player_state, trog::kFalling);  // 22 - 2 = 20 is past level 1's end at 26
}

TEST_F(Moves, AJumpOnASlopeLandsOnTheNewColumnsHeight) {
    rig.place(102, 1);
    g.walk_right();  // to 104, column 3, y 145
    const int y = g.player_y;
    jump_path(g);
    // Twelve steps of two from 104 end at 128, still in column 3, so the landing height is the
    // starting one.
    EXPECT_EQ(g.player_x, 128);
    EXPECT_EQ(g.player_y, y);
    g.walk_right();
    g.walk_right();
    EXPECT_EQ(g.player_x, 132);
    EXPECT_EQ(g.player_y, y);  // column 3 until x 139
}

TEST_F(Moves, NothingElseMovesThePlayerDuringAJump) {
    rig.place(100, 0);
    g.jump_key();
    const int x = g.player_x, y = g.player_y;
    g.walk_left();
    g.walk_right();
    g.climb_up();
    g.jump_key();
    EXPECT_EQ(g.player_x, x);
    EXPECT_EQ(g.player_y, y);
    // Still the count left by the first jump_key, so the refused calls did not advance the jump.
    EXPECT_EQ(g.jump_count, 11);
}

}  // namespace
