// What both hosts do at every retrace: hand out the sound, play the script, bound virtual time.
#pragma once

#include <cstdint>
#include <optional>

#include "host/script_player.h"
#include "host/speaker_sink.h"
#include "pc/host.h"

namespace host {

class Session {
  public:
    Session(ScriptPlayer* player, SpeakerTap& tap, std::optional<std::uint64_t> max_time)
        : player_(player), tap_(tap), max_time_(max_time) {}

    // Throws RunEnd: status 0 once the script has run to its end, 3 past --max-time or on a
    // failed check.
    void on_retrace(pc::Machine& m);
    SpeakerTap& tap() { return tap_; }

  private:
    ScriptPlayer* player_;
    SpeakerTap& tap_;
    std::optional<std::uint64_t> max_time_;
};

// A host that has something to close when the run is over.
class RunHost : public pc::Host {
  public:
    virtual void finish(pc::Machine&) {}
};

}  // namespace host
