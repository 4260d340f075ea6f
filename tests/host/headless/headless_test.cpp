// Whole runs of the demo program under the headless host: statuses, messages and output files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "host/base/duration.h"
#include "host/outputs/png.h"
#include "host/run.h"
#include "host/sound/wav.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "tests/host/demo_program.h"

namespace {

namespace fs = std::filesystem;

// What one run gave back: the status host::run returned and the text it wrote to standard error
// meanwhile. The tests judge a run by these two together, and then by the files it left.
struct Result {
    int status;
    std::string errors;
};

// Gives each test a folder of its own, named by process and test, and plays whole runs inside the
// test's process: script() puts a script on file, run() calls the host, read() fetches what the
// run wrote. The folder goes away with the test.
class Headless : public ::testing::Test {
  protected:
    // Runs of the normal and the sanitizer build may run at once.
    fs::path dir = fs::temp_directory_path() /
                   ("host_headless_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name) const { return (dir / name).string(); }
    // Writes to the same s.txt at each call, so a later script replaces an earlier one; messages
    // that start with "s.txt:2:" count lines in it. The stream is a temporary, closed at the end
    // of its statement, so the text is on file before the path is returned.
    std::string script(const std::string& text) const {
        std::ofstream(file("s.txt")) << text;
        return file("s.txt");
    }
    // Calls host::run in this process, with a program name and --headless put before the arguments
    // given. A program passed as a lambda can thus note what it sees in the test's own variables,
    // and a signal it raises reaches the same process.
    Result run(std::vector<std::string> args,
               const host::Program& program = hostdemo::program) const {
        args.insert(args.begin(), {"hostdemo", "--headless"});
        // These pointers lead into the strings of args, so the insertion above has to come first:
        // it may move the strings and leave earlier pointers dangling.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        int status =
            host::run(static_cast<int>(argv.size()), argv.data(), hostdemo::kInfo, program);
        return {status, ::testing::internal::GetCapturedStderr()};
    }
    // Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty vector,
    // not a failure.
    static std::vector<std::uint8_t> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Plays the demo from its prompt to its end, with status 0. Tests lean on its waits: the 500 ms at
// the prompt outlast the opening beep and leave a silence after it, and the second of running
// makes the WAV longer than 48,000 samples.
constexpr const char* kWholeDemo =
    "waitfor \"PRESS A KEY\"\n"
    "wait 500ms\n"
    "press Space\n"
    "waitfor \"RUNNING\"\n"
    "wait 1s\n"
    "press Space\n"
    "waitfor \"BYE\"\n";

// Tells four statuses apart: 0 for a run that went well, 4 from the demo's own exit by Esc, 3 for
// a failed check or a passed time limit, 2 for a script refused. The huge timeout is chosen by its
// size: 15,460,151,924,864 s at 1,193,180 clocks a second is 324,096 clocks short of 2^64, so
// counted from 1 s on (1,193,180 clocks) its end would lie past 2^64.
TEST_F(Headless, StatusesAndMessages) {
    const struct {
        const char* script;
        std::vector<std::string> extra;
        int status;
        const char* message;
    } cases[] = {
        {kWholeDemo, {}, 0, ""},
        {"expect \"PRESS A KEY\"\npress Esc\nwaitexit 5s\n", {}, 4, ""},
        {kWholeDemo, {"--max-time", "2s"}, 0, ""},
        {"wait 1s\nwaitfor \"NEVER\" 2s\n",
         {},
         3,
         "s.txt:2: waitfor \"NEVER\": not on the screen within 2s"},
        {"expect \"RUNNING\"\n", {}, 3, "s.txt:1: expect \"RUNNING\": not on the screen"},
        {"press Esc\nwaitfor \"BYE\"\n",
         {},
         3,
         "s.txt:2: the program ended (status 4) before this line"},
        {"waitexit 3s\n", {}, 3, "s.txt:1: waitexit: the program did not end in time"},
        {"waitfor \"NEVER\"\n",
         {"--max-time", "1500ms"},
         3,
         "virtual time passed --max-time 1500ms at /"},
        {"press Enterr\n", {}, 2, "s.txt:1: unknown key 'Enterr'"},
        // A timeout near the end of the clock's range never comes, rather than wrapping.
        {"wait 1s\nwaitfor \"NEVER\" 15460151924864s\n",
         {"--max-time", "3s"},
         3,
         "virtual time passed --max-time 3s at /"},
    };
    for (const auto& c : cases) {
        auto args = c.extra;
        args.insert(args.begin(), {"--script", script(c.script)});
        const auto r = run(args);
        EXPECT_EQ(r.status, c.status) << c.script << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos)
            << "expected: " << c.message << "\ngot: " << r.errors;
        // An empty message is found in any text, so the search above proves nothing for it; a run
        // that should say nothing is held to an empty standard error here.
        if (*c.message == 0) {
            EXPECT_EQ(r.errors, "");
        }
    }
}

// Each case has to end with status 2. /dev/full can be opened but refuses what is written to it,
// which brings out errors that come later than the opening; /dev/zero never ends, so the 8 MiB
// limit has to hold while reading and cannot rest on a file size.
TEST_F(Headless, FilesThatCannotBeReadOrWrittenStopTheRunWithTheSystemsReason) {
    fs::create_directories(file("folder.png"));
    const auto big = file("big.txt");
    std::ofstream(big) << std::string(9 * 1024 * 1024, '#');
    const struct {
        std::vector<std::string> args;  // after --script s.txt; "@.png" in them and the script is
                                        // a folder
        const char* script;             // when the arguments name none
        const char* message;
    } cases[] = {
        {{"--wav", "/nonexistent/dir/a.wav"},
         "wait 1s\n",
         "/nonexistent/dir/a.wav: cannot write the sound file (No such file or directory)"},
        {{"--sound-log", "@.png"}, "wait 1s\n", "cannot write the sound log (Is a directory)"},
        {{"--wav", "/dev/full"},
         "wait 3s\n",
         "/dev/full: cannot write the sound file (No space left on device)"},
        {{"--sound-log", "/dev/full"},
         "wait 1s\n",
         "/dev/full: cannot write the sound log (No space left on device)"},
        {{},
         "shot /nonexistent/dir/a.png\n",
         "/nonexistent/dir/a.png: cannot write the picture (No such file or directory)"},
        {{},
         "compare missing.png\n",
         "missing.png: cannot read the picture (No such file or directory); make it with "
         "--update-golden"},
        {{}, "compare @.png\n", "folder.png: cannot read the picture (Is a directory)"},
        {{"--script", "/dev/zero"}, "", "/dev/zero: the script is larger than 8 MiB; refused"},
        {{"--script", big}, "", "big.txt: the script is larger than 8 MiB; refused"},
    };
    // Puts the path of "folder" in place of the first @, so "@.png" becomes the folder.png made
    // above, which cannot be read or written as a file. Text without an @ comes back unchanged.
    auto folder = [&](std::string s) {
        if (auto at = s.find('@'); at != std::string::npos) s.replace(at, 1, file("folder"));
        return s;
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(folder(a));
        // The cases about the script file itself bring their own --script; the others get s.txt.
        if (std::find(args.begin(), args.end(), "--script") == args.end())
            args.insert(args.begin(), {"--script", script(folder(c.script))});
        const auto r = run(args);
        EXPECT_EQ(r.status, 2) << c.message << '\n' << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos)
            << "expected: " << c.message << "\ngot: " << r.errors;
    }
}

// The first run, with the WAV alone, gives the whole sound to measure the second against. There
// the log fails, and the WAV must still be finished: shorter than the whole, but the same sample
// for sample as far as it goes.
TEST_F(Headless, AnOutputThatCannotBeWrittenEndsTheRunWithTheOthersFinished) {
    const auto s = script(kWholeDemo);
    ASSERT_EQ(run({"--script", s, "--wav", file("alone.wav")}).status, 0);
    // The log's first lines reach the device a second into the run.
    const auto r = run({"--script", s, "--sound-log", "/dev/full", "--wav", file("with.wav")});
    // The same script ended with 0 above, so the 2 comes from the log.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("/dev/full: cannot write the sound log (No space left on device)"),
              std::string::npos)
        << r.errors;
    // The WAV holds the sound up to the moment the run ended.
    const auto alone = host::decode_wav(read(file("alone.wav")));
    const auto with = host::decode_wav(read(file("with.wav")));
    ASSERT_TRUE(alone && with);
    // An empty sound would pass the comparison below without proving anything.
    ASSERT_FALSE(with->samples.empty());
    EXPECT_LT(with->samples.size(), alone->samples.size());
    EXPECT_TRUE(std::equal(with->samples.begin(), with->samples.end(), alone->samples.begin()));
    // A WAV on such a device is refused at its header, before anything runs.
    const auto refused = run({"--script", s, "--wav", "/dev/full"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("/dev/full: cannot write the sound file (No space left"),
              std::string::npos)
        << refused.errors;
}

// The program goes on making sound after the pipe's reader has gone, and the run must turn the
// failed write into status 2 while the WAV is still finished. The reader stays for the first
// second, so that the log can be opened and a known length of sound gathers before the break.
TEST_F(Headless, AnOutputWhoseReaderWentAwayEndsTheRunWithTheOthersFinished) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    auto program = [&](pc::Machine& m) {
        // Sets timer channel 2 to a square wave, with the divisor sent low byte first: 0x054C is
        // 1356, and 1,193,180 / 1356 is 879.93 Hz, the figure other tests look for in the log.
        m.out(pc::port::kTimerControl, 0xB6);
        m.out(pc::port::kTimerChannel2, 0x4C);
        m.out(pc::port::kTimerChannel2, 0x05);
        // Bits 0 and 1 open the timer's gate and let its tone through to the speaker; the other
        // bits are read back and kept.
        m.out(pc::port::kSystemControl, m.in(pc::port::kSystemControl) | 0x03);
        while (m.now() < pc::clocks_from_ms(1000)) m.idle();
        ::close(ends[0]);  // the reader of the sound log goes away; the sound goes on
        // Switches the speaker off and on in turn, with 0, 3, 0 and so on, so that new lines keep
        // coming for the log. The loop has no end of its own: the failed write should end the run,
        // and if it did not, --max-time would end it with 3 instead of 2.
        for (int on = 0;; on ^= 0x03) {
            m.out(pc::port::kSystemControl, (m.in(pc::port::kSystemControl) & ~0x03) | on);
            m.idle();
        }
    };
    // /dev/fd/N names the pipe's writing end, which lets a pipe stand where the option wants a
    // path.
    const auto r = run({"--wav", file("a.wav"), "--sound-log", "/dev/fd/" + std::to_string(ends[1]),
                        "--max-time", "5s"},
                       program);
    ::close(ends[1]);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("cannot write the sound log (Broken pipe)"), std::string::npos)
        << r.errors;
    const auto wav = host::decode_wav(read(file("a.wav")));
    ASSERT_TRUE(wav);
    // At least the second of tone from before the reader left, at 48,000 samples a second.
    EXPECT_GE(wav->samples.size(), 48'000u);
}

