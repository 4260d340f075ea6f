// The game flow: typed answers, joystick calibration and reading, pacing, and the main loop's ending.
#include <gtest/gtest.h>

#include "tests/support/stop_run.h"
#include "tests/trog/rig.h"

namespace {

using test_support::StopRun;
using trog::test::Rig;

TEST(Questions, SpeedAnswersAreRoundedAndOutOfRangeOnesRefusedWithABeep) {
    // what is typed (lines end with '\r'), the stored speed, whether a beep refused a line
    struct Case {
        const char* typed;
        int speed;
        bool beeped;
    };
    const Case cases[] = {
        {"3\r", 2, false},     {"2.5\r", 2, false}, {"   4\r", 3, false},   {"4x\r", 3, false},
        {"5.5\r1\r", 0, true}, {"\r5\r", 4, true},  {"0\r6\r2\r", 1, true}, {"go\r5\r", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "typed " << testing::PrintToString(std::string(c.typed)));
        Rig rig;
        rig.game.questions_asked = 1;
        rig.type(c.typed);
        rig.game.show_rules();
        EXPECT_EQ(rig.game.speed, c.speed);
        EXPECT_EQ(rig.tones_of(800) > 0, c.beeped);
        EXPECT_EQ(rig.game.stage, 1);  // went on to set up stage 1
    }
}

TEST(Questions, JoystickAnswersLookAtTheFirstLetterOnly) {
    for (const char* typed : {"no\r1\r", "N\r1\r", "\rmaybe\rn\r1\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(typed)));
        Rig rig;
        rig.type(typed);
        rig.game.show_rules();
        EXPECT_EQ(rig.game.use_joystick, 0);
        EXPECT_EQ(rig.game.questions_asked, 1);
        EXPECT_EQ(rig.tones_of(800) > 0, typed[0] == '\r');
    }
}

// The host moves the stick and the button at these times (ms): centre and press, release, left
// and press.
void calibrate_with(Rig& rig, int centre, int left) {
    auto stick = [](int x, bool button) {
        return [=](pc::Machine& m) {
            m.joystick.x = static_cast<std::uint8_t>(x);
            m.joystick.button1 = button;
        };
    };
    const std::uint64_t t = rig.now_ms();
    rig.host.at_ms(t + 300, stick(centre, true));
    rig.host.at_ms(t + 500, stick(centre, false));
    rig.host.at_ms(t + 900, stick(left, false));
    rig.host.at_ms(t + 1000, stick(left, true));
    rig.host.at_ms(t + 1200, stick(left, false));
}

TEST(Joystick, CalibrationTakesTheCentreAndAQuarterOfTheWayLeft) {
    // centre, full left: threshold
    struct Case {
        int centre, left, threshold;
    };
    for (const Case c :
         {Case{140, 20, 30}, Case{128, 0, 32}, Case{130, 128, 1}, Case{120, 120, 0}}) {
        SCOPED_TRACE(testing::Message() << "centre " << c.centre << " left " << c.left);
        Rig rig;
        calibrate_with(rig, c.centre, c.left);
        rig.type("yes\r1\r");
        rig.game.show_rules();
        EXPECT_EQ(rig.game.use_joystick, 1);
        EXPECT_EQ(rig.game.stick_centre, c.centre);
        EXPECT_EQ(rig.game.stick_threshold, c.threshold);
    }
}

TEST(Joystick, ReadingMovesBothAxesOrJumps) {
    // stick x, y and button with centre 128 and threshold 30: the player's x change, whether a jump
    // started, whether a climb started (on the floor at the ladder at 40)
    struct Case {
        int x, y;
        bool button;
        int dx;
        bool jumps, climbs;
    };
    for (const Case c :
         {Case{128, 128, false, 0, false, false}, Case{98, 128, false, -2, false, false},
          Case{99, 128, false, 0, false, false}, Case{158, 128, false, 2, false, false},
          Case{128, 98, false, 0, false, true}, Case{128, 98, true, 0, true, false}}) {
        SCOPED_TRACE(testing::Message() << "stick " << c.x << "," << c.y << " button " << c.button);
        Rig rig;
        trog::Game& g = rig.game;
        g.use_joystick = 1;
        g.stick_centre = 128;
        g.stick_threshold = 30;
        rig.stage_one();
        rig.place(40, 0);
        rig.machine.joystick.x = static_cast<std::uint8_t>(c.x);
        rig.machine.joystick.y = static_cast<std::uint8_t>(c.y);
        rig.machine.joystick.button1 = c.button;
        g.read_joystick();
        EXPECT_EQ(g.player_x - 40, c.dx);
        EXPECT_EQ(g.jumping == 1, c.jumps);
        EXPECT_EQ(g.climb_state == 1, c.climbs);
    }
    // Threshold 0: a centred stick counts as right and down.
    Rig rig;
    rig.game.use_joystick = 1;
    rig.game.stick_centre = 128;
    rig.stage_one();
    rig.game.read_joystick();
    EXPECT_EQ(rig.game.player_x, 162);
}

// Twenty pacing waits with nothing else to do take `speed` ticks each, also across the wrap of the
// tick byte.
TEST(Pacing, EachStepWaitsForSpeedTicksAcrossTheByteWrap) {
    pc::MachineConfig config;
    for (std::uint32_t s = 0; s < 200; ++s) {
        const auto ticks = pc::Clock(s).ticks_since_midnight() & 0xFF;
        if (ticks >= 215 && ticks <= 235) {
            config.start_seconds = s;
            break;
        }
    }
    ASSERT_NE(config.start_seconds, 0u);
    for (int speed = 0; speed <= 4; ++speed) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        Rig rig(config);
        rig.game.speed = speed;
        rig.game.wait_ticks();  // in step with the counter
        const std::uint32_t start = rig.machine.clock.ticks_since_midnight();
        for (int i = 0; i < 20; ++i) rig.game.pace_step();
        EXPECT_EQ(rig.machine.clock.ticks_since_midnight() - start, 20u * speed);
    }
}

TEST(MainLoop, AWalkOffAGirderEndFallsToTheFloorLineAndEndsTheLoop) {
    Rig rig;
    rig.stage_one();
    trog::Game& g = rig.game;
    rig.place(26, 1);  // y 149
    const std::uint64_t t = rig.now_ms();
    rig.host.at_ms(t + 100, [](pc::Machine& m) { m.keyboard.press(pc::Scan::Left, m.now()); });
    rig.host.at_ms(t + 150, [](pc::Machine& m) { m.keyboard.release(pc::Scan::Left, m.now()); });
    rig.host.at_ms(t + 60'000, [](pc::Machine&) { throw StopRun{}; });
    ASSERT_NO_THROW(g.main_loop());
    EXPECT_EQ(g.player_state, trog::kFalling);
    EXPECT_EQ(g.player_x, 26);
    EXPECT_EQ(g.player_y, 177);
    EXPECT_EQ(g.fall_note, 68);  // seven notes from 74 down
}

TEST(MainLoop, HeldMovementKeysWalkAtTheKeyboardsRepeatRate) {
    Rig rig;
    rig.stage_one();
    trog::Game& g = rig.game;
    g.speed = 2;
    const std::uint64_t t = rig.now_ms();
    rig.host.at_ms(t + 100, [](pc::Machine& m) { m.keyboard.press(pc::Scan::Right, m.now()); });
    rig.host.at_ms(t + 2100, [](pc::Machine& m) { m.keyboard.release(pc::Scan::Right, m.now()); });
    rig.host.at_ms(t + 2500, [](pc::Machine&) { throw StopRun{}; });
    EXPECT_THROW(g.main_loop(), StopRun);
    // One step for the press, then repeats after 500 ms at 10.9 a second: about 17 in 2 s.
    const int steps = (g.player_x - 160) / 2;
    EXPECT_GE(steps, 15);
    EXPECT_LE(steps, 19);
}

}  // namespace

namespace {

using trog::test::Rig;

TEST(FunctionKeys, PressedWhileAnAnswerIsTypedActOnceItIsComplete) {
    Rig rig;
    trog::Game& g = rig.game;
    g.bind_function_keys();
    const std::uint64_t t = rig.now_ms();
    // The question is up after about 0.2 s of drawing the instruction screen.
    rig.type_later(600, "n");
    rig.host.at_ms(t + 700, [&](pc::Machine&) { rig.press_key(pc::Scan::F3); });
    rig.host.at_ms(t + 800, [&](pc::Machine&) { rig.press_key(pc::Scan::F7); });
    int sound_before = 0, background_before = -1;
    rig.host.at_ms(t + 900, [&](pc::Machine&) {
        sound_before = g.sound_switch;
        background_before = g.background_colour;
    });
    rig.type_later(1000, "\r1\r");
    g.show_rules();
    EXPECT_EQ(sound_before, 1);
    EXPECT_EQ(background_before, 0);
    EXPECT_EQ(g.sound_switch, -1);
    EXPECT_EQ(g.background_colour, 8);
    EXPECT_EQ(g.use_joystick, 0);  // the answer was "n", untouched by the function keys
    EXPECT_EQ(g.speed, 0);
    EXPECT_EQ(rig.tones_of(800), 0);
}

TEST(EndOfStage, TheAnswersLeadToStageTwoANewGameOrTheEnd) {
    // stage 1 won, what is typed: what follows
    struct Case {
        bool won;
        const char* typed;
        trog::After next;
    };
    const Case cases[] = {
        {true, "\r", trog::After::StageTwo},   {true, "yes\r", trog::After::StageTwo},
        {true, "n\r\r", trog::After::NewGame}, {true, "N\rn\r", trog::After::Quit},
        {false, "\r", trog::After::NewGame},   {false, "maybe\r", trog::After::NewGame},
        {false, "No\r", trog::After::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.won ? "won, " : "lost, ")
                                        << testing::PrintToString(std::string(c.typed)));
        Rig rig;
        trog::Game& g = rig.game;
        rig.stage_one();
        rig.type("y\r");  // in the key ring before the stage ends: emptied, not taken as an answer
        if (c.won) {
            rig.place(154, 4);
            g.climb_up();
            g.check_collisions();
            g.level_reached.fill(0);
        } else {
            g.player_state = trog::kHit;
        }
        rig.type_later(500, c.typed);
        EXPECT_EQ(g.end_stage(), c.next);
        EXPECT_TRUE(rig.shows("SCORE " + std::to_string(c.won ? 500 : 0)));
        EXPECT_EQ(g.stage_one_score, c.won ? 500 : 0);
        EXPECT_EQ(rig.shows("Play again"), !(c.won && c.next == trog::After::StageTwo));
    }
}

// With the monochrome adapter active at start the game switches to the colour adapter, and back at
// the end; with the colour adapter it stays.
TEST(Display, StartSetsUpTheColourAdapterAndQuitGivesTheMonochromeOneBack) {
    for (pc::StartMode mode : {pc::StartMode::Monochrome, pc::StartMode::Colour80}) {
        const bool mono = mode == pc::StartMode::Monochrome;
        SCOPED_TRACE(mono ? "monochrome at start" : "colour at start");
        pc::MachineConfig config;
        config.start_mode = mode;
        Rig rig(config);
        trog::Game& g = rig.game;
        rig.type_later(3000, " ");
        g.start_program();
        EXPECT_EQ(g.colour_adapter_at_start, mono ? 0 : 1);
        EXPECT_EQ(rig.machine.peek(0x40, 0x63), 0xD4);
        EXPECT_EQ(rig.machine.peek(0, 0x410) & 0x30, mono ? 0x10 : 0x20);
        EXPECT_EQ(rig.machine.adapter.crtc_register(pc::crtc::kHorizontalSync), 44);
        EXPECT_EQ(rig.machine.peek(0x40, 0x49), 4);  // 320 x 200 graphics
        EXPECT_TRUE(rig.shows("Mr. TROG"));
        EXPECT_TRUE(rig.shows("PRESS ANY KEY TO CONTINUE"));

        g.quit_program();
        EXPECT_EQ(rig.machine.peek(0x40, 0x63), mono ? 0xB4 : 0xD4);
        EXPECT_EQ(rig.machine.peek(0, 0x410) & 0x30, mono ? 0x30 : 0x20);
        if (mono) {
            EXPECT_EQ(rig.machine.peek(0x40, 0x60), 13);  // cursor scan lines 12 to 13
            EXPECT_EQ(rig.machine.peek(0x40, 0x61), 12);
        }
    }
}

}  // namespace

