// Tones on the speaker's timeline: the tone rules, the typing click and the game's sequences.
#include <gtest/gtest.h>

#include "tests/rampartsmash/rig.h"

namespace rampartsmash::test {
namespace {

class Sound : public ::testing::Test {
  protected:
    Rig rig;
    Game& g = rig.game;
    std::size_t mark() const { return rig.machine.speaker.timeline().size(); }
};

TEST_F(Sound, ToneSoundsForItsUnitsAndStops) {
    const std::uint64_t start = rig.machine.now();
    g.play_tone(20, 50);
    const auto events = rig.sounds();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].frequency, 1193180.0 / 59659, 1e-6);  // divisor 59659
    EXPECT_EQ(events[1].frequency, 0);
    const std::uint64_t length = events[1].time - events[0].time;
    EXPECT_GE(length, 51 * kClocksPerDelayUnit);
    EXPECT_LE(length, 51 * kClocksPerDelayUnit + 10);  // the port accesses around it
    EXPECT_GE(rig.machine.now() - start, 51 * kClocksPerDelayUnit);
}

TEST_F(Sound, ToneRulesForLowFrequenciesAndSpecialDurations) {
    g.play_tone(19, 50);  // below 20 Hz: nothing
    g.play_tone(0, -1);   // nothing either
    EXPECT_TRUE(rig.sounds().empty());

    g.play_tone(440, -1);  // sounds on
    EXPECT_TRUE(rig.machine.speaker.sounding());
    g.play_tone(19, 50);  // leaves it sounding, and takes no time
    g.play_tone(0, -1);
    EXPECT_NEAR(rig.machine.speaker.frequency(), timer_hz(440), 0.5);
    g.play_tone(0, 0);
    EXPECT_FALSE(rig.machine.speaker.sounding());
    EXPECT_EQ(tones(rig.sounds()), (std::vector<int>{timer_hz(440)}));
}

TEST_F(Sound, TheToggleSilencesAndSoundOffTakesNoTime) {
    g.play_tone(440, -1);
    g.play_tone(-1, 550);  // off
    EXPECT_EQ(g.sound_on, 0);
    EXPECT_FALSE(rig.machine.speaker.sounding());
    const std::size_t m = mark();
    const std::uint64_t t = rig.machine.now();
    g.play_tone(523, 20);
    g.ball_lost_sweep();
    g.wall_fanfare();
    EXPECT_EQ(rig.machine.now(), t);
    EXPECT_EQ(mark(), m);

    // Separate waits stay: the wall blip still waits a retrace and 16 units.
    g.wall_blip(4);
    EXPECT_GE(rig.machine.now() - t, 16 * kClocksPerDelayUnit);
    EXPECT_EQ(mark(), m);

    g.play_tone(-1, 550);  // on again: silent until the next tone
    EXPECT_EQ(g.sound_on, 1);
    EXPECT_EQ(mark(), m);
    g.play_tone(523, 20);
    EXPECT_EQ(tones(rig.sounds(m)), (std::vector<int>{timer_hz(523)}));
}

TEST_F(Sound, BusyDelayIsUnitsPlusOneAndNothingWhenNegative) {
    const struct {
        int n;
        std::uint64_t units;
    } cases[] = {{-5, 0}, {-1, 0}, {0, 1}, {15, 16}, {400, 401}};
    for (const auto& c : cases) {
        const std::uint64_t t = rig.machine.now();
        g.busy_delay(c.n);
        EXPECT_EQ(rig.machine.now() - t, c.units * kClocksPerDelayUnit)
            << "busy_delay(" << c.n << ")";
    }
}

TEST_F(Sound, TypingClicksOnEveryOtherCharacterAboveSpace) {
    g.fill_color = 1;
    g.enter_block_mode(6);
    // text, restarts of the 20 kHz tone
    const std::pair<std::string_view, int> cases[] = {
        {"   Rampart Smash\n", 7},
        {"R", 0},
        {"Ra", 1},
        {"Ram", 1},
        {"Ramp", 2},
        {"a b", 1},
        {"  \n", 0},
    };
    for (const auto& [text, restarts] : cases) {
        const std::size_t m = mark();
        g.type_string(text);
        const auto events = rig.sounds(m);
        int seen = 0;
        for (const pc::SpeakerEvent& e : events) {
            if (e.frequency > 0) {
                ++seen;
                EXPECT_EQ(static_cast<int>(e.frequency + 0.5), timer_hz(20000));
            }
        }
        EXPECT_EQ(seen, restarts) << '"' << text << '"';
        EXPECT_FALSE(rig.machine.speaker.sounding()) << '"' << text << '"';
    }
}

TEST_F(Sound, ClicksOfTheTitleFallOnItsLetters) {
    g.fill_color = 1;
    g.enter_block_mode(6);
    // Typing the first n characters of the title restarts the tone as often as the whole title
    // does up to there; the count rises at the characters that click.
    const std::string_view title = "   Rampart Smash\n";
    std::vector<int> rises;
    std::size_t previous = 0;
    for (std::size_t n = 1; n <= title.size(); ++n) {
        g.set_cursor(3, 2);
        const std::size_t before = mark();
        g.type_string(title.substr(0, n));
        const std::size_t count = tones(rig.sounds(before)).size();
        if (count > previous) rises.push_back(static_cast<int>(n));
        previous = count;
    }
    EXPECT_EQ(rises, (std::vector<int>{4, 6, 8, 10, 12, 14, 16}));  // R, m, a, t, S, a, h
}

TEST_F(Sound, BallLostSweepFalls57TonesFrom660To100) {
    g.ball_lost_sweep();
    std::vector<int> expected;
    for (int f = 660; f >= 100; f -= 10) expected.push_back(timer_hz(f));
    EXPECT_EQ(tones(rig.sounds()), expected);
    const auto events = rig.sounds();
    EXPECT_GE(events.back().time - events.front().time, 56 * 11 * kClocksPerDelayUnit);
    EXPECT_FALSE(rig.machine.speaker.sounding());
}

TEST_F(Sound, RatingSweepsRiseAndFall) {
    g.rating_sweep(80);
    const auto f = tones(rig.sounds());
    ASSERT_EQ(f.size(), 160u);
    EXPECT_EQ(f.front(), timer_hz(64));
    EXPECT_EQ(f[79], timer_hz(2592));
    EXPECT_EQ(f[80], timer_hz(2624));
    EXPECT_EQ(f.back(), timer_hz(96));
}

}  // namespace
}  // namespace rampartsmash::test
