// The rock's bounces and the creature's chase.
#include "rig.h"

namespace boxhops::test {
namespace {

// Row comes first here, while put_figure() takes the column first. Exact float comparison works
// because the positions compared are whole numbers or halves, which binary holds exactly.
struct Pos {
    float row, col;
    bool operator==(const Pos&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pos& p) {
    return o << "(row " << p.row << ", col " << p.col << ")";
}

TEST(Rock, FirstBouncesAfterSetUpThenARandomTurn) {
    Rig rig;
    rig.start_level();
    EXPECT_EQ((Pos{rig.game.rock_row, rig.game.rock_col}), (Pos{2, 7}));
    rig.tones();
    // A bounce takes two calls: from (2, 7) up to (1.5, 7.5), then 1.5 rows down and half a column
    // further to (3, 8), one row lower in all.
    rig.game.move_rock();
    EXPECT_EQ((Pos{rig.game.rock_row, rig.game.rock_col}), (Pos{1.5f, 7.5f}));
    rig.game.move_rock();
    EXPECT_EQ((Pos{rig.game.rock_row, rig.game.rock_col}), (Pos{3, 8}));
    EXPECT_TRUE(rig.tones().empty()) << "no bounce note before the rock comes down";
    rig.game.move_rock();
    EXPECT_EQ(rig.game.rock_row, 2.5f);
    EXPECT_EQ(rig.game.rock_apex_row, 2.5f);
    EXPECT_TRUE(rig.game.rock_col == 7.5f || rig.game.rock_col == 8.5f) << rig.game.rock_col;
    const auto tones = rig.tones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(octave_of(tones[0], kTopA), 0);
}

TEST(Rock, BouncesGoLeftTwiceAsOftenAsRight) {
    Rig rig;
    rig.start_level();
    int left = 0, right = 0;
    for (int i = 0; i < 1500; ++i) {
        // Each pass puts the rock back to the state of having just come down, a change of 1.5
        // rows, since that is when the next side is drawn by chance.
        rig.game.rock_row = 3;
        rig.game.rock_col = 6;
        rig.game.rock_drow = 1.5f;
        rig.game.rock_dcol = 0.5f;
        rig.game.move_rock();
        (rig.game.rock_dcol < 0 ? left : right)++;
    }
    // With 1500 bounces the share has a standard deviation of about 0.012, so 0.05 allows some
    // four of them.
    EXPECT_NEAR(left / 1500.0, 2.0 / 3.0, 0.05);
    EXPECT_GT(right, 0);
}

TEST(Rock, FromRowSevenItBouncesOnceBelowThePyramidThenStartsOnTheTopCube) {
    // The rock in the second rig is not moved, which makes that screen, once its rock is removed,
    // the picture to compare with.
    Rig rig, plain;
    for (Rig* r : {&rig, &plain}) {
        r->start_level();
        // With the player left on the top cube, the last move_rock() would find a hit instead of a
        // bounce.
        r->stand(4, 5);  // away from the top cube
    }
    rig.place_rock(6, 3);
    rig.game.rock_drow = 1.5f;  // just come down on the bottom row
    rig.game.move_rock();
    rig.game.move_rock();
    EXPECT_EQ(rig.game.rock_row, 7) << "on the air below the pyramid";
    const float col7 = rig.game.rock_col;
    rig.game.move_rock();
    EXPECT_EQ(rig.game.rock_row, 6.5f);
    EXPECT_EQ(std::abs(rig.game.rock_col - col7), 0.5f);
    rig.game.move_rock();
    EXPECT_EQ((Pos{rig.game.rock_row, rig.game.rock_col}), (Pos{1, 6}));
    // Drawn on the top cube: removing it there leaves the screen without a rock.
    rig.game.put_figure(rig.game.rock_image, kRockAt, 6, 1);
    plain.game.put_figure(plain.game.rock_image, kRockAt, 7, 2);
    EXPECT_EQ(differences(rig.screen(), plain.screen()), 0);
    rig.game.put_figure(rig.game.rock_image, kRockAt, 6, 1);
    rig.game.move_rock();
    EXPECT_EQ(rig.game.rock_row, 0.5f) << "the first bounce from the top";
}

TEST(Rock, HitsWhereItWasAFrameAgoNotWhereItArrives) {
    Rig rig;
    rig.start_level();
    rig.stand(3, 8);
    rig.game.move_rock();  // to the apex (1.5, 7.5)
    rig.game.move_rock();  // onto the player's cube
    EXPECT_EQ((Pos{rig.game.rock_row, rig.game.rock_col}), (Pos{3, 8}));
    EXPECT_EQ(rig.game.game_ended, 0);
    rig.game.move_rock();
    EXPECT_EQ(rig.game.game_ended, 1);
}

// The direction the creature chooses at a whole position.
struct Choice {
    float dcol, drow;
};
// Sets the fields and draws nothing, so cases can share one rig. The value 0.75 is no result that
// the tests expect, so a change left unwritten would show.
Choice choose(Rig& rig, Pos creature, Pos player) {
    rig.game.creature_row = creature.row;
    rig.game.creature_col = creature.col;
    rig.game.player_row = player.row;
    rig.game.player_col = player.col;
    rig.game.creature_dcol = rig.game.creature_drow = 0.75f;  // must be overwritten
    rig.game.choose_creature_direction();
    return {rig.game.creature_dcol, rig.game.creature_drow};
}

TEST(Creature, ElsewhereItStepsDiagonallyTowardThePlayer) {
    struct Case {
        Pos creature, player;
        float dcol, drow;
    };
    Rig rig;
    constexpr float s = 0.25f;
    // The player's row and column decide the two signs separately: from (5, 6) toward (3, 8) the
    // column grows and the row shrinks. Half positions of a player in mid-hop count too, and equal
    // positions give no movement.
    for (const Case& c : {Case{{5, 6}, {3, 8}, s, -s}, Case{{5, 6}, {6, 1}, -s, s},
                          Case{{2, 5}, {6, 11}, s, s}, Case{{4, 9}, {1, 6}, -s, -s},
                          Case{{4, 5}, {2.5f, 5.5f}, s, -s}, Case{{3, 4}, {3, 4}, 0, 0}}) {
        const Choice got = choose(rig, c.creature, c.player);
        EXPECT_EQ(got.dcol, c.dcol) << c.creature << " toward " << c.player;
        EXPECT_EQ(got.drow, c.drow) << c.creature << " toward " << c.player;
    }
}

TEST(Creature, InTheSameColumnOrRowItStepsTowardThePlayerToARandomSide) {
    struct Case {
        const char* what;
        Pos creature, player;
        bool col_fixed;  // which change is fixed (the other is random)
        float fixed;     // its value
        float usual;     // the random change's value two times in three
    };
    constexpr float s = 0.5f;
    // In a shared column the row change is fixed and the side leans to the same sign: right when
    // going down, left when going up. In a shared row the column change is fixed and the creature
    // leans upward.
    for (const Case& c : {Case{"column, above", {2, 6}, {5, 6}, false, s, s},
                          Case{"column, below", {5, 6}, {2, 6}, false, -s, -s},
                          Case{"row, player right", {4, 3}, {4, 9}, true, s, -s},
                          Case{"row, player left", {4, 9}, {4, 3}, true, -s, -s}}) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.game.creature_speed = s;
        int usual = 0;
        constexpr int kTrials = 1500;
        for (int i = 0; i < kTrials; ++i) {
            const Choice got = choose(rig, c.creature, c.player);
            const float fixed = c.col_fixed ? got.dcol : got.drow;
            const float random = c.col_fixed ? got.drow : got.dcol;
            ASSERT_EQ(fixed, c.fixed);
            ASSERT_TRUE(random == s || random == -s) << random;
            usual += random == c.usual;
        }
        EXPECT_NEAR(usual / static_cast<double>(kTrials), 2.0 / 3.0, 0.05);
    }
}

// Both stand in row 6, where the random choice between up and down gives way to up. If down came
// one time in three, 300 trials would hardly miss it. A player below row 6 still draws the
// creature down, as the clipping test shows.
TEST(Creature, NeverStepsDownFromTheBottomRow) {
    Rig rig;
    for (int i = 0; i < 300; ++i) {
        const Choice got = choose(rig, {6, 1}, {6, 11});
        ASSERT_EQ(got.drow, -0.25f);
        ASSERT_EQ(got.dcol, 0.25f);
    }
}

TEST(Creature, SpeedByLevelSetsTheFramesOfOneDiagonalStep) {
    struct Case {
        float finished_level;
        float speed;
        int frames;
    };
    for (const Case& c :
         {Case{1, 0.25f, 4}, Case{2, 0.5f, 2}, Case{6, 0.5f, 2}, Case{7, 1, 1}, Case{9, 1, 1}}) {
        SCOPED_TRACE("after level " + std::to_string(c.finished_level));
        Rig rig;
        rig.start_level();
        rig.game.level = c.finished_level;
        // The speed before the change is 0.25 for levels 1 and 2 and 0.5 after them, so finishing
        // level 2 must double it to 0.5 and finishing level 7 must double it to 1.
        rig.game.creature_speed = c.finished_level > 2 ? 0.5f : 0.25f;
        rig.game.level_complete();
        EXPECT_EQ(rig.game.creature_speed, c.speed);
        rig.press(pc::Scan::Space);
        rig.game.legend_screen();
        rig.game.start_game();
        int frames = 0;
        // The step comes before the test because the creature starts on a whole row. Speed 0.25
        // needs 4 frames for one row; the limit of 10 ends the loop if no whole row comes.
        do {
            rig.game.move_creature();
            ++frames;
        } while (!whole(rig.game.creature_row) && frames < 10);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(rig.game.creature_row, 4) << "one step up toward the player on the top cube";
        EXPECT_EQ(std::abs(rig.game.creature_col - 6), 1);
    }
}

TEST(Creature, PartlyOffTheScreenItIsClippedAndStillErasesCleanly) {
    struct Case {
        const char* what;
        Pos from, player;
        float speed;
        Pos off;  // where the figure is partly off the screen
    };
    // The first case keeps the preset change, as it starts from a half position. The second starts
    // on a whole one and chooses anew: toward (6.5, 5.5) at speed 1 gives (7, 6).
    for (const Case& c : {Case{"above, beside the top cube", {0.5f, 4.5f}, {1, 6}, 0.5f, {0, 5}},
                          Case{"below, from level 8", {6, 5}, {6.5f, 5.5f}, 1, {7, 6}}}) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.start_level();
        rig.game.creature_speed = c.speed;
        rig.stand(c.player.row, c.player.col);
        rig.place_creature(c.from.row, c.from.col);
        rig.game.creature_dcol = 0.5f;  // on its way up and right (a whole position chooses anew)
        rig.game.creature_drow = -0.5f;
        rig.game.put_figure(rig.game.creature_image, kCreatureAt, c.from.col, c.from.row);
        const Screen without = rig.screen();
        rig.game.put_figure(rig.game.creature_image, kCreatureAt, c.from.col, c.from.row);

        rig.game.move_creature();
        EXPECT_EQ((Pos{rig.game.creature_row, rig.game.creature_col}), c.off);
        EXPECT_GT(differences(rig.screen(), without), 20) << "the visible part is drawn";
        // If drawing and erasing clipped the figure differently, this would leave pixels behind.
        rig.game.put_figure(rig.game.creature_image, kCreatureAt, c.off.col, c.off.row);
        EXPECT_EQ(differences(rig.screen(), without), 0);
    }
}

}  // namespace
}  // namespace boxhops::test
