// The script parser: what each command becomes, and errors that name file, line and what was
// expected.
#include "host/script/script.h"

#include <gtest/gtest.h>

#include "host/base/duration.h"
#include "host/base/errors.h"
#include "pc/clock.h"

namespace {

using host::Op;
using pc::Scan;

// Scripts are given to the parser as text and checked from two sides: the fields of each command
// for good input, and the message for bad input. try_parse_script returns either a value or an
// error, while parse_script and load_script throw host::RunEnd with the usage status. Durations
// are held in clocks, 1,193,180 to the second, and the tests pin the largest one that fits in 64
// bits as well as the first that doesn't.
TEST(Script, ParsesEveryCommand) {
    const auto s = host::parse_script(
        "# a comment\n"
        "time 07:30:00\n"
        "\n"
        "wait 1.5s\n"
        "press F1\n"
        "down lshift\n"
        "up LShift\n"
        "type Hi there!\\n\n"
        "waitfor \"SCORE \\\"1\\\"\" 5s\n"
        "expect \"READY\"\n"
        "shot out/a.png\n"
        "compare golden.png\n"
        "stick 0 255\n"
        "button down\n"
        "monkey Up,Down,F1 10s 42\n"
        "waitexit\n",
        "s.txt");
    // 7 * 3600 + 30 * 60 = 27,000 seconds. The time line sets this field and adds no command, so
    // the 14 lines that are neither blank nor a comment give 13 commands.
    EXPECT_EQ(s.start_time, 27'000u);
    ASSERT_EQ(s.commands.size(), 13u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].op, Op::Wait);
    // 1.5 * 1,193,180 clocks.
    EXPECT_EQ(c[0].duration, 1'789'770u);
    // Comments and blank lines count, so that an error points at the line an editor shows.
    EXPECT_EQ(c[0].line, 4);
    EXPECT_EQ(c[1].keys, std::vector<Scan>{Scan::F1});
    EXPECT_EQ(c[2].op, Op::Down);
    // The script wrote this key as lshift: case makes no difference in key names.
    EXPECT_EQ(c[2].keys, std::vector<Scan>{Scan::LShift});
    EXPECT_EQ(c[4].op, Op::Type);
    // The script holds a backslash and an n here, which become one newline; the real line end
    // closes the command and is not typed.
    EXPECT_EQ(c[4].text, "Hi there!\n");
    EXPECT_EQ(c[5].op, Op::WaitFor);
    EXPECT_EQ(c[5].text, "SCORE \"1\"");
    EXPECT_EQ(c[5].duration, *host::parse_duration("5s").clocks);
    EXPECT_EQ(c[7].text, "out/a.png");
    EXPECT_EQ(c[8].op, Op::Compare);
    EXPECT_EQ(c[9].x, 0);
    EXPECT_EQ(c[9].y, 255);
    EXPECT_TRUE(c[10].down);
    EXPECT_EQ(c[11].keys, (std::vector<Scan>{Scan::Up, Scan::Down, Scan::F1}));
    EXPECT_EQ(c[11].seed, 42u);
    EXPECT_EQ(c[12].op, Op::WaitExit);
    // With no duration given, waitexit gets the default timeout.
    EXPECT_EQ(c[12].duration, pc::clocks_from_ms(host::kDefaultWaitTimeoutMs));
}

// Messages are matched as parts of the error, so a case may leave off a long tail such as the list
// of commands. The oversized numbers must be judged whole: 4294967296 cut to 32 bits would be 0, a
// valid X.
TEST(Script, ErrorsNameFileLineAndWhatWasExpected) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"wait 1s\njump 3\n", "s.txt:2: unknown command 'jump'; expected one of time, wait"},
        {"press Q1\n", "s.txt:1: unknown key 'Q1'; expected one of A-Z, 0-9, F1-F10"},
        {"monkey A,,B 1s 1\n", "s.txt:1: unknown key ''"},
        {"wait 5\n", "s.txt:1: bad duration '5'; expected a number and ms or s"},
        {"waitfor \"X\" soon\n", "s.txt:1: bad duration 'soon'"},
        {"waitfor READY\n", "s.txt:1: expected \"TEXT\" in double quotes"},
        {"expect \"READY\n", "s.txt:1: the closing \" is missing"},
        {"wait 1s\ntime 07:00:00\n",
         "s.txt:2: time must come once, before any command that passes time"},
        {"time 7:00\n", "s.txt:1: bad time '7:00'; expected HH:MM:SS"},
        {"stick 10 300\n", "s.txt:1: bad Y '300'; expected 0 to 255"},
        {"button left\n", "s.txt:1: expected down or up, not 'left'"},
        {"shot a.bmp\n", "s.txt:1: expected a file name ending in .png"},
        {"press A B\n", "s.txt:1: unexpected 'B' at the end of the line"},
        {"type \n", "s.txt:1: expected the text to type"},
        {"type caf\xC3\xA9\n", "s.txt:1: cannot type the character"},
        {"press\n", "s.txt:1: expected a key name"},
        // Numbers past what their field holds, also past 32 and 64 bits.
        {"stick 4294967296 0\n", "s.txt:1: bad X '4294967296'; expected 0 to 255"},
        {"stick 256 0\n", "s.txt:1: bad X '256'; expected 0 to 255"},
        {"stick 0 -1\n", "s.txt:1: bad Y '-1'; expected 0 to 255"},
        {"stick +5 0\n", "s.txt:1: bad X '+5'"},
        {"monkey A 1s 1000000000\n", "s.txt:1: bad seed '1000000000'; expected 0 to 999999999"},
        {"wait 1s\nmonkey A 1s 99999999999999999999999\n",
         "s.txt:2: bad seed '99999999999999999999999'"},
        {"wait 15460151924865s\n",
         "s.txt:1: duration '15460151924865s' is longer than the clock can count"},
        {"waitexit 99999999999999999999999ms\n",
         "s.txt:1: duration '99999999999999999999999ms' is"},
    };
    for (const auto& c : cases) {
        const auto parsed = host::try_parse_script(c.text, "s.txt");
        EXPECT_FALSE(parsed.value) << "accepted: " << c.text;
        EXPECT_NE(parsed.error.find(c.message), std::string::npos) << "got: " << parsed.error;
    }
    // The throwing form needs its own check: without ADD_FAILURE, a parser that accepted the line
    // would pass unnoticed.
    try {
        host::parse_script("jump\n", "s.txt");
        ADD_FAILURE() << "accepted jump";
    } catch (const host::RunEnd& e) {
        EXPECT_EQ(e.status, host::kStatusUsage);
    }
}

