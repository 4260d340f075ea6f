// The speaker timeline as built from timer and port 61h writes.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace pc {
// Shown by failed comparisons of timelines.
void PrintTo(const SpeakerEvent& e, std::ostream* os) {
    *os << "{t " << e.time << ", " << e.frequency << " Hz" << (e.restart ? ", restart" : "") << "}";
}
}  // namespace pc

namespace {

using pc::SpeakerEvent;

struct SpeakerTest : ::testing::Test {
    pc::NullHost host;
    pc::Machine m{{pc::StartMode::Colour80, 0, 0.0}, host};  // ports cost nothing here

    // How a program starts a square wave of divisor d on channel 2.
    void load(std::uint16_t divisor, std::uint8_t control = 0xB6) {
        m.out(pc::port::kTimerControl, control);
        m.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>(divisor & 0xFF));
        m.out(pc::port::kTimerChannel2, static_cast<std::uint8_t>(divisor >> 8));
    }
    void port61(std::uint8_t v) { m.out(pc::port::kSystemControl, v); }
};

TEST_F(SpeakerTest, SoundsOnlyWithGateAndDataBitsSet) {
    load(1193);  // about 1000 Hz
    m.advance(10);
    port61(0x01);  // gate only
    port61(0x02);  // data only
    m.advance(10);
    port61(0x03);
    m.advance(100);
    port61(0x00);
    const double f = 1193180.0 / 1193;
    EXPECT_EQ(m.speaker.timeline(), (std::vector<SpeakerEvent>{{20, f, false}, {120, 0, false}}));
    EXPECT_FALSE(m.speaker.sounding());
}

TEST_F(SpeakerTest, ReloadWhileSoundingChangesPitchAndRestartsTheWave) {
    load(59659);
    port61(0x03);
    m.advance(5);
    load(1193180 / 440);
    m.advance(5);
    load(1193180 / 440);  // same divisor: still a restart, heard as a click
    const std::vector<SpeakerEvent> expected = {
        {0, 1193180.0 / 59659, false},
        {5, 1193180.0 / (1193180 / 440), true},
        {10, 1193180.0 / (1193180 / 440), true},
    };
    EXPECT_EQ(m.speaker.timeline(), expected);
}

TEST_F(SpeakerTest, ReloadWhileSilentIsNotHeardAndNonSquareModesAreSilent) {
    load(60);  // 20 kHz, speaker off
    EXPECT_TRUE(m.speaker.timeline().empty());
    load(1000, 0xB0);  // mode 0: a one-shot, no tone
    port61(0x03);
    EXPECT_TRUE(m.speaker.timeline().empty());
    m.out(pc::port::kTimerControl, 0xB6);  // back to mode 3: the wave starts
    EXPECT_EQ(m.speaker.frequency(), 1193180.0 / 1000);
}

TEST_F(SpeakerTest, DrainHandsOverAndForgets) {
    load(1000);
    port61(0x03);
    EXPECT_EQ(m.speaker.drain().size(), 1u);
    EXPECT_TRUE(m.speaker.timeline().empty());
    EXPECT_EQ(m.in(pc::port::kSystemControl), 0x03);
}

TEST(Timer, DivisorLoadingByAccessMode) {
    struct Case {
        std::uint8_t control;
        std::vector<std::uint8_t> bytes;
        std::uint32_t divisor;
        int loads;
    };
    const Case cases[] = {
        {0xB6, {0x34, 0x12}, 0x1234, 1}, {0x96, {0x40}, 0x40, 1},  // low byte only
        {0xA6, {0x12}, 0x1200, 1},                                 // high byte only
        {0xB6, {0, 0}, 65536, 1},                                  // 0 counts as 65536
        {0xBE, {0x10, 0x00}, 0x10, 1},                             // mode 7 is mode 3
        {0xB6, {0x34}, 65536, 0},                                  // half a load: nothing yet
    };
    for (const Case& c : cases) {
        pc::Timer t;
        t.write_port(pc::port::kTimerControl, c.control);
        int loads = 0;
        for (std::uint8_t b : c.bytes) loads += t.write_port(pc::port::kTimerChannel2, b) ? 1 : 0;
        EXPECT_EQ(loads, c.loads) << "control " << int{c.control};
        EXPECT_EQ(t.channel2_divisor(), c.divisor) << "control " << int{c.control};
        EXPECT_EQ(t.channel2_mode(), 3) << "control " << int{c.control};
    }
}

}  // namespace
