// The player's hops, the top and bottom edges, elevator rides, falls, hits and the hop keys.
#include "rig.h"

namespace boxhops::test {
namespace {

// A level with the rock and the creature parked where no case below goes.
struct PlayerRig : Rig {
    // start_level() comes first, as it sets up the figures that are then moved. Emptying the notes
    // comes last, so a test counts its own notes from zero.
    PlayerRig() {
        start_level();
        place_rock(7, 6);
        place_creature(5, 10);
        tones();  // forget what the set-up sounded
    }
    // draw_player() XORs the figure, so the first call removes it and the second restores it. The
    // player must be on the screen when this is called, or the copy would show the figure instead.
    Screen without_player() {
        game.draw_player();
        Screen out = screen();
        game.draw_player();
        return out;
    }
};

TEST(Player, FourHopsTakeTwoHalvesOfSevenAndThirteenPixels) {
    struct Case {
        std::string_view key;
        float mid_col, mid_row, col, row;
        int dx, dy;  // the figure's move per half-hop
    };
    for (const Case& c :
         {Case{"U", 5.5f, 2.5f, 5, 2, -7, -13}, Case{"I", 6.5f, 2.5f, 7, 2, 7, -13},
          Case{"Z", 5.5f, 3.5f, 5, 4, -7, 13}, Case{"X", 6.5f, 3.5f, 7, 4, 7, 13}}) {
        SCOPED_TRACE(std::string(c.key));
        PlayerRig rig;
        rig.stand(3, 6);
        const Screen before = rig.without_player();

        rig.step(c.key);
        EXPECT_EQ(rig.game.player_col, c.mid_col);
        EXPECT_EQ(rig.game.player_row, c.mid_row);
        EXPECT_EQ(rig.game.player_dcol, c.mid_col - 6);
        EXPECT_EQ(rig.game.player_drow, c.mid_row - 3);
        // XORing the figure at the expected point must cancel it. For "U" that is (124, 60), and a
        // figure drawn elsewhere would leave both copies showing.
        rig.services.draw.put_block(131 + c.dx, 73 + c.dy,
                                    rig.game.player_image);  // start point (131,73)
        EXPECT_EQ(differences(rig.screen(), before), 0) << "the figure is not where it should be";
        // Undoes the check, so the second half of the hop begins with the figure on the screen.
        rig.services.draw.put_block(131 + c.dx, 73 + c.dy, rig.game.player_image);

        rig.step("");  // the main loop's second call, with no key
        EXPECT_EQ(rig.game.player_col, c.col);
        EXPECT_EQ(rig.game.player_row, c.row);
        EXPECT_EQ(rig.game.player_dcol, 0);
        EXPECT_EQ(rig.game.player_drow, 0);
        EXPECT_EQ(rig.game.board[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)],
                  kCellFilled);
        EXPECT_EQ(rig.game.filled_count, 1);
        EXPECT_EQ(rig.game.game_ended, 0);

        const auto tones = rig.tones();
        ASSERT_EQ(tones.size(), 2u);
        EXPECT_EQ(octave_of(tones[0], kTopA), 2) << "take-off";
        EXPECT_EQ(octave_of(tones[1], kTopA), 3) << "landing";
    }
}

TEST(Player, HopUpFromTheTopCubeIsCancelledAfterTheTakeOff) {
    for (std::string_view key : {"U", "I"}) {
        SCOPED_TRACE(std::string(key));
        PlayerRig rig;
        const Screen before = rig.screen();
        rig.step(key);
        EXPECT_EQ(rig.game.player_col, 6);
        EXPECT_EQ(rig.game.player_row, 1);
        EXPECT_EQ(rig.game.player_dcol, 0);
        EXPECT_EQ(rig.game.player_drow, 0);
        EXPECT_EQ(rig.game.game_ended, 0);
        EXPECT_EQ(rig.game.board[1][6], kCellUnfilled);
        EXPECT_EQ(differences(rig.screen(), before), 0) << "the player is back on the top cube";
        const auto tones = rig.tones();
        ASSERT_EQ(tones.size(), 1u);
        EXPECT_EQ(octave_of(tones[0], kTopA), 2);
    }
}

// The fall drifts 0.12 columns a frame away from column 6. "U" from (2, 5) lands at (1, 4), and 27
// frames take the column down by 3.24 to 0.76.
TEST(Player, HopOntoAirFallsAwayFromTheMiddleAndEndsTheGame) {
    struct Case {
        float row, col;
        std::string_view key;
        int frames;        // drawn frames of the fall
        float last_col;    // where the drift ends
        int first_octave;  // of the first tick; the last is 0
    };
    for (const Case& c : {Case{6, 1, "Z", 15, -1.8f, 1}, Case{6, 11, "X", 15, 13.8f, 1},
                          Case{2, 5, "U", 27, 0.76f, 6}, Case{3, 8, "I", 26, 12.12f, 5},
                          Case{5, 2, "U", 21, -1.52f, 3}}) {
        SCOPED_TRACE(std::string(c.key) + " from row " + std::to_string(c.row));
        PlayerRig rig;
        rig.stand(c.row, c.col);
        const Screen before = rig.without_player();
        rig.step(c.key);
        rig.step("");
        EXPECT_EQ(rig.game.game_ended, 1);
        EXPECT_GT(rig.game.fall_row, 6);
        EXPECT_LT(rig.game.fall_row, 7);
        EXPECT_NEAR(rig.game.player_col, c.last_col, 1e-4);
        EXPECT_EQ(differences(rig.screen(), before), 0) << "the fallen player is off the screen";

        auto tones = rig.tones();
        ASSERT_GE(tones.size(), 2u);
        tones.erase(tones.begin(), tones.begin() + 2);  // take-off and landing
        // One tick sounds per drawn frame, so the notes count the frames. A fall that starts in
        // row 1 takes 27 and one from row 7 just 15.
        ASSERT_EQ(tones.size(), static_cast<std::size_t>(c.frames));
        EXPECT_EQ(octave_of(tones.front(), kTopC), c.first_octave);
        EXPECT_EQ(octave_of(tones.back(), kTopC), 0);
        for (std::size_t i = 1; i < tones.size(); ++i) EXPECT_LE(tones[i], tones[i - 1]);
    }
}

TEST(Player, ElevatorsRideToTheTopInSeventeenRisingStepsAndCharge) {
    struct Case {
        const char* side;
        float row, col;
        std::string_view key;
        float last_step;
    };
    // These hops end on the elevator cells of row 5, columns 12 and 0, instead of on air.
    for (const Case& c : {Case{"right", 6, 11, "I", 7}, Case{"left", 6, 1, "U", 4}}) {
        SCOPED_TRACE(c.side);
        PlayerRig rig;
        rig.game.level = 2;
        rig.game.score = 500;
        // A high score above the score shows that the charge leaves it alone: at level 2 the ride
        // takes 200 points, from 500 to 300.
        rig.game.high_score = 700;
        rig.stand(c.row, c.col);
        const Screen before = rig.without_player();
        rig.step(c.key);
        rig.step("");
        EXPECT_EQ(rig.game.player_col, 6);
        EXPECT_EQ(rig.game.player_row, 1);
        EXPECT_EQ(rig.game.ride_step, c.last_step);
        EXPECT_EQ(rig.game.score, 300);
        EXPECT_EQ(rig.game.high_score, 700);
        EXPECT_EQ(rig.game.board[1][6], kCellUnfilled) << "a ride does not fill the top cube";
        EXPECT_EQ(rig.game.game_ended, 0);
        rig.game.draw_player();
        EXPECT_EQ(differences(rig.screen(), before), 0) << "elevator home, nothing left behind";

        const auto tones = rig.tones();
        // Take-off and landing, then a G and an F for each step: 2 + 2 * 17 = 36 notes, with the
        // pair of step i starting at index 2 + 2 * i.
        ASSERT_EQ(tones.size(), 2u + 2 * kRideSteps);
        const std::array<int, kRideSteps> octaves{1, 1, 2, 2, 2, 2, 3, 3, 3,
                                                  3, 4, 4, 4, 4, 5, 5, 5};
        for (int i = 0; i < kRideSteps; ++i) {
            const auto k = static_cast<std::size_t>(2 + 2 * i);
            EXPECT_EQ(octave_of(tones[k], kTopG), octaves[static_cast<std::size_t>(i)])
                << "G " << i;
            EXPECT_EQ(octave_of(tones[k + 1], kTopF), octaves[static_cast<std::size_t>(i)])
                << "F " << i;
            EXPECT_NEAR(tones[k] / tones[k + 1], 6272.0 / 5588.0, 0.01);
        }
    }
}

// A key that is no hop acts like a landing where the player stands: it sounds the landing note and
// fills the cube if it is unfilled. The second key finds the cube filled, so count and score stay.
TEST(Player, NonHopKeyFillsAnUnfilledCubeAndOtherwiseOnlySounds) {
    PlayerRig rig;
    const Screen before = rig.screen();
    rig.step("u");  // a hop letter in lower case is not a hop
    EXPECT_EQ(rig.game.player_col, 6);
    EXPECT_EQ(rig.game.player_row, 1);
    EXPECT_EQ(rig.game.board[1][6], kCellFilled);
    EXPECT_EQ(rig.game.filled_count, 1);
    EXPECT_EQ(rig.game.score, 100);
    const Screen filled = rig.screen();
    EXPECT_GT(differences(filled, before), 100) << "the top face is painted";

    rig.step("A");
    EXPECT_EQ(rig.game.filled_count, 1);
    EXPECT_EQ(rig.game.score, 100);
    EXPECT_EQ(differences(rig.screen(), filled), 0);
    const auto tones = rig.tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(octave_of(tones[0], kTopA), 3);
    EXPECT_EQ(octave_of(tones[1], kTopA), 3);
}

TEST(Player, HitShakesTheStandingFigureWithFortyLowNotesAndEndsTheGame) {
    PlayerRig rig;
    rig.place_rock(1, 6);  // on the player's cube, where it was a frame ago
    rig.game.rock_dcol = 0.5f;
    rig.game.rock_drow = -0.5f;
    rig.game.rock_apex_row = 0.5f;
    rig.game.put_figure(rig.game.rock_image, kRockAt, 6, 1);
    // The player stays in this picture; the rock is taken off and then put back, since the move
    // below must remove it itself.
    const Screen without_rock = rig.screen();
    rig.game.put_figure(rig.game.rock_image, kRockAt, 6, 1);

    // The clock is read just before the move: 39 notes of 17 units and one tone of 15 make the 678
    // units that must pass at least.
    const std::uint64_t start = rig.machine.now();
    rig.game.move_rock();
    EXPECT_EQ(rig.game.game_ended, 1);
    EXPECT_EQ(rig.game.rock_row, 1) << "the rock does not move on";
    EXPECT_NEAR(rig.game.player_col, 6, 1e-5);
    EXPECT_EQ(differences(rig.screen(), without_rock), 0) << "the player stands, the rock is gone";
    // Foreground notes: the shake waits for all but the last of its 40 64th notes (each a tone of
    // 15 units and a rest of 2), and the last tone has started.
    EXPECT_GE(rig.machine.now() - start, (39u * 17u + 15u) * services::kClocksPerMusicUnit);

    const auto tones = rig.tones();
    ASSERT_EQ(tones.size(), 40u);
    // The notes alternate between C and B, so they are checked in pairs; B over C in one octave is
    // a ratio of about 1.888.
    for (std::size_t i = 0; i < tones.size(); i += 2) {
        EXPECT_EQ(octave_of(tones[i], kTopC), 1);
        EXPECT_EQ(octave_of(tones[i + 1], kTopB), 1);
        EXPECT_NEAR(tones[i + 1] / tones[i], 7902.0 / 4186.0, 0.01);
    }
}

TEST(Player, LandingOnTheCreatureCountsTheFillThenEndsTheGame) {
    PlayerRig rig;
    rig.place_creature(2, 5);
    rig.stand(3, 6);
    rig.game.draw_player();
    rig.game.put_figure(rig.game.creature_image, kCreatureAt, 5, 2);
    const Screen empty_cube = rig.screen();  // neither figure
    rig.game.put_figure(rig.game.creature_image, kCreatureAt, 5, 2);
    rig.game.draw_player();

    // The landing fills the cube first and looks for the creature after that, so the count and
    // score rise even though the game ends.
    rig.step("U");
    rig.step("");
    EXPECT_EQ(rig.game.game_ended, 1);
    EXPECT_EQ(rig.game.filled_count, 1);
    EXPECT_EQ(rig.game.score, 100);
    rig.game.put_figure(rig.game.creature_image, kCreatureAt, 5, 2);
    // Without the creature only the painted top face differs: the player is not drawn again.
    const Screen after = rig.screen();
    int painted = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const auto i = static_cast<std::size_t>(320 * y + x);
            if (after[i] == empty_cube[i]) continue;
            // The top face of the cube at row 2, column 5 is a rhombus around (130, 69), reaching
            // 15 pixels to each side and 9 up and down; a changed pixel outside it fails the test.
            EXPECT_LE(std::abs(x - 130) / 15.0 + std::abs(y - 69) / 9.0, 1.0) << x << "," << y;
            EXPECT_EQ(after[i], 3);
            ++painted;
        }
    // The rhombus has an area of about 270 pixels, but its edges had colour 3 before and so do not
    // count.
    EXPECT_GT(painted, 150);
}

