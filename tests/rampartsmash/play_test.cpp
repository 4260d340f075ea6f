// The ball in flight: probes, bounces off the frame, bricks and paddle, the paddle and the drift.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/rampartsmash/rig.h"

namespace rampartsmash::test {
namespace {

// A blue playing area inside the white frame, the paddle far to the right unless a test moves it.
class Play : public ::testing::Test {
  protected:
    void SetUp() override {
        g.fill_color = 1;
        g.enter_block_mode(6);
        g.pen_color = 15;
        g.frame_box(2, 14, 157, 99);
        g.phase_mod = 1;
        g.max_dx = 6;
        place_paddle(140);
    }

    void place_paddle(int x) {
        g.paddle_x = static_cast<int16>(x);
        g.draw_paddle();
    }

    // Sets the ball going from (x, y); the first frame moves it one row by dy.
    void launch(int x, int y, int dx, int dy, int accum = 0) {
        g.ball_x = static_cast<int16>(x);
        g.ball_y = static_cast<int16>(y);
        g.ball_dx = static_cast<int16>(dx);
        g.ball_dy = static_cast<int16>(dy);
        g.dx_accum = static_cast<int16>(accum);
        g.x_step = 0;
        g.hit_color = 0;
        g.draw_mode = kXor;
        g.fill_color = g.back_color;
    }

    // What the random unit of the next bounce will be.
    int next_random_unit() const {
        Lcg32 copy = g.rng;
        return 1 - copy.below(3);
    }

    Contact fly_to_contact() {
        g.fly();
        return g.handle_contact();
    }

    bool beeped(std::size_t from) const {
        const auto f = tones(rig.sounds(from));
        return std::find(f.begin(), f.end(), timer_hz(523)) != f.end();
    }