TEST(Script, LargestNumbersAreTaken) {
    const auto s = host::try_parse_script("monkey A 15460151924864s 999999999\nstick 255 0\n", "s");
    // ASSERT, because the lines below dereference the value.
    ASSERT_TRUE(s.value) << s.error;
    EXPECT_EQ(s.value->commands[0].seed, 999'999'999u);
    // The product is 18,446,744,073,709,227,520, which is 324,096 short of 2^64. One more second
    // is 1,193,180 clocks and would wrap, hence the refusal of ...865s among the errors.
    EXPECT_EQ(s.value->commands[0].duration, 15'460'151'924'864ull * pc::kTimerHz);
    EXPECT_EQ(s.value->commands[1].x, 255);
}

// The reason in brackets is the system's own wording. A directory is there to be found, so a check
// that the path exists would not catch the second case.
TEST(Script, AFileThatIsNoScriptIsAUsageError) {
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"/nonexistent/script.txt",
         "/nonexistent/script.txt: cannot read the script (No such file or directory)"},
        {"/tmp", "/tmp: cannot read the script (Is a directory)"},
    };
    for (const auto& c : cases) {
        try {
            host::load_script(c.path, "demo");
            ADD_FAILURE() << "read " << c.path;
        } catch (const host::RunEnd& e) {
            EXPECT_EQ(e.status, host::kStatusUsage);
            // Compared whole, unlike the parser's messages above: path and reason make up the
            // entire text.
            EXPECT_EQ(e.message, c.message);
        }
    }
}

}  // namespace
