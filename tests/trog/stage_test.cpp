// Scores, the falling tone, and the stage-2 scene: the block's path, the holes and the ladders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/trog/rig.h"

namespace {

using trog::test::Rig;

TEST(Score, LevelBonusesAndTheSpeedFactorRoundedDown) {
    // stage, score before, levels climbed to, speed as stored, stage-1 total: the result
    struct Case {
        int stage, score;
        std::vector<int> levels;
        int speed, stage_one, expected;
    };
    const Case cases[] = {
        {1, 500, {1, 2, 3, 4, 5}, 0, 0, 650},
        {1, 500, {1, 2, 3, 4, 5}, 4, 0, 390},
        {1, 10, {}, 1, 0, 9},
        {1, 0, {}, 2, 0, 0},
        {1, 7, {}, 4, 0, 4},  // 4.2
        {2, 0, {4}, 0, 650, 635},
        {2, 0, {4}, 1, 0, -14},  // -13.5 goes down to -14
        {2, -1, {}, 4, 0, -1},
        {2, 500, {1, 2, 3, 4, 5}, 0, 100, 450},
        {2, 0, {5}, 3, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " score " << c.score << " speed "
                                        << c.speed << " levels " << c.levels.size());
        Rig rig;
        trog::Game& g = rig.game;
        g.stage = c.stage;
        g.score_now = c.score;
        g.speed = c.speed;
        g.stage_one_score = c.stage_one;
        for (int level : c.levels) g.level_reached[level] = 1;
        g.score_stage();
        EXPECT_EQ(g.score_now, c.expected);
    }
}

// One fall step sounds for a 1/32 note: at tempo 120, 36 units of 2048 clocks.
constexpr std::uint64_t kFallStepClocks = 36 * 2048;

TEST(Fall, FromThePlatformTakes45StepsDownToNote30) {
    Rig rig;
    rig.stage_one();
    trog::Game& g = rig.game;
    g.player_y = 0;
    g.start_fall();
    int steps = 0;
    const std::uint64_t start = rig.machine.now();
    while (g.player_y <= 176 && steps < 100) {
        g.fall_step();
        ++steps;
    }
    EXPECT_EQ(steps, 45);
    EXPECT_EQ(g.fall_note, 30);
    // The first note, 74, is C# of octave 6; the last, 30, F of octave 2.
    double first = 0, last = 0;
    for (const pc::SpeakerEvent& e : rig.machine.speaker.timeline()) {
        if (e.frequency == 0) continue;
        if (first == 0) first = e.frequency;
        last = e.frequency;
    }
    EXPECT_NEAR(first, 4435, 2);
    EXPECT_NEAR(last, 349, 2);
    // Foreground notes: the steps follow each other no faster than one note each.
    EXPECT_GE(rig.machine.now() - start, 44 * kFallStepClocks);
}

TEST(Fall, WithTheSoundOffTakesTheSameTimeInSilence) {
    Rig rig;
    rig.stage_one();
    trog::Game& g = rig.game;
    g.sound_switch = -1;
    g.player_y = 0;
    g.start_fall();
    g.fall_step();  // the first rest starts at once
    const std::uint64_t start = rig.machine.now();
    for (int i = 0; i < 10; ++i) g.fall_step();
    const std::uint64_t took = rig.machine.now() - start;
    EXPECT_NEAR(static_cast<double>(took), 10.0 * kFallStepClocks, kFallStepClocks / 4.0);
    for (const pc::SpeakerEvent& e : rig.machine.speaker.timeline()) EXPECT_EQ(e.frequency, 0);
}

class StageTwo : public testing::Test {
  protected:
    StageTwo() : g(rig.game) { rig.stage_two(); }
    Rig rig;
    trog::Game& g;
};

TEST_F(StageTwo, TheBlockEndsBesideTheCottageAndTheCrossedLaddersAreClosed) {
    EXPECT_EQ(g.block_x, 199);
    EXPECT_EQ(g.block_y, 176);
    EXPECT_EQ(g.ladder_up_a, (trog::LevelRow{40, 60, 36, 0, 154, 0}));
    EXPECT_EQ(g.ladder_up_b, (trog::LevelRow{0, 268, 0, 256, 0, 0}));
    EXPECT_EQ(g.ladder_down_a, (trog::LevelRow{0, 40, 60, 36, 0, 154}));
    EXPECT_EQ(g.ladder_down_b, (trog::LevelRow{0, 0, 268, 0, 256, 0}));
    EXPECT_EQ(g.floor_right_limit, 270);
    EXPECT_EQ(g.fire_exit_x, 270);
    EXPECT_EQ(g.player_x, 134);
    EXPECT_EQ(g.player_level, 5);
    EXPECT_EQ(g.fire_level, (trog::Slots{0, -1, 0, -1, 0, -1}));
    EXPECT_EQ(g.img_player, g.img_carrier);
    EXPECT_EQ(g.img_ape_load, g.img_ape_fire);
    // At the block's tone a step, its last note was 84 - 78 = 6; the stage then starts at 75.
    EXPECT_EQ(g.fall_note, 75);
}

// The block's band cuts through all five rows of each girder at gap_x, and the girder is still
// there just outside the player's hit window (10 pixels, 16 on level 4).
TEST_F(StageTwo, TheHolesInTheGirdersAreWhereTheGapTableSays) {
    auto rows_at = [&](int x, int level) {
        const int top = g.girder_top[trog::Game::column_of(x)][level];
        std::string colours;
        for (int y = top - 1; y <= top + 5; ++y)
            colours += char('0' + rig.services.draw.pixel(x, y));
        return colours;
    };
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        const int gap = g.gap_x[level];
        const int w = level == 4 ? 16 : 10;
        EXPECT_EQ(rows_at(gap, level), "0000000") << "at x " << gap;
        EXPECT_NE(rows_at(gap - w - 2, level), "0000000") << "at x " << gap - w - 2;
        EXPECT_NE(rows_at(gap + w + 2, level), "0000000") << "at x " << gap + w + 2;
    }
    // The floor keeps its top row; the fire where the block landed lies over x 200-216.
    EXPECT_EQ(rig.services.draw.pixel(209, 196), 1);
    EXPECT_EQ(rig.services.draw.pixel(208, 192), 2);
}

TEST_F(StageTwo, TheStageOnePlayerIsGoneFromTheTopLadder) {
    // The walker is colour 3; the ladder and girder under it are colours 1 and 2.
    int brown = 0;
    for (int y = 20; y <= 42; ++y)
        for (int x = 150; x <= 178; ++x) brown += rig.services.draw.pixel(x, y) == 3;
    EXPECT_EQ(brown, 0);
}

}  // namespace
