// The playfield, finding the brick hit, scoring, the special brick, cleared walls and ratings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/rampartsmash/rig.h"

namespace rampartsmash::test {
namespace {

int brick_x(int k) {
    return 9 * k + 4;
}
int brick_y(int r) {
    return 39 - 5 * r;
}

// A fresh playfield with its first wall, at level 1 with ball 1 in play.
class Wall : public ::testing::Test {
  protected:
    void SetUp() override {
        g.fill_color = 1;
        g.enter_block_mode(6);
        g.back_color = 1;
        g.fill_color = g.back_color;
        g.wall_no = 1;
        g.score = 0;
        g.bonus_state = 0;
        g.draw_playfield();
        g.phase_mod = 1;
        g.max_dx = 6;
        g.ball_no = 1;
        g.paddle_x = 77;
        g.draw_paddle();
        g.draw_mode = kXor;
        g.fill_color = g.back_color;  // as in flight
    }

    bool standing(int r, int k) const {
        return rig.pixel(brick_x(k) + 1, brick_y(r) + 1) != g.back_color;
    }
    int standing_count() const {
        int n = 0;
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 17; ++k) n += standing(r, k) ? 1 : 0;
        }
        return n;
    }
    void erase(int r, int k) {
        const int16 mode = g.draw_mode;
        g.draw_mode = kSet;
        g.fill_color = g.back_color;
        g.fill_box(brick_x(k), brick_y(r), brick_x(k) + 7, brick_y(r) + 3);
        g.draw_mode = mode;
    }
    // A contact from below whose probes 1 and 2 touch brick (r, k).
    int hit(int r, int k) {
        g.probes = {0, 15, 15, 0, 0, 0};
        g.ball_dx = 0;
        g.ball_dy = -1;
        return g.hit_brick(brick_x(k), 43 - 5 * r);
    }
    std::size_t mark() const { return rig.machine.speaker.timeline().size(); }

    Rig rig;
    Game& g = rig.game;
};

TEST_F(Wall, ThePlayfieldIsLaidOutAroundTheFirstWall) {
    // x, y, colour
    const int spots[][3] = {
        {2, 14, 15},   {157, 60, 15}, {80, 99, 15},  {80, 14, 15},  // frame
        {0, 50, 6},    {1, 14, 6},    {159, 99, 6},  {158, 40, 6},  // side walls
        {30, 0, 15},   {30, 13, 15},  {0, 6, 15},    {159, 6, 15},  // status bar outline
        {100, 12, 8},  {3, 2, 8},                                   // status bar
        {56, 5, 15},   {62, 5, 15},   {59, 11, 9},   {57, 10, 9},   // gauge: wall 1
        {59, 7, 8},    {59, 2, 8},                                  // gauge: walls 2..4 to come
        {4, 24, 15},   {11, 27, 15},  {5, 25, 11},   {10, 26, 11},  // top row, first brick
        {149, 30, 12}, {149, 35, 13}, {149, 40, 14},                // rows 2, 1, 0
        {12, 24, 1},   {4, 28, 1},    {80, 60, 1},   {3, 98, 1},    // gaps and playing area
    };
    for (const auto& s : spots)
        EXPECT_EQ(rig.pixel(s[0], s[1]), s[2]) << "at " << s[0] << "," << s[1];
    // The gauge lines cross the two blanks between the texts.
    EXPECT_EQ(rig.text(2, 2, 6), "Ball:1");
    EXPECT_EQ(rig.text(18, 2, 11), "score:00000");
    EXPECT_EQ(standing_count(), 68);
    EXPECT_EQ(g.bricks_hit, 0);
}

