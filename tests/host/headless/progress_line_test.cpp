// The progress line of a long headless run: what it says with and without a known length, and
// how long a script is known to play.
#include "host/headless/progress_line.h"

#include <gtest/gtest.h>

#include "host/script/script.h"
#include "pc/clock.h"

namespace {

TEST(ProgressLine, SaysThePartDoneOfAKnownLengthElseTheTime) {
    const auto s = [](double seconds) {
        return static_cast<std::uint64_t>(seconds * static_cast<double>(pc::kTimerHz));
    };
    const struct {
        std::optional<std::uint64_t> length;
        double now;
        const char* text;
    } cases[] = {
        {s(60), 0, "video: 0 % (0.0 s of 60.0 s)"},
        {s(60), 30, "video: 50 % (30.0 s of 60.0 s)"},
        {s(60), 75, "video: 100 % (60.0 s of 60.0 s)"},  // a script's waitfor ran longer
        {std::nullopt, 25.2, "video: 25.2 s"},
        {0, 3, "video: 3.0 s"},  // nothing to measure against
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::ProgressLine("video", c.length).text(s(c.now)), c.text);
}

TEST(ProgressLine, AScriptsLengthIsKnownUnlessItWaitsForTheScreenOrMovesInTime) {
    const struct {
        const char* script;
        std::optional<double> seconds;
    } cases[] = {
        {"wait 1s\npress A\ntype ab\nmonkey A,B 10s 1\ndown A\nup A\nshot x.png\n", 11.3},
        {"", 0.0},
        {"wait 1s\nwaitfor \"READY\"\nwait 1s\n", std::nullopt},
        {"wait 1s\nwaitexit\n", std::nullopt},
        {"wait 2s\nrewind 1s\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto length = host::script_length(host::parse_script(c.script, "s.txt"));
        ASSERT_EQ(length.has_value(), c.seconds.has_value()) << c.script;
        if (length) {
            EXPECT_NEAR(pc::seconds_from_clocks(*length), *c.seconds, 0.001) << c.script;
        }
    }
}

}  // namespace