// Two names for one file must be found out however they are spelled: through a hard link, a
// symbolic link, a detour by "sub/..", a relative name, or a link to a file that does not exist
// yet. The check has to come before an output is opened, since opening a file for writing would
// already empty it.
TEST_F(Headless, TwoOutputsThatAreOneFileAreRefusedBeforeAnythingIsWritten) {
    std::ofstream(file("a.png")) << "kept";
    fs::create_hard_link(file("a.png"), file("hard"));
    fs::create_symlink(file("a.png"), file("soft"));
    fs::create_directories(file("sub"));
    fs::create_symlink(file("new"), file("dangling"));       // writing through it makes "new"
    host::write_png(file("b.png"), pc::Picture{1, 1, {0}});  // a golden picture to compare with
    fs::create_hard_link(file("b.png"), file("b-hard.png"));
    host::write_png(file("b.actual.png"), pc::Picture{1, 1, {0}});  // left by an earlier run
    const auto golden = read(file("b.png"));
    // Relative names are taken from the current folder.
    const auto folder_before = fs::current_path();
    // The current folder belongs to the whole process, so the test changes back at its end, before
    // TearDown removes this one.
    fs::current_path(dir);
    const auto s = file("s.txt");
    // Sharing is let through in the last two cases: /dev/null as two outputs at once, and two
    // shots of one script under the same name.
    const struct {
        std::vector<std::string> args;  // after --script s.txt
        std::string script;
        const char* message;  // empty: the run goes on
    } cases[] = {
        {{"--wav", file("a.png"), "--sound-log", file("a.png")},
         "wait 1s\n",
         "the --wav and the --sound-log are the same file"},
        {{"--wav", file("a.png"), "--sound-log", file("sub/../a.png")},
         "wait 1s\n",
         "the --wav and the --sound-log are the same file"},
        {{"--wav", file("hard"), "--sound-log", file("a.png")},
         "wait 1s\n",
         "the --wav and the --sound-log are the same file"},
        {{"--sound-log", file("soft")},
         "shot " + file("a.png") + "\n",
         "the --sound-log and the shot on line 1 are the same file"},
        {{"--sound-log", s}, "wait 1s\n", "the --script and the --sound-log are the same file"},
        {{"--wav", file("b.actual.png")},
         "compare " + file("b.png") + "\n",
         "the --wav and the compare on line 1 (its picture shown) are the same file"},
        {{"--wav", file("new"), "--sound-log", file("sub/../new")},
         "wait 1s\n",
         "the --wav and the --sound-log are the same file"},
        {{"--wav", "new", "--sound-log", file("new")},
         "wait 1s\n",
         "the --wav and the --sound-log are the same file"},
        {{"--wav", file("dangling"), "--sound-log", file("new")},
         "wait 1s\n",
         "the --wav and the --sound-log are the same file"},
        // A golden picture is read before the run: nothing may write over it.
        {{"--wav", file("b.png")},
         "compare " + file("b.png") + "\n",
         "the --wav and the compare on line 1 (its golden picture) are the same file"},
        {{"--sound-log", file("b-hard.png")},
         "wait 1s\ncompare " + file("b.png") + "\n",
         "the --sound-log and the compare on line 2 (its golden picture) are the same file"},
        {{},
         "shot " + file("b.png") + "\ncompare " + file("b-hard.png") + "\n",
         "the shot on line 1 and the compare on line 2 (its golden picture) are the same file"},
        {{},
         "compare " + file("b.png") + "\ncompare b.actual.png\n",
         "the compare on line 1 (its picture shown) and the compare on line 2 (its golden "
         "picture) are the same file"},
        {{"--wav", "/dev/null", "--sound-log", "/dev/null"}, "wait 1s\n", ""},
        {{}, "shot " + file("x.png") + "\nwait 1s\nshot " + file("x.png") + "\n", ""},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.begin(), {"--script", script(c.script)});
        const auto r = run(args);
        EXPECT_EQ(r.status, *c.message ? 2 : 0) << c.message << '\n' << r.errors;
        if (*c.message) {
            EXPECT_NE(r.errors.find(c.message), std::string::npos)
                << "expected: " << c.message << "\ngot: " << r.errors;
        }
        // The four bytes are the "kept" written at the start. This and the checks below hold after
        // each case, whether it was refused or ran.
        EXPECT_EQ(read(file("a.png")).size(), 4u) << "the file is as it was: " << c.message;
        EXPECT_EQ(read(file("b.png")), golden) << "the golden is as it was: " << c.message;
        EXPECT_EQ(read(s).size(), c.script.size()) << "the script is as it was: " << c.message;
        // Neither the plain name nor the dangling link that leads to it may have made the file.
        EXPECT_FALSE(fs::exists(file("new"))) << c.message;
    }
    fs::current_path(folder_before);
}