TEST_F(Wall, TheProbeThatTouchedChoosesTheBrick) {
    const std::array<int16, 6> below = {0, 15, 15, 0, 0, 0};
    const std::array<int16, 6> corner0 = {15, 0, 0, 0, 0, 0};
    const std::array<int16, 6> side = {0, 0, 0, 0, 15, 15};
    const std::array<int16, 6> corner3 = {0, 0, 0, 15, 0, 0};
    // ball box x, y, ball_dx, ball_dy, probes, brick row and column hit (-1: outside the wall)
    const struct {
        int x, y, dx, dy;
        std::array<int16, 6> probes;
        int r, k;
    } cases[] = {
        {40, 43, 0, -1, below, 0, 4},     // from below
        {60, 20, 2, 1, below, 3, 6},      // onto the top row from above
        {45, 33, 5, 1, side, 1, 5},       // into the left side of a brick, moving right
        {39, 33, -5, 1, side, 1, 3},      // into the right side, moving left
        {37, 42, 5, -1, corner3, 0, 4},   // leading corner
        {37, 42, -5, -1, corner0, 0, 4},  // trailing corner
        {3, 30, -5, -1, side, -1, 0},     // the left frame line in the wall's rows
        {153, 30, 5, -1, side, -1, 0},    // the right frame line
        {60, 15, 0, -1, below, -1, 0},    // the top frame line
        {40, 46, 0, -1, below, -1, 0},    // just below the wall: a negative row numerator
    };
    for (const auto& c : cases) {
        SetUp();
        g.probes = c.probes;
        g.ball_dx = static_cast<int16>(c.dx);
        g.ball_dy = static_cast<int16>(c.dy);
        const int result = g.hit_brick(c.x, c.y);
        const std::string where = "ball " + std::to_string(c.x) + "," + std::to_string(c.y);
        if (c.r < 0) {
            EXPECT_EQ(result, 1) << where;
            EXPECT_EQ(standing_count(), 68) << where;
            EXPECT_EQ(g.score, 0) << where;
        } else {
            EXPECT_EQ(result, 0) << where;
            EXPECT_FALSE(standing(c.r, c.k)) << where;
            EXPECT_EQ(rig.pixel(brick_x(c.k), brick_y(c.r)), 1) << where;  // outline gone too
            EXPECT_EQ(standing_count(), 67) << where;
            EXPECT_EQ(g.bricks_hit, 1) << where;
        }
        EXPECT_EQ(g.draw_mode, kXor) << where;
    }
}

TEST_F(Wall, PointsGrowWithRowWallAndLevelAndShowWithAFixedZero) {
    // wall, phase_mod (level 1, 2, 3), row, points, score line after the first brick
    const struct {
        int wall, phase_mod, row, points;
        const char* shown;
    } cases[] = {
        {1, 1, 0, 1, "00010"},  {1, 1, 3, 8, "00080"},  {2, 3, 1, 8, "00080"},
        {4, 2, 0, 12, "00120"}, {4, 2, 3, 96, "00960"}, {3, 3, 2, 24, "00240"},
    };
    for (const auto& c : cases) {
        SetUp();
        g.wall_no = static_cast<int16>(c.wall);
        g.phase_mod = static_cast<int16>(c.phase_mod);
        const std::size_t m = mark();
        g.add_score(c.row);
        EXPECT_EQ(g.score, c.points) << "wall " << c.wall << " row " << c.row;
        EXPECT_EQ(rig.text(30, 2, 5), c.shown) << "wall " << c.wall << " row " << c.row;
        const auto f = tones(rig.sounds(m));
        EXPECT_EQ(f, std::vector<int>(4, timer_hz(note_table[static_cast<std::size_t>(c.row)])));
        EXPECT_FALSE(rig.machine.speaker.sounding());
    }
    g.wall_no = 1;
    g.phase_mod = 1;
    g.score = 9999;
    g.add_score(0);
    EXPECT_EQ(rig.text(30, 2, 5), "10000");  // five digits: the last one over the fixed 0
}

TEST_F(Wall, ThePaddleMovesWhileTheScoreIsPrinted) {
    rig.machine.poke(0x40, pc::bda::kKbdFlags2, pc::kbd_flag2::kInsHeld);
    hit(0, 8);
    EXPECT_EQ(g.paddle_x, 81);  // one step per digit
    for (int x = 77; x <= 88; ++x) EXPECT_EQ(rig.pixel(x, 95), 15) << x;
    EXPECT_EQ(rig.pixel(76, 95), 1);
}

class Special : public Wall {
  protected:
    // Leaves three bricks standing and reaches the 34th removal.
    void mark_one() {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 17; ++k) {
                if (!kept.contains({r, k})) erase(r, k);
            }
        }
        g.bricks_hit = 33;
        const std::size_t m = mark();
        hit(1, 1);  // already gone: still counts as the 34th removal
        marker = tones(rig.sounds(m));
    }
    int special_x() const { return brick_x(g.bonus_col); }
    int special_y() const { return brick_y(g.bonus_row); }

    std::set<std::pair<int, int>> kept = {{2, 5}, {0, 16}, {3, 0}};
    std::vector<int> marker;
};

