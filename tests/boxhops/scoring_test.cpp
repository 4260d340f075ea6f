// Scores, the end of a level, the result screen and the answer to it.
#include "rig.h"

namespace boxhops::test {
namespace {

// Fills every cube of the level one by one, as landings would.
void fill_all(Rig& rig) {
    // Row r holds r cubes two columns apart, centred on column 6: row 1 has only column 6, and row
    // 6 has columns 1, 3, 5, 7, 9 and 11. That makes 21 cubes in all.
    for (int r = 1; r <= 6; ++r)
        for (int c = 7 - r; c <= 5 + r; c += 2) {
            // The position is set directly, with no drawing or hop, because fill_cube takes its
            // cube from these two fields.
            rig.game.player_row = static_cast<float>(r);
            rig.game.player_col = static_cast<float>(c);
            rig.game.fill_cube();
        }
}

// The four result lines as they stand on the screen.
void expect_result_lines(const Rig& rig, std::string_view high, std::string_view scored,
                         std::string_view filled, std::string_view level) {
    // Only as many cells are read as the expected text has, so a trailing space in it is checked
    // too, while whatever stands further right is not.
    EXPECT_EQ(rig.text(4, 9, static_cast<int>(high.size())), high);
    EXPECT_EQ(rig.text(8, 9, static_cast<int>(scored.size())), scored);
    EXPECT_EQ(rig.text(10, 9, static_cast<int>(filled.size())), filled);
    EXPECT_EQ(rig.text(12, 9, static_cast<int>(level.size())), level);
}

TEST(Scoring, LevelBonusIsCountedBeforeTheLevelRises) {
    struct Case {
        float level, score_before, score_after;
    };
    // The bonus is 1000 times the level just finished: 2100 + 1000, 7300 + 2000 and -500 + 5000.
    // Counting it after the rise would give 4100 in the first case.
    for (const Case& c : {Case{1, 2100, 3100}, Case{2, 7300, 9300}, Case{5, -500, 4500}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Rig rig;
        rig.start_level();
        rig.game.level = c.level;
        rig.game.score = c.score_before;
        rig.game.high_score = 1000;
        rig.game.filled_count = kCubes;
        rig.game.level_complete();
        EXPECT_EQ(rig.game.score, c.score_after);
        EXPECT_EQ(rig.game.level, c.level + 1);
        EXPECT_EQ(rig.game.high_score, std::max(1000.0f, c.score_after));
        EXPECT_EQ(rig.game.filled_count, 0);
        EXPECT_FALSE(rig.services.screen.graphics()) << "40-column text before the legend screen";
    }
}

TEST(Scoring, LevelEndPlaysThirtySixRisingPairs) {
    Rig rig;
    rig.start_level();
    // Drains the tones of the set-up, so that the next call returns only those of level_complete.
    rig.tones();
    rig.game.level_complete();
    const auto tones = rig.tones();
    // Must stop the test on failure, since the loop below indexes up to tones[71].
    ASSERT_EQ(tones.size(), 72u);
    // The octaves of one run of 18 pairs. The run is played twice, so pair 18 starts again at
    // octave 0.
    const std::array<int, 18> octaves{0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6};
    for (std::size_t i = 0; i < 36; ++i) {
        // octave_of rounds to the nearest octave, so small errors in the pitch do not matter:
        // about 131 Hz is 5 octaves below 4186 Hz and gives 1.
        EXPECT_EQ(octave_of(tones[2 * i], kTopC), octaves[i % 18]) << "C of pair " << i;
        EXPECT_NEAR(tones[2 * i + 1] / tones[2 * i], 4699.0 / 4186.0, 0.01) << "D of pair " << i;
    }
}

TEST(Scoring, ResultScreenShowsTheLinesInTheNumberFormat) {
    Rig rig;
    rig.start_level();
    rig.game.high_score = 3100;
    rig.game.score = -200;
    rig.game.filled_count = 5;
    rig.game.level = 3;
    // The answer has to be in the buffer before end_of_game starts waiting, as nothing else here
    // would press a key.
    rig.press(pc::Scan::N);
    EXPECT_EQ(rig.game.end_of_game(), Phase::Quit);
    // A minus sign takes the place of the blank before a positive number, and a blank follows the
    // number either way.
    expect_result_lines(rig, "HIGH SCORE: 3100 ", "YOU SCORED-200 POINTS", "YOU FILLED 5 SQUARES",
                        "YOU WERE AT LEVEL 3 ");
    EXPECT_EQ(rig.text(18, 4, 32), "DO YOU WISH TO PLAY AGAIN (Y/N)?");
}

TEST(Scoring, OnlyYOrNAnswersAndYStartsAFreshGameKeepingTheHighScore) {
    Rig rig;
    rig.start_level();
    // Each field gets a value that differs from that of a new game, so a reset that is left out
    // shows up below. The score stays under the high score.
    rig.game.high_score = 5000;
    rig.game.score = 4200;
    rig.game.level = 4;
    rig.game.filled_count = 7;
    rig.game.creature_speed = 0.5f;
    rig.game.game_ended = 1;
    // Y is queued last, so the four keys before it have to be read and passed over.
    for (pc::Scan k : {pc::Scan::A, pc::Scan::Space, pc::Scan::Enter, pc::Scan::U, pc::Scan::Y})
        rig.press(k);
    EXPECT_EQ(rig.game.end_of_game(), Phase::Play);
    EXPECT_EQ(rig.game.score, 0);
    EXPECT_EQ(rig.game.level, 1);
    EXPECT_EQ(rig.game.filled_count, 0);
    EXPECT_EQ(rig.game.creature_speed, 0.25f);
    EXPECT_EQ(rig.game.game_ended, 0);
    EXPECT_EQ(rig.game.high_score, 5000);
}

TEST(Scoring, WithCapsLockSwitchedOffTheAnswerCountsFromTheNextKey) {
    Rig rig;
    rig.start_level();
    rig.machine.poke(0x40, pc::bda::kKbdFlags, 0);  // switched off during the fall
    rig.press(pc::Scan::N);                         // arrives as "n": not an answer
    int retraces = 0;
    // The hook runs while end_of_game is waiting, which is the only way to press a key in the
    // middle of that call.
    rig.host.on = [&](pc::Machine& m) {
        if (++retraces == 10) rig.press(pc::Scan::N);
        if (retraces == 1000) {  // still waiting: end it with a capital, and fail below
            m.poke(0x40, pc::bda::kKbdFlags, pc::kbd_flag::kCapsLock);
            rig.press(pc::Scan::N);
        }
    };
    EXPECT_EQ(rig.game.end_of_game(), Phase::Quit);
    // Quit alone proves little, as the rescue at retrace 1000 gives it too. Fewer than 10 retraces
    // would mean that the first, small n was taken.
    EXPECT_GE(retraces, 10);
    EXPECT_LT(retraces, 1000) << "the second N was not taken";
}

TEST(Scoring, AGameOverTwoLevelsWithARideBelowZero) {
    // Level 1 filled, then on level 2 five cubes and more rides than fills, then a new game that
    // scores less: the result screens keep the best score and count the last level's cubes only.
    Rig rig;
    rig.start_level();
    fill_all(rig);
    // 21 cubes at 100 each on level 1. The level bonus then adds 1000.
    EXPECT_EQ(rig.game.score, 2100);
    rig.game.level_complete();
    EXPECT_EQ(rig.game.score, 3100);
    EXPECT_EQ(rig.game.high_score, 3100);
    rig.press(pc::Scan::Space);
    rig.game.legend_screen();
    rig.game.start_game();
    for (float col : {5.0f, 7.0f}) {
        rig.game.player_row = 2;
        rig.game.player_col = col;
        rig.game.fill_cube();
    }
    // A cube is worth 200 on level 2, so the two cubes of row 2 add 400 to 3100.
    EXPECT_EQ(rig.game.score, 3500);
    EXPECT_EQ(rig.game.high_score, 3500);
    for (int ride = 0; ride < 3; ++ride) {
        // The player has to be put back at the right end of the bottom row before each ride. The
        // two steps are the two halves of the hop off the edge.
        rig.stand(6, 11);
        rig.step("I");
        rig.step("");
    }
    // Each ride costs 200 on level 2: 3500 - 3 * 200. The high score does not follow the score
    // down.
    EXPECT_EQ(rig.game.score, 2900);
    EXPECT_EQ(rig.game.high_score, 3500);

    rig.press(pc::Scan::Y);
    ASSERT_EQ(rig.game.end_of_game(), Phase::Play);
    EXPECT_EQ(rig.text(10, 9, 20), "YOU FILLED 2 SQUARES");
    rig.game.start_game();
    rig.game.fill_cube();  // the top cube
    rig.stand(6, 1);
    rig.step("U");
    rig.step("");  // the left elevator
    rig.stand(6, 1);
    rig.step("U");
    rig.step("");
    // On level 1 the top cube gives 100 and the two rides take 100 each.
    EXPECT_EQ(rig.game.score, -100);
    rig.press(pc::Scan::N);
    EXPECT_EQ(rig.game.end_of_game(), Phase::Quit);
    expect_result_lines(rig, "HIGH SCORE: 3500 ", "YOU SCORED-100 POINTS", "YOU FILLED 1 SQUARES",
                        "YOU WERE AT LEVEL 1 ");
}

}  // namespace
}  // namespace boxhops::test