// The status is 128 plus the signal's number: 130 for SIGINT (2), 143 for SIGTERM (15). The
// program would loop forever after the signal, so it is the host that must end the run from within
// idle(), with both outputs complete and the earlier signal handler put back.
TEST_F(Headless, SigintAndSigtermEndTheRunAtTheNextRetraceWithItsOutputsFinished) {
    for (const auto& [signal, status, message] :
         {std::tuple{SIGINT, 130, "stopped by SIGINT"}, {SIGTERM, 143, "stopped by SIGTERM"}}) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        std::uint64_t last = 0;
        auto program = [&, sig = signal](pc::Machine& m) {
            m.out(pc::port::kTimerControl, 0xB6);
            m.out(pc::port::kTimerChannel2, 0x4C);
            m.out(pc::port::kTimerChannel2, 0x05);
            m.out(pc::port::kSystemControl, m.in(pc::port::kSystemControl) | 0x03);
            while (m.now() < pc::clocks_from_ms(1000)) m.idle();
            std::raise(sig);
            for (;;) {
                last = m.now();
                m.idle();
            }
        };
        const auto r = run({"--wav", file("a.wav"), "--sound-log", file("a.txt")}, program);
        EXPECT_EQ(r.status, status);
        EXPECT_NE(r.errors.find(message), std::string::npos) << r.errors;
        // The waiting loop ends at the first retrace at or after 1000 ms, less than a frame beyond
        // it, and last takes that time. One more idle() that returned would carry last past this
        // bound.
        EXPECT_LT(last, pc::clocks_from_ms(1000) + pc::kClocksPerFrame) << "at the next retrace";
        const auto wav = host::decode_wav(read(file("a.wav")));
        ASSERT_TRUE(wav);
        EXPECT_GE(wav->samples.size(), 48'000u);
        // 48,000 / 20 is 2,400 samples, which gives 50 ms of room for the frames around the stop.
        EXPECT_LE(wav->samples.size(), 48'000u + 48'000u / 20);  // not the 3 s it would run
        const auto log = read(file("a.txt"));
        // The last line is whole, with its newline, and still the tone: the stop adds no line of
        // silence.
        EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with(" 879.93\n"));
        struct sigaction after {};
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << "the handler from before is back";
    }
}

