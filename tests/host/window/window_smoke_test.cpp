// The window host in a real window (under Xvfb, with SDL's disk audio driver): a script runs to its
// end, the window shows the picture and the sound reaches the audio device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "host/base/duration.h"
#include "host/outputs/png.h"
#include "host/live/real_time_host.h"
#include "host/run.h"
#include "tests/host/demo_program.h"

namespace {

namespace fs = std::filesystem;

// The window's outputs are checked before any window opens, as the others are.
TEST(Window, OutputsThatCannotBeWrittenOrAreOneFileAreRefusedBeforeTheWindowOpens) {
    const auto record = (fs::current_path() / "window_refused.txt").string();
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--window-shot", "/nonexistent/dir/w.png"},
         "/nonexistent/dir/w.png: cannot write the window picture (No such file or directory)"},
        {{"--record", record, "--sound-log", record},
         "the --sound-log and the --record are the same file"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"hostdemo"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        const int status = host::run(static_cast<int>(argv.size()), argv.data(), hostdemo::kInfo,
                                     hostdemo::program);
        const auto errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(record));
}

// The window deals a fresh game each launch: the machine starts at the local time of day, which
// the recording keeps; --time and the script's time win over it.
TEST(Window, StartsAtTheLocalTimeOfDayUnlessToldOtherwise) {
    const fs::path dir = fs::current_path();
    const auto record = (dir / "window_time.rec.txt").string();
    const struct {
        const char* script_time;  // the script's first line, if any
        std::vector<std::string> args;
        std::optional<std::uint32_t> expected;  // none: the local time
    } cases[] = {
        {"", {}, std::nullopt},
        {"", {"--time", "07:00:00"}, 7 * 3600},
        {"time 08:30:00\n", {}, 8 * 3600 + 30 * 60},
        {"time 08:30:00\n", {"--time", "07:00:00"}, 7 * 3600},
    };
    for (const auto& c : cases) {
        const auto script = (dir / "window_time.txt").string();
        std::ofstream(script) << c.script_time << "waitfor \"PRESS A KEY\"\n";
        std::vector<std::string> args{"hostdemo", "--script", script, "--record", record};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        const auto local = host::local_time_of_day();
        ASSERT_EQ(host::run(static_cast<int>(argv.size()), argv.data(), hostdemo::kInfo,
                            hostdemo::program),
                  0);
        std::ifstream in(record);
        std::string line;
        while (std::getline(in, line) && !line.starts_with("time ")) {
        }
        const auto started =
            host::parse_time_of_day(line.substr(std::min<std::size_t>(5, line.size())));
        ASSERT_TRUE(started) << "no time in the recording: " << line;
        if (c.expected) {
            EXPECT_EQ(*started, *c.expected) << line;
        } else {
            const auto apart = (*started + 86'400 - local) % 86'400;
            EXPECT_LE(apart, 5u) << line << " at local time " << host::format_time_of_day(local);
        }
    }
}

// --stats names the first picture and, apart, the first that shows what the program drew: here
// after frames of the power-on screen and of the display switched off for a mode's set-up.
TEST(Window, StatsSayWhenTheProgramsOwnPictureWasFirstShown) {
    const auto script = (fs::current_path() / "window_stats.txt").string();
    std::ofstream(script) << "wait 400ms\n";
    auto frames = [](pc::Machine& m, int n) {
        for (int i = 0; i < n; ++i) m.wait_retrace();
    };
    auto program = [&](pc::Machine& m) {
        frames(m, 6);
        const std::uint8_t mode = m.adapter.mode_control();
        m.out(pc::port::kModeControl, mode & ~pc::mode_bit::kVideoOn);
        m.poke(0xB800, 0, 'X');
        frames(m, 6);
        m.out(pc::port::kModeControl, mode);
        frames(m, 6);
    };
    std::vector<std::string> args{"hostdemo", "--script", script, "--stats"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(host::run(static_cast<int>(argv.size()), argv.data(), hostdemo::kInfo, program), 0);
    const auto said = ::testing::internal::GetCapturedStderr();
    const auto at = [&](const std::string& what) -> std::optional<double> {
        const auto p = said.find(what + " shown ");  // "... shown N ms after the start"
        if (p == std::string::npos) return std::nullopt;
        return std::strtod(said.c_str() + p + what.size() + 7, nullptr);
    };
    const auto first = at("first picture"), own = at("first picture of the program's own");
    ASSERT_TRUE(first && own) << said;
    // Twelve frames of 16.7 ms apart, less what a loaded machine's catching up takes.
    EXPECT_GE(*own - *first, 100.0) << said;
}

TEST(Window, RunsAScriptShowsThePictureAndPlaysTheSound) {
    const char* audio_file = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(audio_file, nullptr) << "run under window_smoke.sh";
    const fs::path dir = fs::current_path();
    const auto script = (dir / "window_smoke.txt").string();
    const auto shot = (dir / "window_smoke.png").string();
    std::ofstream(script)
        << "waitfor \"PRESS A KEY\"\nwait 300ms\npress Space\nwaitfor \"RUNNING\"\n"
           "wait 500ms\npress Space\nwaitfor \"BYE\"\n";
    fs::remove(shot);

    std::vector<std::string> args{"hostdemo", "--script", script, "--window-shot",
                                  shot,       "--scale",  "2"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(
        host::run(static_cast<int>(argv.size()), argv.data(), hostdemo::kInfo, hostdemo::program),
        0);
    // The window follows real time: the script waits more than a second of virtual time.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));

    // The window: 600x480 at scale 2, the blue border around the picture, the yellow title.
    const auto p = host::read_png(shot);
    EXPECT_EQ(p.width, 600);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.at(5, 5), 0x0000AAu) << "the border";
    EXPECT_EQ(p.at(300, 240), 0x000000u) << "the picture's background";
    int yellow = 0;
    for (auto c : p.pixels)
        yellow += (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0xA0;
    EXPECT_GT(yellow, 100) << "the title in yellow";

    // The sound: 32-bit float samples that are not all alike.
    std::ifstream in(audio_file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    ASSERT_GT(samples.size(), 4800u);
    float lo = 0, hi = 0;
    for (float s : samples) lo = std::min(lo, s), hi = std::max(hi, s);
    EXPECT_GT(hi - lo, 0.2f) << samples.size() << " samples between " << lo << " and " << hi;

    // The opening beep (880 Hz, from before the first picture, which the audio device does not
    // wait for) is the first sound: half a period of about 27 samples at 48 kHz, where the
    // running star's tones are 40 or more.
    const auto first =
        std::find_if(samples.begin(), samples.end(), [](float s) { return std::fabs(s) > 1e-4f; });
    ASSERT_NE(first, samples.end());
    std::vector<long> half_periods;
    long last_change = -1;
    const auto from = first - samples.begin();
    for (long i = from + 1; i < std::min<long>(from + 4800, std::ssize(samples)); ++i) {
        if ((samples[static_cast<std::size_t>(i)] < 0) ==
            (samples[static_cast<std::size_t>(i - 1)] < 0))
            continue;
        if (last_change >= 0) half_periods.push_back(i - last_change);
        last_change = i;
    }
    ASSERT_GT(half_periods.size(), 20u);
    std::nth_element(half_periods.begin(), half_periods.begin() + std::ssize(half_periods) / 2,
                     half_periods.end());
    const long median = half_periods[half_periods.size() / 2];
    EXPECT_GE(median, 24) << "the first sound is not the opening beep";
    EXPECT_LE(median, 31) << "the first sound is not the opening beep";
}

}  // namespace
