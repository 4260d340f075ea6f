// Hands the speaker's timeline to the sinks that want it.
#include "host/speaker_sink.h"

#include "pc/machine.h"

namespace host {

void SpeakerTap::pump(pc::Machine& m) {
    auto events = m.speaker.drain();
    for (auto* s : sinks_) s->play(events, m.now());
}

void SpeakerTap::finish(pc::Machine& m) {
    pump(m);
    for (auto* s : sinks_) s->finish(m.now());
}

}  // namespace host
