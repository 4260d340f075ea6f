// Consumers of the speaker's timeline (WAV file, sound log, audio device) and the hand-out to them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/base/errors.h"
#include "pc/speaker.h"

namespace pc {
class Machine;
}

namespace host {

class SpeakerSink {
  public:
    virtual ~SpeakerSink() = default;
    // Events since the last call (in time order) and the virtual time they are complete to.
    virtual void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) = 0;
    // The run is over at virtual time `now`.
    virtual void finish(std::uint64_t now) = 0;
    // A live sink (the audio device) plays as the run goes and hears nothing of a replay; the
    // others keep the whole run's sound.
    virtual bool live() const { return false; }
    // The run starts again from power-on to reach an earlier moment: a sink of the whole run's
    // sound starts over, and is handed the replayed sound again.
    virtual void restart() {}
};

// Drains the machine's speaker at each retrace and hands the events to every sink.
class SpeakerTap {
  public:
    void add(SpeakerSink& s) { sinks_.push_back(&s); }
    bool empty() const { return sinks_.empty(); }
    // Every sink gets the events even when another fails; then the first failure is thrown.
    // Without `live`, the live sinks get nothing (a replay, a watched run not at x1): their time
    // stands still, and when they are handed sound again it runs on from there, never back, so
    // that the audio device's queue stays in order; their first event is the speaker's state.
    void pump(pc::Machine& m, bool live = true);
    // The run starts again from power-on (a rewind): the sinks of the whole run's sound start
    // over, and the live sinks hear nothing until the replay is over.
    void restart();
    // What to add to the machine's time for the live sinks' time.
    std::uint64_t live_offset() const { return offset_; }
    // Finishes every sink; returns the failures (RunEnd) instead of stopping at the first.
    std::vector<RunEnd> finish(pc::Machine& m);

  private:
    std::vector<SpeakerSink*> sinks_;
    std::uint64_t offset_ = 0;
    std::uint64_t live_now_ = 0;  // the live sinks' time at their last pump (modulo 2^64)
    bool rejoin_ = false;         // the live sinks are handed the sound again at the next pump
    double live_frequency_ = 0;   // what the live sinks were last told the speaker sounds
    std::vector<pc::SpeakerEvent> shifted_;
};

}  // namespace host
