// The ape, barrels and fire balls, burning, hits, bonuses and holes, with the random draws chosen.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/trog/rig.h"

namespace {

using trog::test::Rig;

class Hazards : public testing::Test {
  protected:
    Hazards() : g(rig.game) { rig.stage_one(); }

    // Fills in one slot and draws the barrel, as the next move_barrels takes the old image away by
    // XOR. Without the drawing here, that would leave an image behind instead of removing one.
    void set_barrel(int i, int x, int y, int level, int dx, int mode) {
        g.barrel_x[i] = x;
        g.barrel_y[i] = y;
        g.barrel_level[i] = level;
        g.barrel_dx[i] = dx;
        g.barrel_mode[i] = mode;
        g.xor_barrel(i);
    }
    // Works like set_barrel. For a thrown ball, marked by level -1, `mode` is not a state but the
    // vertical step per move.
    void set_fire(int i, int x, int y, int level, int dx, int mode) {
        g.fire_x[i] = x;
        g.fire_y[i] = y;
        g.fire_level[i] = level;
        g.fire_dx[i] = dx;
        g.fire_mode[i] = mode;
        g.xor_fire_ball(i);
    }
    // The image now at (x, y) with the size of `like`, as a block.
    trog::Image block_at(int x, int y, const trog::Image& like) {
        // The header counts two bits per pixel, hence the division by 2: a 28-pixel image has 56
        // here.
        const int w = (like[0] | (like[1] << 8)) / 2;  // width in bits, low byte first
        const int h = like[2] | (like[3] << 8);
        // Zeroed first, so that bytes the capture leaves untouched do not upset the comparison of
        // whole images.
        trog::Image img{};
        rig.services.draw.capture_block(x, y, x + w - 1, y + h - 1, img);
        return img;
    }

