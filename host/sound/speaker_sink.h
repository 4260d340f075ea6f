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
};

// Drains the machine's speaker at each retrace and hands the events to every sink.
class SpeakerTap {
  public:
    void add(SpeakerSink& s) { sinks_.push_back(&s); }
    bool empty() const { return sinks_.empty(); }
    // Every sink gets the events even when another fails; then the first failure is thrown.
    void pump(pc::Machine& m);
    // Finishes every sink; returns the failures (RunEnd) instead of stopping at the first.
    std::vector<RunEnd> finish(pc::Machine& m);

  private:
    std::vector<SpeakerSink*> sinks_;
};

}  // namespace host