TEST_F(Special, TheThirtyFourthRemovalMarksAStandingBrick) {
    for (int round = 0; round < 6; ++round) {
        SetUp();
        g.rng.seed(static_cast<std::uint32_t>(round * 977));
        g.bonus_state = 0;
        mark_one();
        EXPECT_EQ(g.bonus_state, 1);
        EXPECT_TRUE(kept.contains({g.bonus_row, g.bonus_col}))
            << "marked " << g.bonus_row << "," << g.bonus_col;
        EXPECT_EQ(rig.pixel(special_x(), special_y()), 0);  // black outline
        EXPECT_EQ(rig.pixel(special_x() + 7, special_y() + 3), 0);
        EXPECT_NE(rig.pixel(special_x() + 2, special_y() + 1), 0);  // centre kept
        std::vector<int> expected(4, timer_hz(988));  // the score of the 34th brick, row 1
        expected.insert(expected.end(), 5, timer_hz(3136));
        EXPECT_EQ(marker, expected);
    }
}

TEST_F(Special, TakingItCountsFortyAwardsWithRisingFlashes) {
    mark_one();
    const int r = g.bonus_row;
    const int16 before = g.score;
    rig.machine.poke(0x40, pc::bda::kKbdFlags2, pc::kbd_flag2::kInsHeld);
    const std::size_t m = mark();
    hit(r, g.bonus_col);
    EXPECT_EQ(g.score, before + 39 * 2 + (1 << r));
    EXPECT_EQ(g.bonus_state, 0);
    EXPECT_EQ(g.paddle_x, 77);  // the paddle rests during the awards
    std::vector<int> flashes;
    for (int f = 1000; f <= 3280; f += 60) flashes.push_back(timer_hz(f));
    EXPECT_EQ(tones(rig.sounds(m)), flashes);  // and no score tone
    EXPECT_FALSE(rig.machine.speaker.sounding());
    EXPECT_FALSE(standing(r, g.bonus_col));
    // The last award prints the score cleanly on grey.
    char shown[8];
    std::snprintf(shown, sizeof shown, "%04d0", static_cast<int>(g.score));
    EXPECT_EQ(rig.text(30, 2, 5), shown);
    for (int y = 4; y < 12; ++y) {
        for (int x = 116; x < 148; ++x) {
            const int p = rig.pixel(x, y);
            ASSERT_TRUE(p == 8 || p == 15) << x << "," << y << " is " << p;
        }
    }
}

TEST_F(Special, AnUntakenSpecialBrickExpiresAtTheFiftyFirstRemoval) {
    mark_one();
    const int r = g.bonus_row;
    const int k = g.bonus_col;
    g.bricks_hit = 50;
    std::size_t m = mark();
    hit(1, 2);
    EXPECT_EQ(g.bonus_state, 0);
    std::vector<int> expected(4, timer_hz(988));  // the score tone of row 1
    expected.push_back(timer_hz(200));
    EXPECT_EQ(tones(rig.sounds(m)), expected);
    EXPECT_EQ(rig.pixel(brick_x(k), brick_y(r)), 15);  // white outline again
    EXPECT_EQ(rig.pixel(brick_x(k) + 7, brick_y(r) + 3), 15);
    const int16 before = g.score;
    m = mark();
    hit(r, k);
    EXPECT_EQ(g.score, before + (1 << r));
    EXPECT_EQ(tones(rig.sounds(m)).size(), 4u);
}

TEST_F(Wall, AClearedWallBringsTheNextColourAndSpeed) {
    g.ball_no = 3;
    g.set_cursor(12, 2);
    g.fill_color = 8;
    g.draw_mode = kSet;
    g.put_char('3');
    g.draw_mode = kXor;
    g.bricks_hit = 67;
    const std::size_t m = mark();
    EXPECT_EQ(hit(0, 0), 0);
    EXPECT_EQ(g.wall_no, 2);
    EXPECT_EQ(g.back_color, 2);
    EXPECT_EQ(g.max_dx, 9);
    EXPECT_EQ(g.bricks_hit, 0);
    EXPECT_EQ(g.bonus_state, 0);
    EXPECT_EQ(g.ball_no, 2);
    EXPECT_EQ(rig.pixel(80, 60), 2);
    EXPECT_EQ(rig.pixel(3, 98), 2);
    EXPECT_EQ(rig.pixel(59, 8), 10);  // the next gauge segment above the first
    EXPECT_EQ(rig.pixel(57, 7), 10);
    EXPECT_EQ(rig.pixel(59, 11), 9);
    EXPECT_EQ(rig.pixel(59, 6), 8);
    EXPECT_EQ(standing_count(), 68);
    EXPECT_EQ(rig.pixel(73, 95), 2);  // the paddle was taken away
    const auto f = tones(rig.sounds(m));
    ASSERT_GE(f.size(), 120u);
    EXPECT_EQ(std::vector<int>(f.begin() + 4, f.begin() + 8),
              (std::vector<int>{timer_hz(20), timer_hz(1200), timer_hz(40), timer_hz(1180)}));

    // The serve that follows shows the same ball and asks no challenge.
    g.kept_key = 'x';
    g.next_ball();
    EXPECT_EQ(rig.text(12, 2, 1), "3");
    EXPECT_EQ(rig.text(4, 13, 11), "           ");
    EXPECT_EQ(rig.text(8, 15, 6), "      ");  // READY removed after the key
}

