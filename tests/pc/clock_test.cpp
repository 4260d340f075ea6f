// The clock: time of day and BIOS tick count from the power-on time, and their wrap at midnight.
#include "pc/clock.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

struct TimeCase {
    std::uint32_t start_seconds;
    std::uint64_t elapsed;
    pc::TimeOfDay expected;
};

TEST(Clock, TimeOfDayFromStartAndElapsedClocks) {
    const TimeCase cases[] = {
        {0, 0, {0, 0, 0, 0}},
        {3661, 0, {1, 1, 1, 0}},
        {0, pc::kTimerHz / 2, {0, 0, 0, 50}},
        {59, pc::kTimerHz, {0, 1, 0, 0}},
        {86'399, pc::kTimerHz / 4, {23, 59, 59, 25}},
    };
    for (const TimeCase& c : cases) {
        pc::Clock clock(c.start_seconds);
        clock.set_now(c.elapsed);
        const pc::TimeOfDay t = clock.time_of_day();
        EXPECT_EQ((std::array{t.hours, t.minutes, t.seconds, t.hundredths}),
                  (std::array{c.expected.hours, c.expected.minutes, c.expected.seconds,
                              c.expected.hundredths}))
            << "start " << c.start_seconds << " elapsed " << c.elapsed;
    }
}

TEST(Clock, TimeOfDayWrapsAtMidnight) {
    pc::Clock clock(86'399);
    clock.set_now(2 * pc::kTimerHz);
    const pc::TimeOfDay t = clock.time_of_day();
    EXPECT_EQ(t.hours, 0);
    EXPECT_EQ(t.minutes, 0);
    EXPECT_EQ(t.seconds, 1);  // 86399 s + 2 s
}

TEST(Clock, TimeNeverGoesBack) {
    pc::Clock clock;
    clock.set_now(100);
    EXPECT_THROW(clock.set_now(99), std::logic_error);
}

TEST(TickCounter, CountsOneTickPer65536ClocksFromTheStartTime) {
    pc::NullHost host;
    pc::Machine m({pc::StartMode::Colour80, 3600, 1.0}, host);
    const std::uint32_t at_start = m.bios.read32(pc::bda::kTickCount);
    EXPECT_EQ(at_start, 3600u * pc::kTimerHz / pc::kClocksPerTick);
    // The first tick comes at the next boundary of the day's tick grid, not 65536 clocks on.
    const std::uint64_t phase = (3600u * pc::kTimerHz) % pc::kClocksPerTick;
    m.advance_to(pc::kClocksPerTick - phase - 1);
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), at_start);
    m.advance(1);
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), at_start + 1);
    m.advance(10 * pc::kClocksPerTick);
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), at_start + 11);
    const std::uint64_t before = m.now();
    m.wait_tick();
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), at_start + 12);
    EXPECT_EQ(m.now() - before, pc::kClocksPerTick);
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), m.clock.ticks_since_midnight());
}

// Each conversion rounds to the nearest unit: a truncating one would be a whole unit short at the
// rows whose exact value has a fraction of one half or more.
TEST(Clock, ConversionsRoundToTheNearestUnit) {
    struct Case {
        std::uint64_t ms, clocks;  // clocks_from_ms(ms) == clocks
    };
    // 1 ms is 1193.18 clocks, 20 ms 23863.6, 3 ms 3579.54.
    for (const Case& c : {Case{0, 0}, Case{1, 1193}, Case{3, 3580}, Case{20, 23864}})
        EXPECT_EQ(pc::clocks_from_ms(c.ms), c.clocks) << c.ms << " ms";
    struct Back {
        std::uint64_t clocks, ms, us;  // ms_from_clocks(clocks), us_from_clocks(clocks)
    };
    // 596 clocks are 499.5 us, 597 clocks 500.3 us; 2 clocks 1.68 us.
    for (const Back& c : {Back{0, 0, 0}, Back{2, 0, 2}, Back{596, 0, 500}, Back{597, 1, 500},
                          Back{pc::kTimerHz, 1000, 1'000'000},
                          // The last clock: 15460151924864 s and 271623 us.
                          Back{UINT64_MAX, 15'460'151'924'864'272, 15'460'151'924'864'271'623u}}) {
        EXPECT_EQ(pc::ms_from_clocks(c.clocks), c.ms) << c.clocks << " clocks";
        EXPECT_EQ(pc::us_from_clocks(c.clocks), c.us) << c.clocks << " clocks";
    }
}

TEST(TickCounter, WrapsAtMidnightAndSetsTheRolloverByte) {
    pc::NullHost host;
    pc::Machine m({pc::StartMode::Colour80, 86'399, 1.0}, host);
    EXPECT_EQ(m.bios.read8(pc::bda::kMidnight), 0);
    m.advance(2 * pc::kTimerHz);
    EXPECT_LT(m.bios.read32(pc::bda::kTickCount), 40u);
    EXPECT_EQ(m.bios.read8(pc::bda::kMidnight), 1);
    EXPECT_EQ(m.bios.read32(pc::bda::kTickCount), m.clock.ticks_since_midnight());
}

TEST(TickCounter, FollowsAGameWrite) {
    pc::NullHost host;
    pc::Machine m({}, host);
    m.poke16(0x40, pc::bda::kTickCount, 0x00FF);
    m.poke16(0x40, pc::bda::kTickCount + 2, 0);
    m.advance(pc::kClocksPerTick);
    EXPECT_EQ(m.peek16(0x40, pc::bda::kTickCount), 0x0100);
}

}  // namespace