namespace {

// Main-loop steps a second over 8 virtual seconds of stage 1, with the player on the platform out
// of every hazard's reach; the ape moves one pixel a step.
double steps_a_second(int speed) {
    Rig rig;
    rig.stage_one();
    trog::Game& g = rig.game;
    g.speed = static_cast<std::int16_t>(speed);
    rig.place(130, 5);
    int last = g.ape_x, moved = 0;
    const std::uint64_t t = rig.now_ms();
    for (std::uint64_t ms = 10; ms <= 8'000; ms += 10)
        rig.host.at_ms(t + ms, [&](pc::Machine&) {
            moved += std::abs(g.ape_x - last);
            last = g.ape_x;
        });
    rig.host.at_ms(t + 8'000, [](pc::Machine&) { throw StopRun{}; });
    EXPECT_THROW(g.main_loop(), StopRun);
    EXPECT_EQ(g.player_state, trog::kPlaying);
    return moved / 8.0;
}

TEST(Pacing, TheFiveSpeedsDifferAndTheTitleBuildsUpOverASecond) {
    const double fastest = steps_a_second(0);
    EXPECT_GT(fastest, 20.0);  // faster than one step a tick
    EXPECT_LT(fastest, 30.0);
    // One, two, three and four ticks a step.
    const double ticks_a_second = 1193180.0 / 65536.0;
    for (int speed = 1; speed <= 4; ++speed)
        EXPECT_NEAR(steps_a_second(speed), ticks_a_second / speed, 0.3) << "speed " << speed;

    Rig rig;
    const std::uint64_t start = rig.machine.now();
    rig.game.make_sprites();
    const double seconds = pc::seconds_from_clocks(rig.machine.now() - start);
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 2.0);
}

}  // namespace
