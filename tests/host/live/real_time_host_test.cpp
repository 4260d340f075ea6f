// A real-time host at a standstill waits past each retrace's time (input would wake it), except
// where the blink phase shows something (a cursor's change of phase is shown on time), a sound is
// to be handed out, or a silence may be a rest between a tune's notes.
#include "host/live/real_time_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/run.h"
#include "host/sound/speaker_sink.h"
#include "pc/machine.h"

namespace {

using Time = host::RealClock::Time;

// Real time moves only when the host waits; each wait for input is counted as one that ends at
// the retrace's time or one past it (a rest comes first).
class StillHost final : public host::RealTimeHost {
  public:
    StillHost(host::Session& session, const host::Description& info)
        : RealTimeHost(session, info) {}
    int on_time = 0;
    int past = 0;
    const pc::Machine* machine = nullptr;
    int rests_with_sound_due = 0;  // waits past a retrace with sound not handed out yet

  protected:
    Time now() override { return now_; }
    void sleep_until(Time t) override { now_ = std::max(now_, t); }
    void rest() override {
        resting_ = true;
        if (machine && !machine->speaker.timeline().empty()) ++rests_with_sound_due;
    }
    void wait_for_input(Time until) override {
        ++(resting_ ? past : on_time);
        resting_ = false;
        now_ = std::max(now_, until);
    }
    bool show(const pc::Picture&, pc::Rect, bool) override { return true; }
    bool poll_events(pc::Machine&) override { return false; }
    void show_status(const std::string& text) override { statuses.push_back(text); }

  public:
    std::vector<std::string> statuses;  // as shown, each change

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
        host::PictureTap pictures;
        host::Session session(nullptr, tap, pictures, std::nullopt);
        StillHost host(session, host::Description{.name = "still"});
        pc::Machine m({}, host);
        m.video.set_mode(c.mode);
        m.advance(64 * pc::kClocksPerFrame + 1);
        EXPECT_EQ(host.on_time, c.on_time);
        EXPECT_GT(host.past, 5);
    }
}

TEST(RealTimeHost, ASoundsEndIsHandedOutAtOnceAndARestBetweenNotesKeepsThePace) {
    host::SpeakerTap tap;
    host::PictureTap pictures;
    host::Session session(nullptr, tap, pictures, std::nullopt);
    StillHost host(session, host::Description{.name = "still"});
    pc::Machine m({}, host);
    host.machine = &m;
    m.video.set_mode(4);
    m.advance(8 * pc::kClocksPerFrame);
    m.out(pc::port::kTimerControl, 0xB6);
    m.out(pc::port::kTimerChannel2, 0x4C);
    m.out(pc::port::kTimerChannel2, 0x05);
    m.out(pc::port::kSystemControl, 0x03);
    ASSERT_TRUE(m.speaker.sounding());
    m.advance(4 * pc::kClocksPerFrame + pc::kClocksPerFrame / 2);  // ends within a frame
    m.out(pc::port::kSystemControl, 0x00);
    const int past = host.past;
    m.advance(40 * pc::kClocksPerFrame);  // 0.67 s
    EXPECT_EQ(host.rests_with_sound_due, 0);
    EXPECT_EQ(host.past, past) << "a silence as short as a tune's rest keeps the pace";
    m.advance(16 * pc::kClocksPerFrame);
    EXPECT_GT(host.past, past) << "a longer standstill waits past again";
}

}  // namespace

// A screen on the monochrome display, which no host shows: the status says so from a second on
// until the colour display is active, and standard error once a run.
TEST(RealTimeHost, StatusSaysAScreenOnTheMonochromeDisplayIsNotShown) {
    host::SpeakerTap tap;
    host::PictureTap pictures;
    host::Session session(nullptr, tap, pictures, std::nullopt);
    StillHost host(session, host::Description{.name = "still"});
    pc::Machine m({.start_mode = pc::StartMode::Monochrome}, host);
    const std::string unseen(host::kUnseenDisplayStatus);
    const auto display = [&m](bool colour) {
        const auto equipment = static_cast<std::uint8_t>(m.peek(0, 0x410) & 0xCF);
        m.poke(0, 0x410, static_cast<std::uint8_t>(equipment | (colour ? 0x10 : 0x30)));
        m.video.set_mode(colour ? 4 : 7);
    };
    const struct {
        const char* what;
        int colour;  // -1 keeps the display
        double seconds;
        std::string status;
    } steps[] = {
        {"half a second on the monochrome display", -1, 0.5, ""},
        {"past a second", -1, 0.6, unseen},
        {"the colour display", 1, 2, ""},
        {"back on the monochrome display for a moment", 0, 0.9, ""},
        {"and for longer", -1, 0.2, unseen},
    };
    ::testing::internal::CaptureStderr();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.colour >= 0) display(step.colour == 1);
        m.advance(static_cast<std::uint64_t>(step.seconds * pc::kTimerHz));
        EXPECT_EQ(host.statuses.empty() ? "" : host.statuses.back(), step.status);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "still: the program is showing its screen on the monochrome display, which this "
              "machine does not show; it needs the colour display (--start-mode 80 or 40)\n");
}
