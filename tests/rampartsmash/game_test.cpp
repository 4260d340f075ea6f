// Whole runs of the game on the model: adapter check, menu and screens, games in a row, the way
// out.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "pc/picture.h"
#include "tests/rampartsmash/rig.h"

namespace rampartsmash::test {
namespace {

using pc::Scan;

struct Step {
    std::function<void()> check;  // what the screen must show before the key
    Scan key;
};

// Answers each wait for a key with the next step; after the last one the run stops.
void play_steps(Rig& rig, std::vector<Step> steps) {
    std::size_t next = 0;
    rig.host.decide = [&](pc::Machine&) -> std::optional<Scan> {
        if (next == steps.size()) throw StopRun{};
        SCOPED_TRACE("step " + std::to_string(next + 1));
        steps[next].check();
        return steps[next++].key;
    };
    EXPECT_THROW(rig.game.run(), StopRun);
    EXPECT_EQ(next, steps.size());
}

bool at_menu(const Rig& r) {
    return r.text(9, 2, 13) == "Rampart Smash";
}
bool at_challenge(const Rig& r) {
    return r.text(4, 13, 11) == "Challenge ?";
}
bool at_ready(const Rig& r) {
    return r.text(10, 17, 11) == "Press a key";
}
bool at_game_over(const Rig& r) {
    return r.text(8, 15, 13) == "* GAME OVER *";
}

TEST(Run, AMonochromeAdapterGetsOnlyTheMessage) {
    Rig rig(pc::MachineConfig{.start_mode = pc::StartMode::Monochrome});
    std::string out;
    rig.machine.dos.set_sink([&](char c) { out += c; });
    const auto before = rig.memory();
    rig.game.run();
    EXPECT_EQ(out, "** Sorry, this game requires the color/graphics adapter. **\r\n");
    EXPECT_EQ(rig.memory(), before);
    EXPECT_EQ(rig.machine.video.current_mode().mode, 7);
    EXPECT_TRUE(rig.machine.speaker.timeline().empty());
}

TEST(Run, RunsStartedWithinFourSecondsShareTheirRandomNumbers) {
    const auto numbers = [](std::uint32_t start) {
        Rig rig(pc::MachineConfig{.start_seconds = start});
        rig.game.seed_random();
        std::vector<int> n;
        for (int i = 0; i < 8; ++i) n.push_back(rig.game.rng.below(17));
        return n;
    };
    EXPECT_EQ(numbers(4000), numbers(4003));
    EXPECT_NE(numbers(4003), numbers(4004));
}

// The picture's place on the monitor and the border are registers that no screenshot shows: the
// adjust screen's keys move the picture (the press past the limit is refused), and the menu keeps
// the shift and the brown border.
TEST(Run, TheMenuKeepsThePictureShiftAndTheBrownBorder) {
    // key answering each wait for a key, horizontal sync position at the next wait
    const std::pair<Scan, int> presses[] = {{Scan::K4, 90}, {Scan::K1, 91}, {Scan::K1, 92},
                                            {Scan::K1, 92}, {Scan::K2, 91}, {Scan::K5, 91}};
    Rig rig;
    std::size_t next = 0;
    rig.host.decide = [&](pc::Machine& m) -> std::optional<Scan> {
        if (next > 0) {
            EXPECT_EQ(m.adapter.crtc_register(pc::crtc::kHorizontalSync), presses[next - 1].second)
                << "after press " << next;
        }
        if (next == std::size(presses)) throw StopRun{};
        return presses[next++].first;
    };
    EXPECT_THROW(rig.game.run(), StopRun);
    EXPECT_EQ(next, std::size(presses));
    EXPECT_TRUE(at_menu(rig));
    EXPECT_EQ(rig.machine.adapter.color_select() & 15, 6);
}

struct Box {
    int x1, y1, x2, y2;  // half-block pixels, inclusive
    int colour;
    const char* what;
};

// Every dot of each box of the shown picture (4 dots by 2 lines a pixel) has the box's colour.
void expect_boxes(const pc::Machine& m, const std::vector<Box>& boxes) {
    const pc::Picture p = pc::render_native(m);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 200);
    for (const Box& b : boxes) {
        int wrong = 0;
        for (int y = 2 * b.y1; y <= 2 * b.y2 + 1; ++y) {
            for (int x = 4 * b.x1; x <= 4 * b.x2 + 3; ++x) {
                wrong += p.at(x, y) != pc::kRgbiColours[static_cast<std::size_t>(b.colour)] ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << b.what << " is not colour " << b.colour << " everywhere";
    }
}

TEST(Run, TheShownMenuAndPlayfieldFollowTheLayout) {
    Rig rig;
    play_steps(rig, {
                        {[&] {
                             expect_boxes(rig.machine,
                                          {
                                              {0, 0, 159, 0, 15, "menu frame, top"},
                                              {0, 0, 0, 99, 15, "menu frame, left"},
                                              {159, 0, 159, 99, 15, "menu frame, right"},
                                              {7, 27, 15, 27, 15, "key cap of 1"},
                                              {1, 96, 158, 98, 1, "below the items"},
                                          });
                         },
                         Scan::K1},
                        {[&] {
                             expect_boxes(rig.machine,
                                          {
                                              {2, 13, 157, 14, 15, "status outline and frame top"},
                                              {1, 12, 55, 12, 8, "status bar"},
                                              {57, 10, 61, 12, 9, "gauge, wall 1"},
                                              {57, 1, 61, 9, 8, "gauge, walls to come"},
                                              {0, 15, 1, 99, 6, "left side wall"},
                                              {158, 15, 159, 99, 6, "right side wall"},
                                              {2, 15, 2, 99, 15, "frame, left"},
                                              {5, 25, 10, 26, 11, "top row brick centre"},
                                              {149, 40, 154, 41, 14, "bottom row brick centre"},
                                              {3, 96, 156, 98, 1, "playing area"},
                                          });
                         },
                         Scan::None},
                    });
}

// Plays games with the paddle held at the left wall, so that balls are lost.
TEST(Run, GamesInARowEndInGameOverAndStartAgainAtTheSameDepth) {
    Rig rig(pc::MachineConfig{.start_seconds = 36000}, 400'000);
    rig.machine.keyboard.press(Scan::CapsLock, 0);
    std::vector<std::uintptr_t> depths;
    std::vector<std::string> status_lines;
    int serves = 0;
    int game_overs = 0;
    rig.host.decide = [&](pc::Machine&) -> std::optional<Scan> {
        if (at_menu(rig)) return Scan::K1;
        if (at_challenge(rig)) {
            depths.push_back(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
            status_lines.push_back(rig.text(2, 2, 6) + rig.text(18, 2, 11));
            return Scan::K1;
        }
        if (at_game_over(rig)) return ++game_overs < 3 ? Scan::N : Scan::Esc;
        if (at_ready(rig)) {
            ++serves;
            return Scan::X;
        }
        return std::nullopt;
    };
    try {
        rig.game.run();
        ADD_FAILURE() << "the game returned";
    } catch (const pc::ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(game_overs, 3);
    EXPECT_GE(serves, 15);  // five balls a game
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_EQ(depths[1], depths[0]);
    EXPECT_EQ(depths[2], depths[0]);
    for (const std::string& s : status_lines) EXPECT_EQ(s, "Ball:1score:00000");
    EXPECT_EQ(rig.machine.video.current_mode().mode, 3);
    EXPECT_EQ(rig.machine.adapter.crtc_register(pc::crtc::kHorizontalDisplayed), 80);
}

TEST(Run, AKeyDuringPlayQuitsToTheTextModeTheGameFound) {
    // start mode, video mode after quitting, columns
    const struct {
        pc::StartMode start;
        int mode, columns;
    } cases[] = {{pc::StartMode::Colour80, 3, 80}, {pc::StartMode::Colour40, 1, 40}};
    for (const auto& c : cases) {
        Rig rig(pc::MachineConfig{.start_mode = c.start}, 100'000);
        bool served = false;
        rig.host.decide = [&](pc::Machine&) -> std::optional<Scan> {
            if (at_menu(rig) || at_challenge(rig)) return Scan::K1;
            if (at_ready(rig)) {
                served = true;
                return Scan::X;
            }
            return std::nullopt;
        };
        rig.host.every_frame = [&](pc::Machine& m) {
            if (served && !m.keyboard.key_available()) {
                m.keyboard.press(Scan::Q, m.now());
                m.keyboard.release(Scan::Q, m.now());
            }
        };
        try {
            rig.game.run();
            ADD_FAILURE() << "the game returned";
        } catch (const pc::ProgramExit& e) {
            EXPECT_EQ(e.status, 0);
        }
        EXPECT_EQ(rig.game.ball_no, 1);
        const pc::VideoModeInfo mode = rig.machine.video.current_mode();
        EXPECT_EQ(mode.mode, c.mode);
        EXPECT_EQ(mode.columns, c.columns);
        EXPECT_EQ(mode.page, 0);
        EXPECT_EQ(rig.machine.peek(0x40, pc::bda::kModeControl) & pc::mode_bit::kVideoOn,
                  pc::mode_bit::kVideoOn);
    }
}

// The keyboard primitives: the key poll_key returns is kept and comes first at the next
// wait_key; an extended key reads as 0 and then its scan code; flush_keyboard empties the buffer.
TEST(Keys, PollKeepsItsKeyForTheNextWaitAndExtendedKeysComeInTwoBytes) {
    Rig rig;
    Game& g = rig.game;
    pc::Keyboard& kb = rig.machine.keyboard;
    const auto tap = [&](Scan s) {
        kb.press(s, rig.machine.now());
        kb.release(s, rig.machine.now());
    };
    EXPECT_EQ(g.poll_key(), 0);  // nothing waiting
    tap(Scan::A);
    tap(Scan::B);
    EXPECT_EQ(g.poll_key(), 'a');
    EXPECT_EQ(g.kept_key, 'a');
    EXPECT_EQ(g.wait_key(), 'a');  // the kept key; the buffer still holds b
    EXPECT_EQ(g.kept_key, 0);
    EXPECT_EQ(g.wait_key(), 'b');
    tap(Scan::Ins);
    EXPECT_EQ(g.poll_key(), 0);  // 0 first, which keeps nothing
    EXPECT_EQ(g.kept_key, 0);
    EXPECT_EQ(g.wait_key(), 82);  // then the scan code, "R"
    tap(Scan::C);
    EXPECT_EQ(g.poll_key(), 'c');
    EXPECT_EQ(g.poll_key(), 0);  // a poll that finds nothing clears the kept key
    EXPECT_EQ(g.kept_key, 0);
    tap(Scan::D);
    tap(Scan::E);
    g.flush_keyboard();
    EXPECT_FALSE(kb.key_available());
    EXPECT_EQ(g.poll_key(), 0);
}

// A key caught by the poll at the contact that loses a ball is kept: it answers the next
// "Press a key" at once and then ends the program, or, after the fifth ball, it is the first key
// the game-over prompt reads.
TEST(Run, AKeyCaughtAsABallIsLostAnswersTheNextPrompt) {
    // ball lost while the key is pressed, the key, whether the program ends
    const struct {
        int ball;
        Scan key;
        bool quits;
    } cases[] = {{2, Scan::Q, true}, {5, Scan::N, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("ball " + std::to_string(c.ball));
        Rig rig(pc::MachineConfig{.start_seconds = 36000}, 400'000);
        Game& g = rig.game;
        rig.machine.keyboard.press(Scan::CapsLock, 0);  // the paddle waits at the left wall
        int challenges = 0;
        rig.host.decide = [&](pc::Machine&) -> std::optional<Scan> {
            if (at_menu(rig)) return Scan::K1;
            if (at_challenge(rig)) {
                if (++challenges == 2) throw StopRun{};
                return Scan::K1;
            }
            if (at_ready(rig)) {
                EXPECT_LE(g.ball_no, c.ball) << "the serve waited for a key";
                return Scan::X;
            }
            if (at_game_over(rig)) {
                ADD_FAILURE() << "the game-over prompt waited for a key";
                return Scan::Esc;
            }
            return std::nullopt;
        };
        // Pressed at the retrace after the probes saw the bottom line, so that the poll of that
        // contact finds it (move_paddle empties the buffer at every other frame).
        bool flying = false;
        rig.host.every_frame = [&](pc::Machine& m) {
            if (g.ball_no != c.ball) return;
            if (g.ball_y < 90) flying = true;
            if (flying && g.ball_y > 94 && !m.keyboard.key_available()) {
                m.keyboard.press(c.key, m.now());
                m.keyboard.release(c.key, m.now());
            }
        };
        bool exited = false;
        try {
            g.run();
        } catch (const pc::ProgramExit& e) {
            exited = true;
            EXPECT_EQ(e.status, 0);
        } catch (const StopRun&) {
        }
        EXPECT_EQ(exited, c.quits);
        if (c.quits) {
            EXPECT_EQ(g.ball_no, c.ball + 1);
        } else {
            EXPECT_EQ(challenges, 2);  // straight from the fifth ball into the next game
        }
    }
}

// [Ins] held for a whole game: its typematic repeats reach the console as 0 and "R"; polls at the
// contacts see both, and neither ends the program.
TEST(Run, HoldingInsThroughAGameNeverQuits) {
    Rig rig(pc::MachineConfig{.start_seconds = 50000}, 400'000);
    Game& g = rig.game;
    bool held = false;
    rig.host.decide = [&](pc::Machine& m) -> std::optional<Scan> {
        if (at_menu(rig) || at_challenge(rig)) return Scan::K1;
        if (at_ready(rig) && !held) {
            held = true;
            m.keyboard.press(Scan::Ins, m.now());  // its repeats serve every ball from now on
        }
        return std::nullopt;
    };
    std::set<int> polled;
    rig.host.every_frame = [&](pc::Machine& m) {
        polled.insert(g.polled_key);
        if (at_game_over(rig)) {
            m.keyboard.release(Scan::Ins, m.now());
            throw StopRun{};
        }
    };
    EXPECT_THROW(g.run(), StopRun);
    EXPECT_TRUE(polled.contains(0));
    EXPECT_TRUE(polled.contains(82));
}

// Random keys of the game, paddle keys held for a while, over some virtual minutes of runs.
TEST(Run, MonkeyRunsNeverCrashOrHang) {
    constexpr std::uint64_t kTotalFrames = 5 * 60 * 60;  // about five virtual minutes
    const Scan keys[] = {Scan::K1,  Scan::K2, Scan::K3, Scan::K4, Scan::K5,    Scan::K6,   Scan::N,
                         Scan::Esc, Scan::R,  Scan::X,  Scan::F1, Scan::Space, Scan::Enter};
    std::mt19937 random(1234);
    std::uint64_t frames = 0;
    int runs = 0;
    while (frames < kTotalFrames) {
        ++runs;
        Rig rig(pc::MachineConfig{.start_seconds = static_cast<std::uint32_t>(runs * 7)},
                1'000'000);
        Game& g = rig.game;
        Scan held = Scan::None;
        rig.host.every_frame = [&](pc::Machine& m) {
            if (++frames >= kTotalFrames) throw StopRun{};
            ASSERT_GE(g.paddle_x, 7);
            ASSERT_LE(g.paddle_x, 149);
            ASSERT_LE(g.dx_accum, kDxAccumLimit);
            ASSERT_GE(g.dx_accum, 0);
            const unsigned roll = random() % 1000;
            if (roll < 8) {  // switch the held paddle key
                if (held != Scan::None) m.keyboard.release(held, m.now());
                const Scan choice[] = {Scan::None, Scan::Ins, Scan::CapsLock};
                held = choice[random() % 3];
                if (held != Scan::None) m.keyboard.press(held, m.now());
            } else if (roll < 10) {
                const Scan k = keys[random() % std::size(keys)];
                m.keyboard.press(k, m.now());
                m.keyboard.release(k, m.now());
            }
        };
        // Without keys from the monkey a wait goes on; answer the menu and prompts now and then.
        rig.host.decide = [&](pc::Machine&) -> std::optional<Scan> {
            return keys[random() % std::size(keys)];
        };
        try {
            g.run();
        } catch (const pc::ProgramExit& e) {
            EXPECT_EQ(e.status, 0);
        } catch (const StopRun&) {
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(runs, 1);
}

}  // namespace
}  // namespace rampartsmash::test