TEST_F(Wall, ClearingTheFourthWallEndsTheGameWithTheFinalTune) {
    g.wall_no = 4;
    g.back_color = 4;
    g.bricks_hit = 67;
    g.kept_key = 'n';
    g.score = 500;
    const std::size_t m = mark();
    EXPECT_EQ(hit(0, 3), 0);
    EXPECT_TRUE(g.game_ended);
    EXPECT_EQ(g.wall_no, 4);
    EXPECT_EQ(rig.text(3, 8, 15), "Congratulations");
    EXPECT_EQ(rig.text(34, 8, 3), "!!!");
    EXPECT_EQ(rig.text(8, 15, 13), "* GAME OVER *");
    // After the score and the fanfare: 64 notes or rests, low octave first, then the last G.
    auto f = tones(rig.sounds(m));
    ASSERT_GT(f.size(), 4u + 120u + 1u);
    f.erase(f.begin(), f.begin() + 4 + 120);
    EXPECT_EQ(f.back(), timer_hz(1568));
    f.pop_back();
    EXPECT_LE(f.size(), 64u);
    EXPECT_GE(f.size(), 32u);
    std::set<int> low, high;
    for (int n : note_table) {
        low.insert(timer_hz(n / 2));
        high.insert(timer_hz(n));
    }
    for (int n : f)
        EXPECT_TRUE(low.contains(n) || high.contains(n)) << n << " Hz is no note of the tune";
    EXPECT_TRUE(low.contains(f.front()));
}

TEST_F(Wall, RatingsFollowTheInternalScore) {
    // internal score, rating text and its column, highest tone of the sweep (where it turns)
    const struct {
        int score;
        std::string text;
        int col;
        int top_hz;
    } cases[] = {
        {999, "", 3, 0},
        {1000, "*** Good Game ***", 4, 32 * 80 + 64},
        {2999, "*** Good Game ***", 4, 32 * 80 + 64},
        {3000, "*** Great Game ***", 3, 32 * 120 + 64},
    };
    for (const auto& c : cases) {
        SetUp();
        g.score = static_cast<int16>(c.score);
        g.back_color = 3;
        g.kept_key = 'N';
        const std::size_t m = mark();
        g.game_over();
        EXPECT_TRUE(g.game_ended);
        EXPECT_EQ(g.score, 0);
        EXPECT_EQ(g.back_color, 1);
        EXPECT_EQ(g.ball_no, 0);
        if (c.text.empty()) {
            EXPECT_EQ(rig.text(3, 12, 18), std::string(18, ' '));
            EXPECT_TRUE(rig.sounds(m).empty());
        } else {
            EXPECT_EQ(rig.text(c.col, 12, static_cast<int>(c.text.size())), c.text);
            const auto f = tones(rig.sounds(m));
            ASSERT_FALSE(f.empty());
            EXPECT_EQ(*std::max_element(f.begin(), f.end()), timer_hz(c.top_hz)) << c.score;
        }
        EXPECT_EQ(rig.text(8, 15, 13), "* GAME OVER *");
        EXPECT_EQ(rig.text(3, 18, 6), "press:");
        EXPECT_EQ(rig.text(7, 20, 13), "[Esc] to quit");
        EXPECT_EQ(rig.text(7, 22, 16), "[N] for new game");
    }
}

TEST_F(Wall, TheSixthServeEndsTheGameWithoutServing) {
    g.ball_no = 5;
    g.kept_key = 'n';
    g.next_ball();
    EXPECT_TRUE(g.game_ended);
    EXPECT_EQ(rig.text(8, 15, 13), "* GAME OVER *");
}

}  // namespace
}  // namespace rampartsmash::test
