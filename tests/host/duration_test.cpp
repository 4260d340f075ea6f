// Durations and times of day as scripts and options write them.
#include "host/duration.h"

#include <gtest/gtest.h>

#include "pc/clock.h"

namespace {

// At 1,193,180 clocks a second, 500ms gives 596,590, while 0.5ms is 596.59 clocks and must give
// 597, not be cut to 596. The refused texts show that a unit is needed, that digits must follow a
// point, and that a sign, a space or a comma is not taken.
TEST(Duration, ParsesMillisecondsAndSecondsToClocks) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> clocks;
    } cases[] = {
        {"500ms", 596'590},
        {"1.5s", 1'789'770},
        {"0.5ms", 597},
        {"2s", 2'386'360},
        {"0s", 0},
        {"5", std::nullopt},
        {"ms", std::nullopt},
        {"1.5.2s", std::nullopt},
        {"-1s", std::nullopt},
        {"1,5s", std::nullopt},
        {"1.s", std::nullopt},
        {"10 s", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(host::parse_duration(c.text), c.clocks) << c.text;
}

// One millisecond is 1,193.18 clocks, so the two conversions agree only if they round alike.
TEST(Duration, WholeMillisecondsAgreeWithTheParser) {
    for (std::uint64_t ms : {0u, 1u, 17u, 999u, 123'456u})
        EXPECT_EQ(pc::clocks_from_ms(ms), host::parse_duration(std::to_string(ms) + "ms")) << ms;
}

// Fields are two digits wide: 07:30:05 is 7 * 3600 + 30 * 60 + 5 = 27,005, and 23:59:59 is the
// last second taken.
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