TEST(Player, TheTwentyFirstFillEndsTheLevelBeforeAnyCollision) {
    PlayerRig rig;
    // Leaves one cube unfilled once the next line has run, so that the board agrees with a count
    // of 20 out of the 1 + 2 + 3 + 4 + 5 + 6 = 21 cubes.
    for (auto& row : rig.game.board)
        for (int& v : row)
            if (v == kCellUnfilled) v = kCellFilled;
    rig.game.board[2][5] = kCellUnfilled;
    rig.game.filled_count = 20;
    rig.place_creature(2, 5);
    rig.stand(3, 6);
    rig.step("U");
    // frame() is called directly for the phase it returns. The creature waits on the landing cube,
    // so a collision test made before the level check would set game_ended.
    EXPECT_EQ(rig.game.frame(), Phase::LevelComplete);
    EXPECT_EQ(rig.game.filled_count, 21);
    EXPECT_EQ(rig.game.game_ended, 0);
}

TEST(Player, CapsLockIsForcedOnAgainAtTheNextKey) {
    PlayerRig rig;
    rig.stand(3, 6);
    rig.machine.poke(0x40, pc::bda::kKbdFlags, 0);  // the user switched Caps Lock off
    rig.press(pc::Scan::X);
    EXPECT_EQ(rig.game.frame(), Phase::Play);
    EXPECT_EQ(rig.game.player_row, 3) << "a lower-case x is not a hop";
    // The handling of the first key turns the flag back on, too late for that key but in time for
    // the next, which hops half a row down.
    EXPECT_EQ(rig.machine.peek(0x40, pc::bda::kKbdFlags), pc::kbd_flag::kCapsLock);
    rig.press(pc::Scan::X);
    rig.game.frame();
    EXPECT_EQ(rig.game.player_row, 3.5f);
}

}  // namespace
}  // namespace boxhops::test
