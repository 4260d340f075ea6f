// The speaker's hand-out across a move back in time: the sinks of the whole run start over and get
// the replayed sound; a live sink (the audio device) hears none of the replay and its time never
// goes back, starting again from the speaker's state at the moment reached.
#include <gtest/gtest.h>

#include <vector>

#include "host/sound/speaker_sink.h"
#include "pc/machine.h"

namespace {

struct Heard : host::SpeakerSink {
    explicit Heard(bool on_air) : is_live(on_air) {}
    void play(std::span<const pc::SpeakerEvent> e, std::uint64_t now) override {
        events.insert(events.end(), e.begin(), e.end());
        nows.push_back(now);
    }
    void finish(std::uint64_t) override {}
    bool live() const override { return is_live; }
    void restart() override {
        ++restarts;
        events.clear();
    }
    bool is_live;
    std::vector<pc::SpeakerEvent> events;
    std::vector<std::uint64_t> nows;
    int restarts = 0;
};

// The speaker at `f` Hz (0: silent) from the machine's time `t` on.
void sound(pc::Machine& m, std::uint64_t t, double f) {
    m.clock.set_now(t);
    m.speaker.write_port61(f > 0 ? 3 : 0, t, f);
}

TEST(SpeakerTap, AMoveBackRestartsTheRunsSoundAndTheLiveTimeRunsOn) {
    pc::NullHost null_host;
    host::SpeakerTap tap;
    Heard file(false), device(true);
    tap.add(file);
    tap.add(device);
    {
        pc::Machine first({}, null_host);
        sound(first, 1000, 440);
        tap.pump(first);
        sound(first, 5000, 0);
        tap.pump(first);
    }
    // Back to 2000 on a fresh machine: the replay brings it there, its sound to the file alone.
    tap.restart();
    pc::Machine again({}, null_host);
    sound(again, 1000, 440);
    tap.pump(again, false);
    EXPECT_EQ(file.restarts, 1);
    EXPECT_EQ(file.events, (std::vector<pc::SpeakerEvent>{{1000, 440, false}}));
    ASSERT_EQ(device.nows.size(), 2u);  // nothing of the replay
    again.clock.set_now(2000);
    tap.pump(again);
    // The device goes on from 5000, its own time, with the tone that sounds at the moment reached.
    ASSERT_EQ(device.nows.size(), 3u);
    EXPECT_EQ(device.nows.back(), 5000u);
    EXPECT_EQ(device.events.back(), (pc::SpeakerEvent{5000, 440, false}));
    sound(again, 2500, 0);
    tap.pump(again);
    EXPECT_EQ(device.events.back(), (pc::SpeakerEvent{5500, 0, false}));
    EXPECT_EQ(file.events.back(), (pc::SpeakerEvent{2500, 0, false}));
    for (std::size_t i = 1; i < device.nows.size(); ++i)
        EXPECT_LE(device.nows[i - 1], device.nows[i]);
}

}  // namespace
