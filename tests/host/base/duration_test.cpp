// Durations and times of day as scripts and options write them.
#include "host/base/duration.h"

#include <gtest/gtest.h>

#include "pc/clock.h"

namespace {

// A malformed text and a too long one both leave clocks without a value; only too_long tells them
// apart. The rows that parse fix the rounding to the nearest clock: at 1,193,180 clocks a second,
// 0.5ms is 596.59 and gives 597, while 0.000001s is 1.19 and gives 1. Six decimals of a second are
// accepted, seven are refused.
TEST(Duration, ParsesMillisecondsAndSecondsToClocks) {
    constexpr std::uint64_t kLongest = 15'460'151'924'864;  // whole seconds the clock can count
    const struct {
        const char* text;
        std::optional<std::uint64_t> clocks;
        bool too_long;
    } cases[] = {
        {"500ms", 596'590, false},
        {"1.5s", 1'789'770, false},
        {"0.5ms", 597, false},
        {"0.000001s", 1, false},
        {"2s", 2'386'360, false},
        {"0s", 0, false},
        // Past where microseconds times the clock rate no longer fit in 64 bits.
        {"15460152s", 18'446'744'163'360, false},
        {"1000000000000ms", 1'000'000'000ull * pc::kTimerHz, false},
        {"15460151924864s", kLongest * pc::kTimerHz, false},
        {"15460151924865s", std::nullopt, true},
        {"99999999999999999999999999s", std::nullopt, true},
        {"5", std::nullopt, false},
        {"ms", std::nullopt, false},
        {"1.5.2s", std::nullopt, false},
        {"-1s", std::nullopt, false},
        {"1,5s", std::nullopt, false},
        {"1.s", std::nullopt, false},
        {"10 s", std::nullopt, false},
        {"1.0000001s", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto d = host::parse_duration(c.text);
        EXPECT_EQ(d.clocks, c.clocks) << c.text;
        EXPECT_EQ(d.too_long, c.too_long) << c.text;
    }
}

TEST(Duration, WholeMillisecondsAgreeWithTheParser) {
    for (std::uint64_t ms : {0u, 1u, 17u, 999u, 123'456u})
        EXPECT_EQ(pc::clocks_from_ms(ms), host::parse_duration(std::to_string(ms) + "ms").clocks)
            << ms;
}

// The result is seconds since midnight: 07:30:05 is 7 * 3600 + 30 * 60 + 5 = 27,005. Each field
// needs its two digits, and 24:00:00 is already out of range.
TEST(Duration, ParsesTimesOfDay) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> seconds;
    } cases[] = {
        {"00:00:00", 0},           {"07:30:05", 27'005},
        {"23:59:59", 86'399},      {"24:00:00", std::nullopt},
        {"7:30:00", std::nullopt}, {"07:60:00", std::nullopt},
        {"07:30", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(host::parse_time_of_day(c.text), c.seconds) << c.text;
    EXPECT_EQ(host::format_time_of_day(27'005), "07:30:05");
}

}  // namespace
