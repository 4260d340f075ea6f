// The machine: power-on state, the memory map, work charges and their scaling.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "pc/font.h"
#include "tests/support/periodic_device.h"

namespace {

TEST(PowerOn, StateFollowsTheStartMode) {
    struct Case {
        pc::StartMode start;
        std::uint8_t equipment_bits;
        std::uint16_t crt_port;
        int mode;
        int columns;
        bool colour;
    };
    const Case cases[] = {
        {pc::StartMode::Colour80, 0x20, 0x3D4, 3, 80, true},
        {pc::StartMode::Colour40, 0x10, 0x3D4, 1, 40, true},
        {pc::StartMode::Monochrome, 0x30, 0x3B4, 7, 80, false},
    };
    for (const Case& c : cases) {
        pc::NullHost host;
        pc::Machine m({c.start, 0, 1.0}, host);
        const int start = static_cast<int>(c.start);
        EXPECT_EQ(m.peek(0x0000, 0x0410) & 0x30, c.equipment_bits) << "start mode " << start;
        EXPECT_EQ(m.peek16(0x0040, 0x0063), c.crt_port) << "start mode " << start;
        EXPECT_EQ(m.video.current_mode().mode, c.mode) << "start mode " << start;
        EXPECT_EQ(m.video.current_mode().columns, c.columns) << "start mode " << start;
        EXPECT_EQ(m.video.colour_display_active(), c.colour) << "start mode " << start;
        EXPECT_EQ(m.peek16(0x40, pc::bda::kKbdHead), 0x1E);
        EXPECT_EQ(m.peek16(0x40, pc::bda::kKbdTail), 0x1E);
    }
}

TEST(Memory, MapsBiosDataVideoMemoryAndFont) {
    pc::NullHost host;
    pc::Machine m({}, host);
    m.poke(0x0000, 0x0417, 0x40);  // one byte, two names
    EXPECT_EQ(m.bios.read8(pc::bda::kKbdFlags), 0x40);
    m.poke16(0xB800, 0x0000, 0xDE1F);
    EXPECT_EQ(m.adapter.read_memory(0), 0x1F);
    EXPECT_EQ(m.adapter.read_memory(1), 0xDE);
    EXPECT_EQ(m.peek(0xBC00, 0x0001), 0xDE);  // the 16 KiB repeat above themselves
    m.poke(0xB800, 0x3FFF, 0x55);
    EXPECT_EQ(m.peek(0xB000, 0xBFFF), 0x55);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(
            m.peek(pc::kFontSegment, static_cast<std::uint16_t>(pc::kFontOffset + 8 * 'A' + i)),
            pc::glyph('A')[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(m.peek(0x1000, 0), 0xFF);  // nothing there
    m.poke(0x1000, 0, 0);
    EXPECT_EQ(m.peek(0x1000, 0), 0xFF);
}

TEST(Font, DrawnCharactersAreThereAndOthersBlank) {
    for (int c = 33; c < 127; ++c) {
        const pc::Glyph& g = pc::glyph(static_cast<std::uint8_t>(c));
        EXPECT_NE(std::accumulate(g.begin(), g.end(), 0), 0) << "character " << c;
    }
    EXPECT_EQ(pc::glyph(' '), pc::Glyph{});
    EXPECT_EQ(pc::glyph(1), pc::Glyph{});
    EXPECT_EQ(pc::glyph(222), pc::Glyph({0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));
    EXPECT_NE(pc::glyph('O'), pc::glyph('0'));
    EXPECT_NE(pc::glyph('l'), pc::glyph('1'));
}

TEST(Charge, ScalesAndCarriesFractions) {
    struct Case {
        double scale;
        std::uint32_t clocks;
        int times;
        std::uint64_t elapsed;
    };
    const Case cases[] = {
        {1.0, 40, 3, 120}, {2.5, 40, 1, 100}, {0.25, 1, 8, 2},  // quarters add up to whole clocks
        {0.3, 10, 10, 30}, {0.0, 1000, 5, 0},
    };
    for (const Case& c : cases) {
        pc::NullHost host;
        pc::Machine m({pc::StartMode::Colour80, 0, c.scale}, host);
        const std::uint64_t t0 = m.now();
        for (int i = 0; i < c.times; ++i) m.charge(c.clocks);
        EXPECT_EQ(m.now() - t0, c.elapsed) << "scale " << c.scale << " clocks " << c.clocks;
    }
}

TEST(Charge, PortsAndServiceCallsAreCharged) {
    pc::NullHost host;
    pc::Machine m({pc::StartMode::Colour80, 0, 2.0}, host);
    const std::uint64_t t0 = m.now();
    m.out(pc::port::kCrtcIndex, 2);
    m.in(pc::port::kSystemControl);
    EXPECT_EQ(m.now() - t0, 2 * 2 * pc::kWorkCosts.port_access);
    const std::uint64_t t1 = m.now();
    m.video.current_mode();
    EXPECT_EQ(m.now() - t1, 2 * pc::kWorkCosts.bios_call);
}

TEST(TimedDevices, FireAtTheirTimesUntilRemoved) {
    pc::NullHost host;
    pc::Machine m({}, host);
    test_support::PeriodicDevice d(1000);  // as the music player fires on the timer
    m.add_device(d);
    m.advance_to(3500);
    EXPECT_EQ(d.fired, (std::vector<std::uint64_t>{1000, 2000, 3000}));
    m.remove_device(d);
    m.advance_to(10'000);
    EXPECT_EQ(d.fired.size(), 3u);
}

// Counts the retraces the machine reports and when they come.
class RetraceLog : public pc::Host {
  public:
    void on_retrace(pc::Machine& m) override { times.push_back(m.now()); }
    std::vector<std::uint64_t> times;
};

// Time passing in many small charges, the common case, must meet every boundary on the way just
// as one long advance does: each tick, retrace and device time, also one set after the fact.
TEST(TimedDevices, SmallChargesMeetEveryTickRetraceAndDeviceTime) {
    RetraceLog host;
    pc::Machine m({}, host);
    test_support::PeriodicDevice d(1000);
    m.add_device(d);
    const std::uint32_t ticks0 = m.bios.read32(pc::bda::kTickCount);
    std::uint64_t moved = 0;  // a due time set from outside, between two charges
    // Charges of 7 and 9 clocks both cross boundaries and land on them (ticks are 16 x 4096).
    for (std::uint32_t clocks = 7; m.now() < 5 * pc::kClocksPerTick + 100; clocks = 16 - clocks) {
        m.charge(clocks);
        // Counted as soon as the tick's time is reached, not at the next charge.
        ASSERT_EQ(m.bios.read32(pc::bda::kTickCount), ticks0 + m.now() / pc::kClocksPerTick);
        if (moved == 0 && m.now() > 2 * pc::kClocksPerTick) {
            moved = m.now() + 13;
            d.next = moved;
        }
    }
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), ticks0 + 5);
    const std::uint64_t first_retrace = pc::kRetraceFirstLine * pc::kClocksPerLine;
    ASSERT_EQ(host.times.size(), (m.now() - first_retrace) / pc::kClocksPerFrame + 1);
    for (std::size_t i = 0; i < host.times.size(); ++i) {
        EXPECT_EQ(host.times[i], first_retrace + i * pc::kClocksPerFrame) << "retrace " << i;
    }
    // Every 1000 clocks up to the moved time, then every 1000 clocks from it, to the end.
    ASSERT_FALSE(d.fired.empty());
    EXPECT_EQ(d.fired.front(), 1000u);
    EXPECT_NE(std::find(d.fired.begin(), d.fired.end(), moved), d.fired.end());
    for (std::size_t i = 1; i < d.fired.size(); ++i) {
        if (d.fired[i] != moved) {
            EXPECT_EQ(d.fired[i] - d.fired[i - 1], 1000u) << "fire " << i;
        }
    }
    EXPECT_GT(d.fired.back() + 1000, m.now());
}

// Presses Pause at one retrace and a key some retraces later, as a player would.
class PausingHost : public pc::Host {
  public:
    void on_retrace(pc::Machine& m) override {
        ++retraces;
        if (retraces == 10) m.keyboard.press(pc::Scan::Pause, m.now());
        if (retraces == 10 + kHeld) m.keyboard.press(pc::Scan::Space, m.now());
        if (retraces == 11 + kHeld) m.keyboard.release(pc::Scan::Space, m.now());
        if (m.keyboard.holding()) ++held_retraces;
    }
    static constexpr int kHeld = 120;
    int retraces = 0;
    int held_retraces = 0;
};

// Held by Pause, the program's time stands still: ticks, devices and the speaker stop while the
// host goes on being called at every retrace, and all of it goes on where it was after the key.
TEST(Hold, PauseStopsTheProgramsTimeUntilTheNextKey) {
    PausingHost host;
    pc::Machine m({}, host);
    test_support::PeriodicDevice d(pc::kClocksPerTick);
    m.add_device(d);
    m.out(pc::port::kTimerControl, 0xB6);
    m.out(pc::port::kTimerChannel2, 0x00);
    m.out(pc::port::kTimerChannel2, 0x10);
    m.out(pc::port::kSystemControl, pc::kSpeakerGateAndData);
    const std::uint32_t ticks0 = m.bios.read32(pc::bda::kTickCount);
    const std::uint64_t span = 20 * pc::kClocksPerTick;
    m.advance_to(span);  // one wait of the program: the hold comes inside it
    const std::uint64_t held = std::uint64_t{PausingHost::kHeld} * pc::kClocksPerFrame;
    EXPECT_EQ(host.held_retraces, PausingHost::kHeld);
    EXPECT_FALSE(m.keyboard.holding());
    EXPECT_FALSE(m.keyboard.key_available());  // the key that ended it is lost
    EXPECT_EQ(m.now(), span + held);
    // The ticks and the device count only the time not held.
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), ticks0 + 20);
    ASSERT_EQ(d.fired.size(), 20u);
    const std::uint64_t pause_at = 10 * pc::kClocksPerFrame;
    for (std::size_t i = 1; i < d.fired.size(); ++i)
        EXPECT_EQ(d.fired[i] - d.fired[i - 1], d.fired[i - 1] < pause_at && d.fired[i] > pause_at
                                                   ? pc::kClocksPerTick + held
                                                   : pc::kClocksPerTick);
    // The tone stops for the hold and sounds again after it, at its pitch.
    const auto& events = m.speaker.timeline();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_GT(events[0].frequency, 0);
    EXPECT_EQ(events[1].frequency, 0);
    EXPECT_EQ(events[2].frequency, events[0].frequency);
    EXPECT_EQ(events[2].time - events[1].time, held);
}

TEST(Performance, AnIdleFrameIsCheap) {
    pc::NullHost host;
    pc::Machine m({}, host);
    const auto start = std::chrono::steady_clock::now();
    constexpr int kFrames = 60 * 1000;  // 1000 virtual seconds
    for (int i = 0; i < kFrames; ++i) m.wait_retrace();
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(real, 1.0) << "1000 virtual seconds of idle frames took " << real << " s";
}

}  // namespace
