// A real-time host at a standstill waits past each retrace's time (input would wake it), except
// where the blink phase shows something: a cursor's change of phase is shown on time.
#include "host/real_time_host.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/run.h"
#include "host/speaker_sink.h"
#include "pc/machine.h"

namespace {

using Time = host::RealClock::Time;

// Real time moves only when the host waits; each wait for input is counted as one that ends at
// the retrace's time or one past it (a rest comes first).
class StillHost final : public host::RealTimeHost {
  public:
    StillHost(host::Session& session, const host::ProgramInfo& info)
        : RealTimeHost(session, info, nullptr) {}
    int on_time = 0;
    int past = 0;

  protected:
    Time now() override { return now_; }
    void sleep_until(Time t) override { now_ = std::max(now_, t); }
    void rest() override { resting_ = true; }
    void wait_for_input(Time until) override {
        ++(resting_ ? past : on_time);
        resting_ = false;
        now_ = std::max(now_, until);
    }
    bool show(const pc::Picture&, pc::Rect, bool) override { return true; }
    bool poll_events(pc::Machine&) override { return false; }

  private:
    Time now_{};
    bool resting_ = false;
};

TEST(RealTimeHost, WaitsOnTimeAtAStandstillOnlyWhereTheBlinkPhaseShows) {
    const struct {
        const char* picture;
        int mode;
        int on_time;  // waits at the time of a retrace over 64 frames: 3 changes of phase
    } cases[] = {
        {"graphics: the phase changes nothing", 4, 1},
        {"text with its cursor: each change of phase shows", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        host::SpeakerTap tap;
        host::Session session(nullptr, tap, std::nullopt);
        StillHost host(session, host::ProgramInfo{.name = "still", .summary = "", .keys = ""});
        pc::Machine m({}, host);
        m.video.set_mode(c.mode);
        m.advance(64 * pc::kClocksPerFrame + 1);
        EXPECT_EQ(host.on_time, c.on_time);
        EXPECT_GT(host.past, 5);
    }
}

}  // namespace