// Both programs throw after an idle(), when the run is under way. The int stands for whatever is
// not a std::exception and so carries no text: it has to be caught separately and gets a message
// that says as much.
TEST_F(Headless, AnErrorThatEscapesTheProgramEndsTheRunWithStatus1AndItsOutputsKept) {
    auto throws_std = [](pc::Machine& m) {
        m.idle();
        throw std::runtime_error("out of cheese");
    };
    auto throws_other = [](pc::Machine& m) {
        m.idle();
        throw 42;
    };
    for (const auto& [program, message] :
         {std::pair<host::Program, const char*>{throws_std, "stopped by an error: out of cheese"},
          {throws_other, "stopped by an error that says nothing about itself"}}) {
        const auto r = run({"--wav", file("a.wav")}, program);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.errors.find(message), std::string::npos) << r.errors;
        EXPECT_TRUE(host::decode_wav(read(file("a.wav")))) << "the WAV file is finished";
    }
}

// The files are read from inside the program, as reading them after run() would show them
// finished.
TEST_F(Headless, OutputsOnFileHoldWhatWasPlayedWhileTheRunGoesOn) {
    // What a run killed at 2.5 s would leave: read by the program itself from that moment on. The
    // WAV is written on a thread of its own, handed the sound at most every 2 ms of real time: the
    // silent run goes on until the file holds the sound (the header stays as it is in a silence).
    std::optional<host::WavData> wav;
    std::string log;
    auto program = [&](pc::Machine& m) {
        m.out(pc::port::kTimerControl, 0xB6);
        m.out(pc::port::kTimerChannel2, 0x4C);  // 1356: 880 Hz
        m.out(pc::port::kTimerChannel2, 0x05);
        m.out(pc::port::kSystemControl, m.in(pc::port::kSystemControl) | 0x03);
        while (m.now() < pc::clocks_from_ms(1200)) m.idle();
        // Clears the two speaker bits, which gives the log its second line, the silence.
        m.out(pc::port::kSystemControl, m.in(pc::port::kSystemControl)&0xFC);
        while (m.now() < pc::clocks_from_ms(2500)) m.idle();
        // This is real time, unlike m.now(), because the writing thread works by it. Five seconds
        // bound the loop should the sound not arrive.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            wav = host::decode_wav(read(file("a.wav")));
            // Two seconds are enough, 96,000 samples: 1.2 s of tone and 0.8 s of the silence after
            // it.
            if (wav && wav->samples.size() >= 2u * 48'000u) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Moves the machine on, so that sound goes on being made for the thread to write.
            m.idle();
        } while (std::chrono::steady_clock::now() < give_up);
        const auto bytes = read(file("a.txt"));
        log.assign(bytes.begin(), bytes.end());
    };
    ASSERT_EQ(run({"--wav", file("a.wav"), "--sound-log", file("a.txt")}, program).status, 0);
    ASSERT_TRUE(wav) << "the header on file is valid";
    EXPECT_GE(wav->samples.size(), 2u * 48'000u);
    EXPECT_LE(wav->samples.size(), 2u * 48'000u + 48'000u / 2);
    // One line for the tone and one for the silence; the idling afterwards adds none.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find(" 879.93\n"), std::string::npos) << log;
}

// Pause holds the program in the keyboard handler: the picture stays and the speaker is quiet
// until the next key, which is lost; then the star runs and sounds on.
TEST_F(Headless, PauseHoldsThePictureAndTheSoundUntilTheNextKey) {
    // A press takes 100 ms, which gives the times noted here: Space to 100, the wait to 1100,
    // Pause to 1200, then 2136 ms to 3336. That wait is four blinks of 534 ms, so the cursor is in
    // the same phase in both pictures and cannot make them differ.
    const auto s = script(
        "press Space\n"  // the star runs, its tone changing every 8 frames
        "wait 1s\n"
        "press Pause\n"  // held from 1100 ms
        "shot " +
        file("a.png") +
        "\n"
        "wait 2136ms\n"  // four periods of the cursor's blink, which goes on
        "shot " +
        file("b.png") +
        "\n"
        "press X\n"  // at 3336 ms: goes on, the key lost
        "wait 500ms\n"
        "expect \"RUNNING\"\n"
        "shot " +
        file("c.png") + "\n");
    ASSERT_EQ(run({"--script", s, "--sound-log", file("a.txt")}).status, 0);
    EXPECT_EQ(read(file("a.png")), read(file("b.png")));
    // Shows that the picture moves once it is let go; without this the equality above would prove
    // little.
    EXPECT_NE(read(file("b.png")), read(file("c.png")));
    std::ifstream log(file("a.txt"));
    double ms = 0, hz = 0;
    std::vector<std::pair<double, double>> held, after;
    while (log >> ms >> hz) {
        if (ms > 1100 && ms < 3336) held.emplace_back(ms, hz);
        if (ms >= 3336) after.emplace_back(ms, hz);
    }
    ASSERT_EQ(held.size(), 1u) << "only the silence at the hold's start";
    EXPECT_EQ(held[0].second, 0);
    // 20 ms is a little more than one frame, the time the hold is given to take effect.
    EXPECT_LT(held[0].first, 1120);
    // The tone changes every 8 frames, about 133 ms, so the 600 ms from pressing X to the last
    // picture leave room for four changes.
    ASSERT_GE(after.size(), 3u) << "the tone comes back and changes on";
    EXPECT_GT(after[0].second, 0);
}

TEST_F(Headless, AScriptEndsOnlyOnceItsLastWaitHasPassed) {
    std::uint64_t last = 0;  // the machine's time at the program's last retrace
    // The idle() in which the script ends does not return, so last stays at the retrace before it.
    // The two checks below pin the end to a single frame: last lies before the script's end, last
    // plus a frame does not.
    auto forever = [&](pc::Machine& m) {
        for (;;) {
            m.idle();
            last = m.now();
        }
    };
    // A press counts for 100 ms, so the second script ends at 1100 ms although nothing follows its
    // key.
    const struct {
        const char* script;
        std::uint64_t ms;
    } cases[] = {{"wait 1500ms\n", 1500}, {"wait 1s\npress A\n", 1100}};
    for (const auto& c : cases) {
        ASSERT_EQ(run({"--script", script(c.script)}, forever).status, 0) << c.script;
        // The first retrace at or after the script's end, which passes that retrace's time.
        EXPECT_GE(last + pc::kClocksPerFrame, pc::clocks_from_ms(c.ms)) << c.script;
        EXPECT_LT(last, pc::clocks_from_ms(c.ms)) << c.script;
    }
}

// Under a program that reads keys until the run is stopped, messages name the line the script is
// in and the duration as it was written; a script's text is taken as an editor may save it.
TEST_F(Headless, MessagesNameTheLineAndTheDurationAsWritten) {
    using namespace std::string_literals;
    // Takes keys as they come, so that typed text is not held up by a full keyboard buffer; it
    // stops only when the host ends the run.
    auto reading = [](pc::Machine& m) {
        for (;;) {
            m.idle();
            while (m.keyboard.key_available()) m.keyboard.read_key();
        }
    };
    // Messages that end in a newline pin the line number down, as ":2" alone would also match
    // ":20". 1.5ms and 2.25ms have to come back as typed, not worked out again from clocks. The
    // bytes EF BB BF are the UTF-8 mark some editors put first. Texts with a NUL need the s
    // suffix: without it the string would end at that byte.
    const struct {
        std::string script;
        std::vector<std::string> extra;
        int status;
        std::string message;
    } cases[] = {
        {"wait 1s\ntype " + std::string(100, 'a') + "\nwait 1s\n",
         {"--max-time", "2s"},
         3,
         "--max-time 2s at " + file("s.txt") + ":2\n"},
        {"wait 5s\nexpect \"A\"\n", {"--max-time", "2s"}, 3, "s.txt:1\n"},
        {"press A\nwaitfor \"NEVER\"\n", {"--max-time", "1s"}, 3, "s.txt:2\n"},
        {"monkey A,B 10s 7\nwait 1s\n", {"--max-time", "3s"}, 3, "s.txt:1\n"},
        {"wait 1s\n", {"--max-time", "1.5ms"}, 3, "virtual time passed --max-time 1.5ms at"},
        {"waitfor \"NEVER\" 2.25ms\n", {}, 3, "not on the screen within 2.25ms"},
        {"\xEF\xBB\xBFwait 1s\n", {}, 0, ""},
        {"wait 1s\nwa\0it 1s\n"s, {}, 2, "s.txt:2: a NUL byte at column 3;"},
        {"wait 1s\nwait 1s\0\n"s, {}, 2, "s.txt:2: a NUL byte at column 8;"},
    };
    for (const auto& c : cases) {
        auto args = c.extra;
        args.insert(args.begin(), {"--script", script(c.script)});
        const auto r = run(args, reading);
        EXPECT_EQ(r.status, c.status) << c.script << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos)
            << "expected: " << c.message << "\ngot: " << r.errors;
    }
}

