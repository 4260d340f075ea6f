// Hands the speaker's timeline to the sinks that want it.
#include "host/sound/speaker_sink.h"

#include <optional>

#include "pc/machine.h"

namespace host {

void SpeakerTap::pump(pc::Machine& m, bool live) {
    const bool replaying = !live;
    const auto events = m.speaker.drain();
    shifted_.clear();
    if (replaying) rejoin_ = true;
    if (!replaying && rejoin_) {
        // The live sinks' time runs on from where they were left; the speaker's state at the
        // moment reached is their first event.
        rejoin_ = false;
        // Unsigned arithmetic wraps, so the offset may stand for a step back: with live_now_ 1000
        // and the machine at 5000, adding it to 5000 gives 1000 again.
        offset_ = live_now_ - m.now();
        const double f = m.speaker.frequency();
        if (f != live_frequency_) shifted_.push_back({m.now() + offset_, f, false});
    }
    for (auto e : events) {
        // Only the copies move; the other sinks get `events` in the machine's own time.
        e.time += offset_;
        shifted_.push_back(e);
    }
    if (!replaying) {
        // Left alone during a replay, so it still marks where the live sinks stopped when the next
        // offset is worked out.
        live_now_ = m.now() + offset_;
        if (!shifted_.empty()) live_frequency_ = shifted_.back().frequency;
    }
    std::optional<RunEnd> failed;
    for (auto* s : sinks_) {
        if (replaying && s->live()) continue;
        try {
            if (s->live())
                s->play(shifted_, m.now() + offset_);
            else
                s->play(events, m.now());
        } catch (const RunEnd& e) {
            if (!failed) failed = e;
        }
    }
    if (failed) throw *failed;
}

void SpeakerTap::restart() {
    // The machine's time jumps back, so the old offset no longer fits even if no replaying pump
    // comes in between.
    rejoin_ = true;
    for (auto* s : sinks_)
        if (!s->live()) s->restart();
}

std::vector<RunEnd> SpeakerTap::finish(pc::Machine& m) {
    auto events = m.speaker.drain();
    std::vector<RunEnd> failures;
    for (auto* s : sinks_) {
        // A sink whose play() throws is not finished, but its failure is kept and the loop goes on
        // to the next sink.
        try {
            if (s->live()) {
                std::vector<pc::SpeakerEvent> shifted = events;
                for (auto& e : shifted) e.time += offset_;
                s->play(shifted, m.now() + offset_);
                s->finish(m.now() + offset_);
            } else {
                s->play(events, m.now());
                s->finish(m.now());
            }
        } catch (const RunEnd& e) {
            failures.push_back(e);
        }
    }
    return failures;
}

}  // namespace host
