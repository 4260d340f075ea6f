// Hands the speaker's timeline to the sinks that want it.
#include "host/sound/speaker_sink.h"

#include <optional>

#include "pc/machine.h"

namespace host {

void SpeakerTap::pump(pc::Machine& m) {
    auto events = m.speaker.drain();
    std::optional<RunEnd> failed;
    for (auto* s : sinks_) {
        try {
            s->play(events, m.now());
        } catch (const RunEnd& e) {
            if (!failed) failed = e;
        }
    }
    if (failed) throw *failed;
}

std::vector<RunEnd> SpeakerTap::finish(pc::Machine& m) {
    auto events = m.speaker.drain();
    std::vector<RunEnd> failures;
    for (auto* s : sinks_) {
        try {
            s->play(events, m.now());
            s->finish(m.now());
        } catch (const RunEnd& e) {
            failures.push_back(e);
        }
    }
    return failures;
}

}  // namespace host