// A golden picture is read once however many lines compare with it, and a file or picture too
// large to be one is refused before anything runs.
TEST_F(Headless, GoldenPicturesAreReadOnceAndBounded) {
    // Bytes in use in the heap plus those in blocks mapped on their own. Large buffers such as
    // pictures may be of the second kind, and uordblks alone would miss them.
    const auto heap = [] {
        const auto i = ::mallinfo2();
        return i.uordblks + i.hblkhd;
    };
    // 200 compares of a 640x200 picture would hold 100 MB read one by one.
    host::write_png(file("g.png"), pc::Picture{640, 200, std::vector<std::uint32_t>(128'000, 7)});
    std::string many;
    for (int i = 0; i < 200; ++i) many += "compare " + file("g.png") + "\n";
    std::size_t at_start = 0;
    const auto before = heap();
    // Measured as the program starts: by then the script and its golden pictures have been read.
    run({"--script", script(many)}, [&](pc::Machine&) { at_start = heap(); });
    // One copy takes 640 * 200 * 4 = 512,000 bytes, well within the 8 MiB allowed; 200 copies
    // would take 102,400,000.
    EXPECT_LT(at_start, before + 8 * 1024 * 1024);

    host::write_png(file("wide.png"), pc::Picture{2000, 1, std::vector<std::uint32_t>(2000, 0)});
    std::ofstream(file("sparse.png")) << "\x89PNG";
    // Grown without writing: the file is 9 MiB long by its size but needs hardly any room on disk,
    // and it still begins like a PNG.
    fs::resize_file(file("sparse.png"), 9 * 1024 * 1024);
    std::string seventeen;  // 17 pictures of 1024x1024: more pixels than a script may compare
    for (int i = 0; i < 17; ++i) {
        const auto name = file("big" + std::to_string(i) + ".png");
        host::write_png(name, pc::Picture{1024, 1024, std::vector<std::uint32_t>(1 << 20, 0)});
        seventeen += "compare " + name + "\n";
    }
    const struct {
        std::string script;
        const char* message;
    } refused[] = {
        {"compare " + file("wide.png") + "\n", "a picture of 2000x1 pixels, larger than 1024"},
        {"compare " + file("sparse.png") + "\n", "sparse.png: the picture is larger than 8 MiB"},
        {seventeen, "s.txt:17: compare: the golden pictures so far hold more than"},
    };
    for (const auto& c : refused) {
        // Stays false if the refusal comes before the program is started.
        bool ran = false;
        const auto r = run({"--script", script(c.script)}, [&](pc::Machine&) { ran = true; });
        EXPECT_EQ(r.status, 2) << r.errors;
        EXPECT_FALSE(ran) << c.message;
        EXPECT_NE(r.errors.find(c.message), std::string::npos)
            << "expected: " << c.message << "\ngot: " << r.errors;
    }
}

TEST_F(Headless, MonkeysAndTypedTextAreMadeIntoKeysAsTheyPlay) {
    // A monkey of 300,000 years and a text of 2 million characters start at once and press keys,
    // made as they play (made at once, the text's would take 64 MB); --max-time ends them.
    const auto heap = [] {
        const auto i = ::mallinfo2();
        return i.uordblks + i.hblkhd;  // in the heap and in blocks of their own
    };
    const std::string texts[] = {"monkey A,B 10000000000000s 1\n",
                                 "type " + std::string(2'000'000, 'a') + "\n"};
    for (const auto& text : texts) {
        int keys = 0;
        // The highest use seen at any pass, since memory taken and freed again in mid-run would
        // not show at the end.
        std::size_t most = 0;
        auto count_keys = [&](pc::Machine& m) {
            for (;;) {
                m.idle();
                most = std::max(most, heap());
                while (m.keyboard.key_available()) m.keyboard.read_key(), ++keys;
            }
        };
        // The script is on file before the heap is measured, so the bound below counts what the
        // run itself adds. That includes the 2 MB text read back in; 16 MiB leaves room for it yet
        // stays far under the 64 MB of keys made at once.
        const auto s = script(text);
        const auto before = heap();
        const auto r = run({"--script", s, "--max-time", "5s"}, count_keys);
        EXPECT_EQ(r.status, 3) << r.errors;
        EXPECT_NE(r.errors.find("virtual time passed --max-time 5s at /"), std::string::npos)
            << r.errors;
        // Shows that keys did arrive: a run that made none would pass the memory check too.
        EXPECT_GT(keys, 5) << text.substr(0, 20);
        EXPECT_LT(most, before + 16 * 1024 * 1024) << text.substr(0, 20);
    }
}

TEST_F(Headless, TheMachineStartsAsTheOptionsAndScriptSay) {
    // A program that reports the machine it found as its exit status.
    auto hours = [](pc::Machine& m) { m.dos.exit(m.clock.time_of_day().hours); };
    auto mode = [](pc::Machine& m) { m.dos.exit(static_cast<int>(m.config().start_mode)); };
    // Scaled by 100 because an exit status is a whole number: speed 2 halves the cost to 0.5 and
    // gives 50, and the default gives 100.
    auto cost = [](pc::Machine& m) { m.dos.exit(static_cast<int>(m.config().cost_scale * 100)); };
    EXPECT_EQ(run({}, hours).status, 0);
    EXPECT_EQ(run({"--script", script("time 07:30:00\n")}, hours).status, 7);
    // The option wins over the script's own time line.
    EXPECT_EQ(run({"--script", script("time 07:30:00\n"), "--time", "09:00:00"}, hours).status, 9);
    EXPECT_EQ(run({"--start-mode", "mono"}, mode).status,
              static_cast<int>(pc::StartMode::Monochrome));
    EXPECT_EQ(run({"--start-mode", "40"}, mode).status, static_cast<int>(pc::StartMode::Colour40));
    EXPECT_EQ(run({"--machine-speed", "2"}, cost).status, 50);
    EXPECT_EQ(run({}, cost).status, 100);
}

// Two runs of one script must give the same bytes, although the WAV is written on a thread of its
// own. The first run's files are then checked for the demo's sound.
TEST_F(Headless, WritesSoundAsWavAndLogTheSameEveryRun) {
    const auto s = script(kWholeDemo);
    for (const char* suffix : {"1", "2"})
        ASSERT_EQ(run({"--script", s, "--wav", file(std::string("a") + suffix + ".wav"),
                       "--sound-log", file(std::string("a") + suffix + ".txt")})
                      .status,
                  0);
    EXPECT_TRUE(read(file("a1.wav")) == read(file("a2.wav")));
    EXPECT_TRUE(read(file("a1.txt")) == read(file("a2.txt")));

    auto wav = host::decode_wav(read(file("a1.wav")));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->rate, 48'000);
    EXPECT_GT(wav->samples.size(), 48'000u);  // more than the second of running
    // The beep of the first 12 frames (200 ms) is loud, the prompt after it silent.
    auto peak = [&](std::size_t from, std::size_t to) {
        // Finds the loudest sample from "from" up to but not including "to", whatever its sign.
        // The range has to lie within the samples; the 48,000 and more expected above leave room
        // for the 12,000 used here.
        int p = 0;
        for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(int{wav->samples[i]}));
        return p;
    };
    // 9,000 samples are 187.5 ms, inside the beep's 9,600. The silent stretch runs from 229 to 250
    // ms, clear of the beep's end and still within the script's wait at the prompt.
    EXPECT_GT(peak(0, 9000), 10'000);
    EXPECT_EQ(peak(11'000, 12'000), 0);

    std::ifstream log(file("a1.txt"));
    std::string first, second;
    std::getline(log, first);
    std::getline(log, second);
    // Compares from the space on, so the pitch is checked and the time before it is not.
    EXPECT_EQ(first.substr(first.find(' ')), " 879.93") << first;
    EXPECT_EQ(second.substr(second.find(' ')), " 0.00") << second;
}

TEST_F(Headless, CompareChecksTheNativePictureAndShowsWhatDiffers) {
    const auto s = script("waitfor \"PRESS A KEY\"\ncompare " + file("g.png") + "\nshot " +
                          file("shot.png") + "\n");
    ASSERT_EQ(run({"--script", s, "--update-golden"}).status, 0);
    auto golden = host::read_png(file("g.png"));
    EXPECT_EQ(golden.width, 320);
    EXPECT_EQ(golden.height, 200);
    // shot and compare have to see the same picture, pixel for pixel.
    EXPECT_TRUE(host::read_png(file("shot.png")).pixels == golden.pixels);
    EXPECT_EQ(run({"--script", s}).status, 0);

    // Inverts the colour at x 5, y 7 and at x 30, y 9, a row being 320 pixels wide. The two points
    // are corners of the box the message has to name, x 5..30, y 7..9.
    golden.pixels[7 * 320 + 5] ^= 0xFFFFFF;
    golden.pixels[9 * 320 + 30] ^= 0xFFFFFF;
    host::write_png(file("g.png"), golden);
    const auto r = run({"--script", s});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.errors.find("s.txt:2: compare: 2 pixels differ from " + file("g.png") +
                            ", within x 5..30, y 7..9"),
              std::string::npos)
        << r.errors;
    EXPECT_TRUE(fs::exists(file("g.actual.png")));

    // Where the picture shown cannot be kept, the comparison's failure is still what is said.
    fs::remove(file("g.actual.png"));
    // A folder under that name makes the write fail. The status has to stay 3, that of the
    // comparison, and not become the 2 of an output that cannot be written.
    fs::create_directory(file("g.actual.png"));
    const auto kept = run({"--script", s});
    EXPECT_EQ(kept.status, 3);
    EXPECT_NE(
        kept.errors.find("2 pixels differ from " + file("g.png") +
                         ", within x 5..30, y 7..9; the picture shown could not be kept: " +
                         file("g.actual.png") + ": cannot write the picture (Is a directory)"),
        std::string::npos)
        << kept.errors;
}

// The link is of the run as played: the script's keys as they were applied, up to its end.
TEST_F(Headless, AShareLinkReplaysTheRunAsPlayedFromTheLinkOrAFileHoldingIt) {
    // Plays a script, a link or a file holding a link, and returns the link the run printed,
    // without its newline. Each caller names its own log, so that the sound of two runs can be
    // compared.
    auto played = [&](const std::string& source, const std::string& log) {
        ::testing::internal::CaptureStdout();
        const auto r = run({"--script", source, "--share-link", "--sound-log", file(log)});
        const auto out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(out.back(), '\n');
        return out.substr(0, out.size() - 1);
    };
    // A monkey's keys and a typed text become the keys they pressed.
    const auto link =
        played(script(std::string(kWholeDemo) + "monkey A,B 2s 5\ntype ab\nwait 1s\n"), "a.log");
    EXPECT_TRUE(link.starts_with("hostdemo.html#run=2.hostdemo.")) << link;
    // Playing the link must print the same link again: it already holds the keys as they were
    // played, so another round changes nothing.
    EXPECT_EQ(played(link, "b.log"), link);
    EXPECT_EQ(read(file("a.log")), read(file("b.log")));
    // Blanks before the link and a newline after it have to be passed over.
    std::ofstream(file("link.txt")) << "  " << link << "\n";
    EXPECT_EQ(played(file("link.txt"), "c.log"), link);
    EXPECT_EQ(read(file("a.log")), read(file("c.log")));

    // The last dot and the packed part behind it, to be joined to another program's name or
    // another version.
    const auto data = link.substr(link.rfind('.'));
    // The start, "hostdemo.html#run=2.hostdemo.", is 29 characters long, so the character at index
    // 40 lies in the packed part. An A becomes B and anything else becomes A, so the link does
    // change.
    const auto flipped = link.substr(0, 40) + (link[40] == 'A' ? 'B' : 'A') + link.substr(41);
    std::ofstream(file("big.txt"))
        << "hostdemo.html#run=1.hostdemo." << std::string(10'000'000, 'A');
    const struct {
        std::string source;
        std::string message;
    } refused[] = {
        {"trog.html#run=1.trog" + data,
         "the share link: the link is a run of trog, not of hostdemo"},
        {"hostdemo.html#run=99.hostdemo" + data,
         "the share link: the link is of version 99, which this program (link version 2) does "
         "not know"},
        {link.substr(0, link.size() - 8),
         "the share link: the link was changed or cut short (its checksum does not match)"},
        {flipped, "the share link: the link was changed or cut short"},
        {file("big.txt"), "big.txt: the script is larger than 8 MiB; refused"},
    };
    for (const auto& c : refused) {
        const auto r = run({"--script", c.source, "--wav", file("w.wav")});
        EXPECT_EQ(r.status, 2) << c.source.substr(0, 60);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        // The WAV is asked for to show this: a refused source leaves no output file behind.
        EXPECT_FALSE(fs::exists(file("w.wav"))) << "ran: " << c.source.substr(0, 60);
    }
}

TEST_F(Headless, SaysOnceThatARunWithoutScriptOrLimitLastsUntilTheProgramEnds) {
    auto quick = [](pc::Machine& m) { m.dos.exit(0); };
    // Either a script or a time limit is enough to drop the notice.
    const struct {
        std::vector<std::string> args;
        bool notice;
    } cases[] = {
        {{}, true},
        {{"--max-time", "1s"}, false},
        {{"--script", script("wait 1s\n")}, false},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args, quick);
        EXPECT_EQ(r.status, 0);
        // Compared whole, not searched, which holds the notice to one time and rules out other
        // text.
        EXPECT_EQ(r.errors, c.notice ? "hostdemo: headless without --script or --max-time: runs "
                                       "until the program ends\n"
                                     : "");
    }
}

TEST_F(Headless, VersionNamesTheProgram) {
    ::testing::internal::CaptureStdout();
    const auto r = run({"--version"});
    // ARCADE_VERSION is joined to the strings beside it, so the build has to define it as a quoted
    // literal.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hostdemo " ARCADE_VERSION "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
}

// Standard output on a device that takes nothing: the text is lost, and the status says so.
TEST_F(Headless, HelpAndVersionThatCannotBeWrittenFailWithTheSystemsReason) {
    for (const char* option : {"--help", "--version"}) {
        // Empties the buffer while descriptor 1 still leads to the real output; text waiting in it
        // would otherwise go to the full device.
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int full = ::open("/dev/full", O_WRONLY);
        ASSERT_GE(full, 0);
        ::dup2(full, 1);
        const auto r = run({option});
        // The failed write can leave cout in an error state that would swallow the output of later
        // tests. What is left in stdout is then flushed while the full device is still in place,
        // and its error mark cleared, before the real output returns.
        std::cout.clear();
        std::fflush(stdout);
        std::clearerr(stdout);
        ::dup2(saved, 1);
        ::close(saved);
        ::close(full);
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.errors.find("standard output: cannot write the"), std::string::npos)
            << r.errors;
        EXPECT_NE(r.errors.find("(No space left on device)"), std::string::npos) << r.errors;
    }
}

TEST_F(Headless, HelpListsTheOptionsAndTheProgramsKeys) {
    ::testing::internal::CaptureStdout();
    const auto r = run({"--help"});
    const auto out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.status, 0);
    // Samples of the text, not the whole: the program's name and keys, two options, a script
    // command and the heading of the statuses. Their order is not checked, so the wording around
    // them may change.
    for (const char* part :
         {"hostdemo: the hosts' demo", "Esc ends with status 4", "--machine-speed F",
          "--sound-log FILE", "monkey KEYS DURATION SEED", "Exit status"})
        EXPECT_NE(out.find(part), std::string::npos) << part;
}

}  // namespace
