// What every host does at every retrace: hand out the sound and the picture, play the script,
// bound virtual time.
#pragma once

#include <cstdint>
#include <optional>

#include "host/outputs/picture_sink.h"
#include "host/script/script_player.h"
#include "host/sound/speaker_sink.h"
#include "pc/host.h"

namespace host {

class Session {
  public:
    Session(ScriptPlayer* player, SpeakerTap& tap, PictureTap& pictures,
            std::optional<std::uint64_t> max_time)
        : player_(player), tap_(tap), pictures_(pictures), max_time_(max_time) {}

    // Throws RunEnd: status 0 once the script has run to its end, 3 past --max-time or on a
    // failed check.
    void on_retrace(pc::Machine& m);
    SpeakerTap& tap() { return tap_; }
    PictureTap& pictures() { return pictures_; }

  private:
    ScriptPlayer* player_;
    SpeakerTap& tap_;
    PictureTap& pictures_;
    std::optional<std::uint64_t> max_time_;
};

// A host that has something to close when the run is over.
class RunHost : public pc::Host {
  public:
    virtual void finish(pc::Machine&) {}
};

}  // namespace host
