// A recorded session replays each input at the same retrace it was played at.
#include "host/script/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/script/script.h"
#include "pc/adapter.h"

namespace {

TEST(Recorder, ReplayAppliesEveryEventAtItsRetrace) {
    const auto path = std::filesystem::temp_directory_path() / "host_recorder_test.txt";
    // Retraces a frame apart from some offset; gaps of one frame, several in one frame, long ones.
    const std::uint64_t first = 12'345;
    const std::uint64_t frames[] = {1, 1, 2, 2, 2, 3, 60, 61, 600, 601, 601, 36'000, 36'001};
    std::vector<std::uint64_t> times;
    {
        host::Recorder r(path.string(), 3600);
        bool down = true;
        for (auto f : frames) {
            const auto t = first + f * pc::kClocksPerFrame;
            times.push_back(t);
            r.input(host::key_input(pc::Scan::A, down, t));
            down = !down;
        }
        // Each input is on file as it happens, before the recording is finished.
        std::ifstream now(path);
        const std::string so_far{std::istreambuf_iterator<char>(now), {}};
        EXPECT_TRUE(so_far.ends_with("\ndown A\n")) << so_far;
        r.input(host::stick_input(10, 200, first + 36'002 * pc::kClocksPerFrame));
        times.push_back(first + 36'002 * pc::kClocksPerFrame);
        r.finish();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto script = host::parse_script(text.str(), path.string());
    EXPECT_EQ(script.start_time, 3600u);

    // What the player does: waits move the time of the next event; events land at the first
    // retrace at or after it.
    std::uint64_t due = 0;
    std::size_t event = 0;
    for (const auto& c : script.commands) {
        if (c.op == host::Op::Wait) {
            due += c.duration;
            continue;
        }
        ASSERT_LT(event, times.size());
        const auto retrace = times[event];
        EXPECT_LE(due, retrace) << "event " << event;
        EXPECT_GT(due + pc::kClocksPerFrame, retrace) << "event " << event;
        EXPECT_EQ(c.op, event + 1 == times.size() ? host::Op::Stick
                        : event % 2               ? host::Op::Up
                                                  : host::Op::Down);
        ++event;
    }
    EXPECT_EQ(event, times.size());
    std::filesystem::remove(path);
}

}  // namespace
