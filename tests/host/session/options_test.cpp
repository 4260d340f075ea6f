// The host options: values taken, and bad options refused with what was expected.
#include "host/session/options.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/base/errors.h"

namespace {

// Command lines are parsed from short lists of arguments, and the tests check the resulting
// fields, the notice for a headless run that nothing would end, and the text of each refusal. This
// helper puts a program name in front, because parse_options takes the arguments of main, and it
// lets host::RunEnd through when an option is bad. The table of bad options calls
// try_parse_options instead, which takes the arguments without that name and returns the error as
// text.
host::Options parse(std::vector<const char*> args) {
    args.insert(args.begin(), "game");
    return host::parse_options(static_cast<int>(args.size()), args.data());
}

TEST(Options, TakesValuesInBothForms) {
    // A value may follow its option as the next argument or after an equals sign; both forms are
    // mixed here so that one can't swallow the other's neighbour.
    auto o = parse({"--headless", "--script", "s.txt", "--max-time=90s", "--time", "07:00:00",
                    "--start-mode", "mono", "--machine-speed", "2", "--sound-log=log.txt",
                    "--update-golden"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.max_time, 90u * pc::kTimerHz);
    // 7 * 3600 seconds after midnight.
    EXPECT_EQ(o.time, 25'200u);
    EXPECT_EQ(o.start_mode, pc::StartMode::Monochrome);
    EXPECT_EQ(o.machine_speed, 2.0);
    EXPECT_EQ(o.sound_log, "log.txt");
    EXPECT_TRUE(o.update_golden);
    auto w = parse({"--scale=4", "--fullscreen", "--volume", "0", "--record", "r.txt"});
    EXPECT_EQ(w.scale, 4);
    EXPECT_TRUE(w.fullscreen);
    // 0 is a valid volume, the low end of 0 to 100, and must not be taken for a missing value.
    EXPECT_EQ(w.volume, 0);
    EXPECT_EQ(w.record, "r.txt");
    EXPECT_EQ(parse({}).start_mode, pc::StartMode::Colour80);
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    // Past where the clocks of a duration were once reckoned in microseconds and wrapped.
    EXPECT_EQ(parse({"--max-time", "15460152s"}).max_time, 15'460'152ull * pc::kTimerHz);
}

// A script, a watched recording or a time limit each silences the notice, and so does having a
// window.
TEST(Options, NoticeOfAHeadlessRunWithoutEnd) {
    const struct {
        std::vector<const char*> args;
        bool noticed;
    } cases[] = {
        {{"--headless"}, true},
        {{"--headless", "--script", "s.txt"}, false},
        {{"--headless", "--watch", "r.txt"}, false},
        {{"--headless", "--max-time", "5s"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!host::start_notice(parse(c.args)).empty(), c.noticed) << c.args.size();
}

// The speeds 0x10 and " 2" are there because strtod would take both. Options that clash with
// --headless are named together in the order given, wherever --headless stands. -h and --help
// count as one option, reported by its long name.
TEST(Options, BadOptionsSayWhatWasExpected) {
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--scale", "0"}, "--scale: expected a whole number from 1 to 16, not '0'"},
        {{"--volume", "101"}, "--volume: expected a whole number from 0 to 100"},
        {{"--start-mode", "60"}, "--start-mode: expected 80, 40 or mono, not '60'"},
        {{"--machine-speed", "0"}, "--machine-speed: expected a factor from 0.01 to 100"},
        {{"--machine-speed", "0x10"}, "--machine-speed: expected a factor from 0.01 to 100"},
        {{"--machine-speed", " 2"}, "--machine-speed: expected a factor from 0.01 to 100"},
        {{"--max-time", "5"}, "--max-time: expected a duration"},
        {{"--time", "25:00:00"}, "--time: expected HH:MM:SS"},
        {{"--script"}, "--script needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--max-time", "15460151924865s"},
         "--max-time: '15460151924865s' is longer than the clock can count"},
        {{"--version=2"}, "--version takes no value"},
        {{"--headless", "--volume", "5"}, "--volume needs the window, not --headless"},
        {{"--scale", "2", "--headless", "--window-shot", "w.png", "--fullscreen"},
         "--scale, --window-shot and --fullscreen need the window, not --headless"},
        // An empty file name is no file.
        {{"--wav", ""}, "--wav: expected a file name, not an empty one"},
        {{"--sound-log="}, "--sound-log: expected a file name, not an empty one"},
        {{"--record", ""}, "--record: expected a file name"},
        {{"--script", ""}, "--script: expected a file name"},
        {{"--window-shot="}, "--window-shot: expected a file name"},
        // Given twice, in either form: refused, not the last one taken.
        {{"--scale=3", "--scale=4"}, "--scale is given more than once"},
        {{"--headless", "--script", "a.txt", "--script=b.txt"}, "--script is given more than once"},
        {{"--stats", "--stats"}, "--stats is given more than once"},
        {{"-h", "--help"}, "--help is given more than once"},
    };
    for (const auto& c : cases) {
        // The braces build the argument list from the two iterators; no program name goes in, or
        // it would be read as an argument.
        const auto parsed = host::try_parse_options({c.args.begin(), c.args.end()});
        EXPECT_FALSE(parsed.value) << "accepted " << c.args[0];
        // A part of the error is enough, so a case can stop before the wording it doesn't test.
        EXPECT_NE(parsed.error.find(c.message), std::string::npos) << parsed.error;
    }
    // The same refusal through the throwing form must carry the usage status.
    try {
        parse({"--frobnicate"});
        ADD_FAILURE() << "accepted --frobnicate";
    } catch (const host::RunEnd& e) {
        EXPECT_EQ(e.status, host::kStatusUsage);
    }
}

}  // namespace