    // Must stay declared before `g`, which is bound to rig.game: members are set up in the order
    // of their declaration.
    Rig rig;
    trog::Game& g;
};

TEST_F(Hazards, TheApeBobsTurnsAtBothEndsAndReleasesAtTheRightTurnOnly) {
    std::vector<int> ys;
    for (int i = 0; i < 6; ++i) {
        g.move_ape();
        ys.push_back(g.ape_y);
    }
    EXPECT_EQ(ys, (std::vector<int>{9, 7, 5, 3, 5, 7}));
    // The ape moves one pixel a call from x 42, so 33 calls bring it to 75 and the 34th to 76,
    // where it turns and releases.
    for (int i = 6; i < 33; ++i) g.move_ape();
    EXPECT_EQ(g.ape_x, 75);
    EXPECT_EQ(g.barrel_y[1], 0);
    g.move_ape();
    EXPECT_EQ(g.ape_x, 76);
    EXPECT_EQ(g.ape_dx, -1);
    // The barrel is only marked as waiting in the first free slot; move_barrels puts it on the
    // girder later.
    EXPECT_EQ(g.barrel_y[1], -1);
    EXPECT_EQ(g.ape_released, 1);
    // move_ape draws at the position it finds and then steps on, so the place to look at is saved
    // before the call.
    const int x = g.ape_x, y = g.ape_y;
    g.move_ape();
    EXPECT_EQ(block_at(x, y, g.img_ape), g.img_ape);  // empty-handed on the way back
    // With the call above this makes 34 steps back, from 76 to 42. A full round therefore takes 68
    // calls.
    for (int i = 0; i < 33; ++i) g.move_ape();
    EXPECT_EQ(g.ape_x, 42);
    EXPECT_EQ(g.ape_dx, 1);
    EXPECT_EQ(g.ape_released, 0);
    EXPECT_EQ(g.barrel_y[2], 0);  // the left turn releases nothing
}

TEST_F(Hazards, WithEverySlotBusyTheApeKeepsItsBarrel) {
    g.barrel_y.fill(50);
    // Slot 0 looks free, yet the ape must not use it: the check below expects it to stay 0.
    g.barrel_y[0] = 0;
    for (int i = 0; i < 34; ++i) g.move_ape();
    EXPECT_EQ(g.ape_released, 0);
    EXPECT_EQ(g.barrel_y, (trog::Slots{0, 50, 50, 50, 50, 50}));
    const int x = g.ape_x, y = g.ape_y;
    g.move_ape();  // on the way back, still carrying
    EXPECT_EQ(block_at(x, y, g.img_ape_barrel), g.img_ape_barrel);
}

TEST_F(Hazards, ABarrelsFirstStepTakesTheLadderAt116OrRollsOn) {
    g.barrel_y[1] = -1;
    const int score = g.score_now;
    // A waiting barrel is only placed at its start by this call, for one point; it does not roll
    // until the next one.
    g.move_barrels();
    EXPECT_EQ(g.barrel_x[1], 112);
    EXPECT_EQ(g.barrel_y[1], 24);
    EXPECT_EQ(g.score_now, score + 1);

    rig.next_draw(true);
    // The step from 112 to 116 meets the ladder and the low draw takes it. The barrel goes 4 down,
    // already counts as on level 3, and has its direction turned for the girder below.
    g.move_barrels();
    EXPECT_EQ(g.barrel_x[1], 116);
    EXPECT_EQ(g.barrel_y[1], 28);
    EXPECT_EQ(g.barrel_level[1], 3);
    EXPECT_EQ(g.barrel_mode[1], trog::kOnLadder);
    EXPECT_EQ(g.barrel_dx[1], -4);
    // Shown from the front, 28 wide, 4 to the left.
    EXPECT_EQ(block_at(112, 28, g.img_drum), g.img_drum);

    // Erases the barrel on the ladder before the slot is set back to the start for the high draw.
    g.xor_barrel(1);
    set_barrel(1, 112, 24, 4, 4, trog::kOnGirder);
    rig.next_draw(false);
    g.move_barrels();
    EXPECT_EQ(g.barrel_x[1], 116);
    EXPECT_EQ(g.barrel_y[1], 31);
    EXPECT_EQ(g.barrel_level[1], 4);
    EXPECT_EQ(g.barrel_mode[1], trog::kOnGirder);
}

TEST_F(Hazards, BarrelsTakeLaddersDownExceptOnLevelOneAndDropOffTheEnds) {
    // level, x before the step, dx, low draw; then mode, level, dx and x after it
    struct Case {
        const char* what;
        int level, x, dx;
        bool low;
        int mode, new_level, new_dx, new_x;
    };
    // The position after the step decides. From 265 the barrel reaches 269, one from the ladder at
    // 268, and is pulled onto it; from 261 it reaches 265, three away, and rolls on. Taking a
    // ladder or passing an end lowers the level by one and reverses dx.
    const Case cases[] = {
        {"ladder at 60 on level 2", 2, 56, 4, true, trog::kOnLadder, 1, -4, 60},
        {"ladder at 268, within 2", 2, 265, 4, true, trog::kOnLadder, 1, -4, 268},
        {"ladder at 268, 3 away", 2, 261, 4, true, trog::kOnGirder, 2, 4, 265},
        {"high draw rolls past", 2, 56, 4, false, trog::kOnGirder, 2, 4, 60},
        {"level 1 never", 1, 44, -4, true, trog::kOnGirder, 1, -4, 40},
        {"level 1 left end", 1, 16, -4, false, trog::kPastGirderEnd, 0, 4, 12},
        {"level 4 right end", 4, 292, 4, false, trog::kPastGirderEnd, 3, -4, 296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The floor table is indexed by a column that depends on the direction as well as on x, so
        // the start height has to be looked up for each case.
        const int y = g.barrel_floor[trog::Game::hazard_column(c.x, c.dx)][c.level];
        set_barrel(1, c.x, y, c.level, c.dx, trog::kOnGirder);
        rig.next_draw(c.low);
        g.move_barrels();
        EXPECT_EQ(g.barrel_mode[1], c.mode);
        EXPECT_EQ(g.barrel_level[1], c.new_level);
        EXPECT_EQ(g.barrel_dx[1], c.new_dx);
        EXPECT_EQ(g.barrel_x[1], c.new_x);
        // A barrel that leaves the girder drops 4 pixels in the same step.
        if (c.mode != trog::kOnGirder) {
            EXPECT_EQ(g.barrel_y[1], y + 4);
        }
        g.xor_barrel(1);
        g.barrel_y[1] = 0;
    }
}

TEST_F(Hazards, TheDrumTurnsABarrelIntoAFireBall) {
    // player level, low draw: where the fire ball starts
    struct Case {
        int player_level;
        bool low;
        int x, y, level;
    };
    for (const Case c :
         {Case{0, true, 24, 176, 0}, Case{0, false, 12, 164, 1}, Case{2, true, 12, 164, 1}}) {
        SCOPED_TRACE(testing::Message() << "player level " << c.player_level << " low " << c.low);
        g.player_level = c.player_level;
        g.fire_y.fill(0);
        set_barrel(2, 12, 168, 0, 4, trog::kPastGirderEnd);
        // The barrel in slot 2 is removed, and the fire ball gets the first free fire slot, 1,
        // whatever slot the barrel had.
        g.move_barrels();
        EXPECT_EQ(g.barrel_y[2], 0);
        EXPECT_EQ(g.fire_y[1], -1);
        // Taken after the barrel's step, so that the difference shows only the 2 points for the
        // launch.
        const int score = g.score_now;
        rig.next_draw(c.low, 0.5f);
        g.move_fire_balls();
        EXPECT_EQ(g.score_now, score + 2);
        // Only a low draw with the player on the floor sends the ball out along the floor at level
        // 0. With the player on level 2 even a low draw starts it on level 1.
        EXPECT_EQ(g.fire_x[1], c.x);
        EXPECT_EQ(g.fire_y[1], c.y);
        EXPECT_EQ(g.fire_level[1], c.level);
        g.xor_fire_ball(1);
    }
    // The barrel is still used up when no fire slot is free.
    g.fire_y.fill(77);  // all busy: nothing comes out
    set_barrel(2, 12, 168, 0, 4, trog::kPastGirderEnd);
    g.move_barrels();
    EXPECT_EQ(g.barrel_y[2], 0);
    EXPECT_EQ(g.fire_y, (trog::Slots{77, 77, 77, 77, 77, 77}));
}

TEST_F(Hazards, ClimbingFireBallsGoUpLaddersAndEndsAndLeavePlay) {
    // stage, level, x, dx, low draw; then fire_y is 0 (gone), -1 (again) or the mode, level, dx, x
    struct Case {
        const char* what;
        int stage, level, x, dx;
        bool low;
        int gone, mode, new_level, new_dx, new_x;
    };
    // Fire balls climb, so a ladder or a girder's end raises the level by one. At 168 - 4 = 164
    // the ball is pulled to the ladder at 165. Leaving play frees the slot in stage 1, but in
    // stage 2 the ball is marked -1 and starts again.
    const Case cases[] = {
        {"ladder at 40 from the floor", 1, 0, 36, 4, true, 1, trog::kOnLadder, 1, 4, 40},
        {"high draw passes it", 1, 0, 36, 4, false, 1, trog::kOnGirder, 0, 4, 40},
        {"ladder on level 2 turns", 1, 2, 168, -4, true, 1, trog::kOnLadder, 3, 4, 165},
        {"no ladder up from level 4", 1, 4, 158, -4, true, 1, trog::kOnGirder, 4, -4, 154},
        {"rises at level 1's right end", 1, 1, 292, 4, false, 1, trog::kPastGirderEnd, 2, -4, 296},
        {"floor exit, stage 1", 1, 0, 292, 4, false, 0, trog::kOnGirder, 0, 0, 0},
        {"floor exit, stage 2", 2, 0, 268, 4, false, -1, trog::kOnGirder, 0, 0, 0},
        {"ape's end, stage 1", 1, 4, 113, -4, false, 0, trog::kOnGirder, 0, 0, 0},
        {"ape's end, stage 2", 2, 4, 113, -4, false, -1, trog::kOnGirder, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.stage = c.stage;
        // The stage number is changed by hand here, so the exit has to be set to match it: 292 + 4
        // passes 293, and 268 + 4 passes 270.
        g.fire_exit_x = c.stage == 1 ? 293 : 270;
        const int y = g.fire_floor[trog::Game::hazard_column(c.x, c.dx)][c.level];
        set_fire(1, c.x, y, c.level, c.dx, trog::kOnGirder);
        rig.next_draw(c.low);
        g.move_fire_balls();
        // A ball that left play has already been erased, so drawing it again would put an image on
        // the screen. Only its slot is cleared, which also cancels a waiting restart.
        if (c.gone != 1) {
            EXPECT_EQ(g.fire_y[1], c.gone);
            g.fire_y[1] = 0;
            continue;
        }
        EXPECT_EQ(g.fire_mode[1], c.mode);
        EXPECT_EQ(g.fire_level[1], c.new_level);
        EXPECT_EQ(g.fire_dx[1], c.new_dx);
        EXPECT_EQ(g.fire_x[1], c.new_x);
        // Off the girder the ball rises 4 pixels at once; on it, the height comes from the floor
        // table at the new x.
        EXPECT_EQ(g.fire_y[1],
                  c.mode != trog::kOnGirder
                      ? y - 4
                      : g.fire_floor[trog::Game::hazard_column(c.new_x, c.dx)][c.level]);
        g.xor_fire_ball(1);
        g.fire_y[1] = 0;
    }
}

TEST_F(Hazards, ThrownFireBallsHeadForThePlayerAboutFourPixelsAStep) {
    // player at launch: the step per move
    struct Case {
        int px, py, dx, dy;
    };
    // The last: a player jumping right beside the ape's hand would give no step count at all.
    for (const Case c :
         {Case{30, 40, -4, 1}, Case{200, 150, 2, 4}, Case{120, 176, 0, 4}, Case{122, 14, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << "player at " << c.px << "," << c.py);
        g.player_x = c.px;
        g.player_y = c.py;
        // Level -1 marks a thrown ball, and y -1 makes the next move launch it from (120, 12).
        g.fire_level[3] = -1;
        g.fire_y[3] = -1;
        g.move_fire_balls();
        EXPECT_EQ(g.fire_x[3], 120);
        EXPECT_EQ(g.fire_y[3], 12);
        // The direction is fixed at launch in whole pixels. A player at (200, 150) is 80 to the
        // right and 138 below, which gives 2 across and 4 down per move. For the player at (122,
        // 14) the whole distance, 2 and 2, is one step.
        EXPECT_EQ(g.fire_dx[3], c.dx);
        EXPECT_EQ(g.fire_mode[3], c.dy);
        g.move_fire_balls();
        EXPECT_EQ(g.fire_x[3], 120 + c.dx);
        EXPECT_EQ(g.fire_y[3], 12 + c.dy);
        g.xor_fire_ball(3);
        g.fire_y[3] = 0;
    }
    // One step takes x from 298 to 302. The vertical step is 0, so only the side limit can end the
    // ball.
    set_fire(3, 298, 100, -1, 4, 0);  // leaves the area past x 301
    g.move_fire_balls();
    EXPECT_EQ(g.fire_y[3], 0);
}

TEST_F(Hazards, FireBallsBurnBarrelsTheyTouch) {
    // barrel x, y and mode, whether it burns, next to a fire ball at (100, 100)
    struct Case {
        int x, y, mode;
        bool burns;
    };
    for (const Case c :
         {Case{110, 98, trog::kOnGirder, true}, Case{111, 98, trog::kOnGirder, false},
          Case{90, 98, trog::kOnGirder, true}, Case{89, 98, trog::kOnGirder, false},
          Case{100, 114, trog::kOnGirder, true}, Case{100, 115, trog::kOnGirder, false},
          Case{100, 90, trog::kOnGirder, true}, Case{100, 89, trog::kOnGirder, false},
          Case{114, 100, trog::kOnLadder, true}, Case{115, 100, trog::kOnLadder, false},
          Case{78, 100, trog::kOnLadder, true}, Case{77, 100, trog::kOnLadder, false}}) {
        SCOPED_TRACE(testing::Message() << "barrel at " << c.x << "," << c.y << " mode " << c.mode);
        set_fire(1, 100, 100, 2, -4, trog::kOnGirder);
        set_barrel(4, c.x, c.y, 2, 4, c.mode);
        // Around the ball at (100, 100) a rolling barrel burns from x 90 to 110 and from y 90 to
        // 114. On a ladder, where the wider front view is drawn, the range is x 78 to 114.
        g.burn_barrels();
        EXPECT_EQ(g.barrel_y[4] == 0, c.burns);
        // A burnt barrel has been erased already; one that survived still has to be.
        if (!c.burns) g.xor_barrel(4);
        g.barrel_y[4] = 0;
        g.xor_fire_ball(1);
        g.fire_y[1] = 0;
    }
}

TEST_F(Hazards, HitWindowsOfRollingBarrelsAndFireBalls) {
    rig.place(100, 1);
    const int col = trog::Game::column_of(100);
    // Values on both sides of each limit: with the player at x 100, a hazard hits from x 92 to
    // 116.
    for (int offset : {-17, -16, 0, 8, 9}) {
        SCOPED_TRACE(testing::Message() << "player_x - hazard x = " << offset);
        const bool hit = offset >= -16 && offset <= 8;
        // Set back each time, since the state left by a hit would hide the next result.
        g.player_state = trog::kPlaying;
        set_barrel(1, 100 - offset, g.barrel_floor[col][1], 1, -4, trog::kOnGirder);
        g.check_collisions();
        EXPECT_EQ(g.player_state, hit ? trog::kHit : trog::kPlaying) << "barrel";
        g.xor_barrel(1);
        g.barrel_y[1] = 0;

        g.player_state = trog::kPlaying;
        set_fire(1, 100 - offset, g.fire_floor[col][1], 1, 4, trog::kOnGirder);
        g.check_collisions();
        EXPECT_EQ(g.player_state, hit ? trog::kHit : trog::kPlaying) << "fire ball";
        g.xor_fire_ball(1);
        g.fire_y[1] = 0;
    }
}

TEST_F(Hazards, DuringAJumpOnlyTheLowPartsCanBeHitAndOverlapEarnsBonuses) {
    rig.place(100, 1);
    const int y0 = g.player_y;
    const int col = trog::Game::column_of(100);
    g.jumping = 1;
    // height above the start, hazard, whether it hits
    struct Case {
        int height;
        bool fire;
        bool hits;
    };
    for (const Case c :
         {Case{4, false, true}, Case{5, false, false}, Case{8, true, true}, Case{9, true, false}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << (c.fire ? " fire" : " barrel"));
        g.player_state = trog::kPlaying;
        g.jump_bonus = 0;
        // The height is set directly instead of being reached by jump steps, so that each limit is
        // met exactly: a barrel is cleared from 5 pixels up, a fire ball only from 9.
        g.player_y = y0 - c.height;
        if (c.fire)
            g.fire_y[2] = g.fire_floor[col][1], g.fire_x[2] = 100, g.fire_level[2] = 1;
        else
            g.barrel_y[2] = g.barrel_floor[col][1], g.barrel_x[2] = 100, g.barrel_level[2] = 1;
        g.check_collisions();
        EXPECT_EQ(g.player_state == trog::kHit, c.hits);
        // The bonus depends on the overlap alone and is noted even when the hazard also hits.
        EXPECT_EQ(g.jump_bonus, c.fire ? 20 : 10);
        g.fire_y[2] = g.barrel_y[2] = 0;
    }
    // Another level's barrel within reach earns nothing but still hits.
    g.player_state = trog::kPlaying;
    g.jump_bonus = 0;
    g.player_y = y0 - 14;
    g.barrel_y[2] = y0 - 14, g.barrel_x[2] = 100, g.barrel_level[2] = 2;
    g.check_collisions();
    EXPECT_EQ(g.jump_bonus, 0);
    EXPECT_EQ(g.player_state, trog::kHit);
}

TEST_F(Hazards, BonusesReachTheScoreAtTheLanding) {
    rig.place(100, 0);
    g.jump_key();
    g.jump_bonus = 30;
    // The jump lasts 11 steps, and the 30 points reach the score only with its end.
    for (int i = 0; i < 11; ++i) g.jump_step();
    EXPECT_EQ(g.score_now, 30);
}

TEST_F(Hazards, StageOneIsWonOnTheFirstStepUpToThePlatform) {
    rig.place(156, 4);
    // One step up already counts as level 5, but the win and its 500 points come from
    // check_collisions.
    g.climb_up();
    EXPECT_EQ(g.player_level, 5);
    g.check_collisions();
    EXPECT_EQ(g.player_state, trog::kStageWon);
    EXPECT_EQ(g.score_now, 500);
}

TEST(StageTwoHazards, HolesAndTheThrowingApe) {
    Rig rig;
    rig.stage_two();
    trog::Game& g = rig.game;
    // The ape throws nothing until fire_delay has run out; then the second climbing ball comes too.
    EXPECT_EQ(g.fire_delay, 4);
    EXPECT_EQ(g.fire_y, (trog::Slots{0, 0, -1, 0, 0, 0}));
    // Takes out the ball that waits from the start of the stage, so that the turns below begin
    // with every slot free.
    g.fire_y[2] = 0;
    for (int turn = 1; turn <= 5; ++turn) {
        // 68 calls are one full round of the ape, with a single turn on the right. Three such
        // turns throw nothing; the fourth fills slots 1 and 4, the fifth adds slot 3.
        for (int i = 0; i < 68; ++i) g.move_ape();
        SCOPED_TRACE(testing::Message() << "right turn " << turn);
        const trog::Slots expected = turn < 4    ? trog::Slots{0, 0, 0, 0, 0, 0}
                                     : turn == 4 ? trog::Slots{0, -1, 0, 0, -1, 0}
                                                 : trog::Slots{0, -1, 0, -1, -1, 0};
        EXPECT_EQ(g.fire_y, expected);
    }
    // With no fire ball left, the hits below can come only from the holes.
    g.fire_y.fill(0);

    // level, x, jumping: hit, bonus 15, or nothing
    struct Case {
        int level, x;
        bool jumping;
        int state, bonus;
    };
    for (const Case c :
         {Case{2, 164, false, trog::kHit, 0}, Case{2, 154, false, trog::kHit, 0},
          Case{2, 153, false, trog::kPlaying, 0}, Case{2, 164, true, trog::kPlaying, 15},
          Case{4, 130, false, trog::kHit, 0}, Case{4, 131, false, trog::kPlaying, 0},
          Case{4, 98, false, trog::kHit, 0}, Case{0, 189, false, trog::kHit, 0}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " x " << c.x);
        g.player_state = trog::kPlaying;
        g.jump_bonus = 0;
        g.jumping = c.jumping;
        g.player_level = c.level;
        g.player_x = c.x;
        g.move_busy = 0;
        // On level 2 the hole catches a player at x 154 but not at 153, and on level 4 at 130 but
        // not at 131. Jumping over it at 164 gives 15 points instead of a hit.
        g.check_collisions();
        EXPECT_EQ(g.player_state, c.state);
        EXPECT_EQ(g.jump_bonus, c.bonus);
    }
}

}  // namespace
