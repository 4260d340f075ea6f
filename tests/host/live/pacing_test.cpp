// Pacing on a fake clock: waits for each retrace's real time (or input), longer while quiet,
// answers input without waiting, gives up catching up past 100 ms, and takes the pace of the
// retraces after a sound's start from that moment.
#include "host/live/pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/clock.h"

namespace {

using namespace std::chrono_literals;
using Time = host::RealClock::Time;

// Real time moves only when the pacer sleeps or waits, or when a step says so.
class FakeClock final : public host::RealClock {
  public:
    Time now() override { return now_; }
    void sleep_until(Time t) override { log("sleep", t), now_ = std::max(now_, t); }
    void wait_for_input(Time until) override { log("wait", until), now_ = std::max(now_, until); }
    void rest() override { calls += "rest ", kinds += "rest "; }
    void log(const char* what, Time t) {
        calls += what + at(t - Time{});
        kinds += what + std::string(" ");
        last_until = t;
    }
    static std::string at(Time::duration d) {
        std::string s = " ";  // appended, not " " + ...: GCC 12 warns falsely of an overlap there
        s += std::to_string(d.count());
        s += ' ';
        return s;
    }
    Time now_ = Time{} + 1s;
    std::string calls;
    std::string kinds;  // the calls without their times
    Time last_until;    // of the last wait or sleep
};

constexpr std::uint64_t kFrame = 19'912;  // clocks from one retrace to the next

// The real time of n frames.
Time::duration frames(int n) {
    return std::chrono::duration_cast<Time::duration>(
        std::chrono::duration<double>(pc::seconds_from_clocks(n * kFrame)));
}

TEST(Pacing, FollowsRealTimeByWaitingForInputAndAnswersInputAtOnce) {
    const auto at = [](Time::duration d) { return FakeClock::at(1s + d); };
    const struct {
        const char* what;
        std::chrono::milliseconds work;  // real time the frame's work took before the retrace
        int frame;                       // the retrace, in frames since the first
        bool quiet;
        bool answering;
        std::string calls;
    } steps[] = {
        {"the first retrace only anchors", 0ms, 0, false, false, ""},
        {"ahead of real time: waits for input up to the retrace", 1ms, 1, false, false,
         "wait" + at(frames(1))},
        {"quiet: waits for input up to 80 ms past it", 0ms, 2, true, false,
         "rest wait" + at(frames(2) + 80ms)},
        {"behind after that wait: runs at once", 0ms, 3, true, false, ""},
        {"up to 100 ms behind: still catches up", 40ms, 4, false, false, ""},
        {"and runs on at once", 0ms, 5, false, false, ""},
        {"more than 100 ms behind: starts again from now", 200ms, 6, false, false, ""},
        {"and follows from there", 0ms, 7, false, false,
         "wait" + at(frames(2) + 320ms + frames(1))},
        {"input came: the answer's frame runs at once, a frame ahead", 0ms, 8, false, true, ""},
        {"and the next, two frames ahead", 0ms, 9, false, true, ""},
        {"but not further than 34 ms ahead, and sleeps, so input cannot cut it short", 0ms, 10,
         false, true, "sleep" + at(frames(2) + 320ms + frames(4))},
    };
    FakeClock clock;
    host::Pacer pacer(clock);
    for (const auto& s : steps) {
        clock.calls.clear();
        clock.now_ += s.work;
        pacer.follow(static_cast<std::uint64_t>(s.frame) * kFrame, s.quiet, s.answering);
        EXPECT_EQ(clock.calls, s.calls) << s.what;
    }
}

TEST(Pacing, RestartFollowsRealTimeFromTheNextRetrace) {
    FakeClock clock;
    host::Pacer pacer(clock);
    pacer.follow(0, false);
    clock.now_ += 10s;  // time stood still without focus
    pacer.restart();
    pacer.follow(kFrame, false);
    EXPECT_EQ(clock.calls, "");
    const auto anchored = clock.now_ - Time{};
    pacer.follow(2 * kFrame, false);
    EXPECT_EQ(clock.calls, "wait" + FakeClock::at(anchored + frames(1)));
}

TEST(Pacing, ASoundStartSetsThePaceOfTheRetracesAfterIt) {
    const struct {
        const char* what;
        int frame;
        bool quiet;
        bool answering;
        bool sound_starts;                    // at this retrace, after its wait
        std::string calls;                    // without their times
        std::chrono::duration<double> until;  // of the wait, in real time past the first retrace
    } steps[] = {
        {"anchors", 0, false, false, false, "", 0ms},
        {"an answer a frame ahead starts a sound", 1, false, true, true, "", 0ms},
        {"the next retrace comes a frame after it", 2, false, false, false, "wait ", frames(1)},
        {"again", 3, false, true, true, "", 0ms},
        {"and the next", 4, false, false, false, "wait ", frames(2)},
        {"and again", 5, false, true, true, "", 0ms},
        {"but in all at most 34 ms sooner than real time", 6, false, false, false, "wait ",
         frames(6) - 34ms},
        {"a quiet retrace gives that back", 7, true, false, false, "rest wait ", frames(7) + 80ms},
        {"a sound starting behind real time", 8, false, false, true, "", 0ms},
        {"does not make up for the time lost", 9, false, false, false, "wait ",
         frames(7) + 80ms + frames(1)},
    };
    FakeClock clock;
    host::Pacer pacer(clock);
    for (const auto& s : steps) {
        clock.kinds.clear();
        const auto now = static_cast<std::uint64_t>(s.frame) * kFrame;
        pacer.follow(now, s.quiet, s.answering);
        if (s.sound_starts) pacer.follow_from(now);
        EXPECT_EQ(clock.kinds, s.calls) << s.frame << ": " << s.what;
        if (!s.calls.empty()) {
            EXPECT_NEAR(std::chrono::duration<double>(clock.last_until - (Time{} + 1s)).count(),
                        s.until.count(), 1e-6)
                << s.frame << ": " << s.what;
        }
    }
}

}  // namespace