    Rig rig;
    Game& g = rig.game;
};

TEST_F(Play, TheTopFrameLineTurnsTheBallDown) {
    launch(60, 30, 3, -1);
    const int unit = next_random_unit();
    EXPECT_EQ(fly_to_contact(), Contact::Fly);
    EXPECT_EQ(g.ball_y, 15);
    EXPECT_EQ(g.probes[1], 15);
    EXPECT_EQ(g.probes[2], 15);
    EXPECT_EQ(g.ball_dy, 1);
    EXPECT_EQ(g.ball_dx, 3 + unit);
    EXPECT_TRUE(beeped(0));
    EXPECT_EQ(g.score, 0);
}

TEST_F(Play, SideFrameLinesTurnOnlyTheHorizontalMotion) {
    // x, y, ball_dx, ball_dy, contact x; y 25 lies in the wall's rows, where hit_brick finds
    // the frame outside the wall and the contact is a plain bounce.
    const struct {
        int x, y, dx, dy, contact_x;
    } cases[] = {
        {10, 60, -15, 1, 3},
        {10, 25, -15, -1, 3},
        {140, 60, 15, 1, 153},
        {140, 30, 15, -1, 153},
    };
    for (const auto& c : cases) {
        SetUp();
        launch(c.x, c.y, c.dx, c.dy, 15);
        const std::size_t m = rig.machine.speaker.timeline().size();
        EXPECT_EQ(fly_to_contact(), Contact::Fly);
        EXPECT_EQ(g.ball_x, c.contact_x) << "from " << c.x << "," << c.y;
        EXPECT_EQ(g.ball_dx, c.dx > 0 ? -6 : 6)
            << "from " << c.x << "," << c.y;  // limited to max_dx
        EXPECT_EQ(g.x_step, c.dx > 0 ? -1 : 1) << "from " << c.x << "," << c.y;
        EXPECT_EQ(g.ball_dy, c.dy) << "from " << c.x << "," << c.y;
        EXPECT_TRUE(beeped(m)) << "from " << c.x << "," << c.y;
        EXPECT_EQ(g.score, 0);
    }
}

TEST_F(Play, TheBallLeavesNoTraceAndTheProbesSkipTheBackground) {
    const auto before = rig.memory();
    launch(60, 50, 0, 1);
    g.draw_ball(60, 50);
    EXPECT_EQ(rig.pixel(61, 50), 15);  // white on blue through XOR
    EXPECT_EQ(rig.pixel(60, 50), 1);   // corners are not part of the ring
    EXPECT_EQ(rig.pixel(61, 51), 1);   // nor the centre
    g.draw_ball(60, 50);
    EXPECT_EQ(rig.memory(), before);
    EXPECT_EQ(g.probe_ball(60, 50), 0);
    EXPECT_EQ(g.probes, (std::array<int16, 6>{}));
    EXPECT_EQ(g.draw_mode, kXor);
    // A black pixel never counts as a contact; a white one does.
    g.draw_mode = kSet;
    g.pen_color = 0;
    g.put_pixel(61, 55);
    EXPECT_EQ(g.probe_ball(60, 51), 0);
    g.draw_mode = kSet;
    g.pen_color = 12;
    g.put_pixel(65, 52);  // beside the leading side of a ball moving right
    g.ball_dx = 3;
    EXPECT_EQ(g.probe_ball(61, 50), 12);
    EXPECT_EQ(g.probes[4], 0);
    EXPECT_EQ(g.probes[5], 12);
}

TEST_F(Play, TheLeadingCornerIsAlwaysProbe3) {
    g.draw_mode = kSet;
    g.pen_color = 13;
    g.put_pixel(60, 63);  // the lower left corner of the box at (60, 60)
    g.ball_dy = 1;
    g.ball_dx = -2;
    EXPECT_EQ(g.probe_ball(60, 60), 13);
    EXPECT_EQ(g.probes[3], 13);
    EXPECT_EQ(g.probes[0], 0);
    g.ball_dx = 2;
    EXPECT_EQ(g.probe_ball(60, 60), 13);
    EXPECT_EQ(g.probes[0], 13);
    EXPECT_EQ(g.probes[3], 0);
}

TEST_F(Play, ThePaddleEndsDeflectTheBall) {
    // ball box start relative to paddle_x; added before the random unit and the limit of 6
    const struct {
        int offset, added;
    } cases[] = {{-7, -9}, {-6, -9}, {-3, -3}, {-1, 0}, {0, 0}, {1, 0}, {3, 3}, {6, 9}, {7, 9}};
    for (const auto& c : cases) {
        SetUp();
        g.draw_paddle();  // away from 140
        place_paddle(77);
        launch(77 + c.offset, 80, 0, 1);
        const int unit = next_random_unit();
        EXPECT_EQ(fly_to_contact(), Contact::Fly) << "offset " << c.offset;
        EXPECT_GT(g.ball_y, 90) << "offset " << c.offset;
        EXPECT_EQ(g.ball_dy, -1) << "offset " << c.offset;
        EXPECT_EQ(g.ball_dx, std::clamp(c.added + unit, -6, 6)) << "offset " << c.offset;
    }
}

TEST_F(Play, ABallPastThePaddleIsLostAtTheBottomLine) {
    for (int offset : {-8, 9}) {
        SetUp();
        g.draw_paddle();
        place_paddle(77);
        launch(77 + offset, 80, 0, 1);
        const std::size_t m = rig.machine.speaker.timeline().size();
        EXPECT_EQ(fly_to_contact(), Contact::Serve) << "offset " << offset;
        EXPECT_EQ(g.ball_y, 95);
        const auto f = tones(rig.sounds(m));
        ASSERT_EQ(f.size(), 57u);
        EXPECT_EQ(f.front(), timer_hz(660));
        EXPECT_EQ(f.back(), timer_hz(100));
        // The paddle has been taken away for the next serve.
        for (int x = 73; x <= 84; ++x) EXPECT_EQ(rig.pixel(x, 95), 1) << x;
    }
}

TEST_F(Play, FifteenthsAddUpToAtMostOnePixelAFrame) {
    // ball_dx, dx_accum before, x_step and dx_accum after
    const struct {
        int dx, accum, step, after;
    } cases[] = {
        {5, 10, 0, 15}, {5, 11, 1, 1},  {-5, 11, -1, 1},   {0, 40, -1, 25},      {0, 16, -1, 1},
        {0, 15, 0, 15}, {25, 0, 1, 10}, {-25, 10, -1, 20}, {2, 29990, 1, 29977},
    };
    for (const auto& c : cases) {
        g.ball_dx = static_cast<int16>(c.dx);
        g.dx_accum = static_cast<int16>(c.accum);
        g.step_dx_accum();
        EXPECT_EQ(std::pair(int{g.x_step}, int{g.dx_accum}), std::pair(c.step, c.after))
            << "dx " << c.dx << " accum " << c.accum;
    }
}

TEST_F(Play, AFastFlightOfAnyLengthCannotOverflowTheDrift) {
    g.ball_dx = 25;  // the fastest ball: Master, fourth wall
    g.dx_accum = 0;
    for (int frame = 0; frame < 200'000; ++frame) {
        g.step_dx_accum();
        ASSERT_EQ(g.x_step, 1) << "frame " << frame;
        ASSERT_GT(g.dx_accum, 0) << "frame " << frame;
        ASSERT_LE(g.dx_accum, kDxAccumLimit) << "frame " << frame;
    }
    // The drift left over keeps the ball stepping after it slows down.
    g.ball_dx = 0;
    g.step_dx_accum();
    EXPECT_EQ(g.x_step, -1);
}

TEST_F(Play, HeldKeysMoveThePaddleFasterAfterNineFrames) {
    // flags2 bits held, frame_phase, paddle_x before, paddle_x after each of the frames
    const struct {
        std::uint8_t held;
        int phase;
        int from;
        std::vector<int> path;
    } cases[] = {
        {0x80, 0, 77, {78, 79, 80, 81, 82, 83, 84, 85, 86, 88, 90}},
        {0x40, 0, 77, {76, 75, 74, 73, 72, 71, 70, 69, 68, 66, 64}},
        {0xC0, 0, 77, {77, 77}},
        {0x00, 0, 77, {77}},
        {0x80, 1, 77, {79}},
        {0x80, 0, 147, {148, 149, 149}},
        {0x40, 0, 9, {8, 7, 7}},
    };
    for (const auto& c : cases) {
        g.paddle_x = static_cast<int16>(c.from);
        g.paddle_run = 0;
        g.frame_phase = static_cast<int16>(c.phase);
        std::vector<int> path;
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            rig.machine.poke(0x40, pc::bda::kKbdFlags2, c.held);
            g.move_paddle();
            path.push_back(g.paddle_x);
        }
        EXPECT_EQ(path, c.path) << "held " << int{c.held} << " phase " << c.phase;
        if (c.held == 0xC0 || c.held == 0) {
            EXPECT_EQ(g.paddle_run, 0);
        }
    }
}

TEST_F(Play, TheInsKeyDrivesThePaddleAndItsBufferedKeysAreDropped) {
    rig.machine.poke(0x40, pc::bda::kKbdFlags, pc::kbd_flag::kNumLock);
    g.move_paddle();  // clears Num Lock, so that the keypad key is Ins
    EXPECT_EQ(rig.machine.peek(0x40, pc::bda::kKbdFlags) & pc::kbd_flag::kNumLock, 0);
    rig.machine.keyboard.press(pc::Scan::Ins, rig.machine.now());
    EXPECT_TRUE(rig.machine.keyboard.key_available());
    g.paddle_x = 77;
    g.move_paddle();
    EXPECT_EQ(g.paddle_x, 78);
    EXPECT_FALSE(rig.machine.keyboard.key_available());
    rig.machine.keyboard.release(pc::Scan::Ins, rig.machine.now());
    rig.machine.keyboard.press(pc::Scan::CapsLock, rig.machine.now());
    g.move_paddle();
    g.move_paddle();
    EXPECT_EQ(g.paddle_x, 76);
}

}  // namespace
}  // namespace rampartsmash::test
