// The speaker: sounds the timer's wave while the gate and data bits of port 61h are both set.
#include "pc/speaker.h"

#include <utility>

namespace pc {

void Speaker::write_port61(std::uint8_t v, std::uint64_t now, double timer_frequency) {
    port61_ = v;
    const double f = (v & kSpeakerGateAndData) == kSpeakerGateAndData ? timer_frequency : 0.0;
    if (f != current_) emit(now, f, false);
}

void Speaker::timer_changed(std::uint64_t now, double timer_frequency, bool restart) {
    if ((port61_ & kSpeakerGateAndData) != kSpeakerGateAndData)
        return;  // not connected: nothing is heard
    if (timer_frequency != current_ || (restart && timer_frequency > 0)) {
        emit(now, timer_frequency, restart && timer_frequency > 0);
    }
}

std::vector<SpeakerEvent> Speaker::drain() {
    return std::exchange(timeline_, {});
}

void Speaker::emit(std::uint64_t now, double f, bool restart) {
    current_ = f;
    timeline_.push_back({now, f, restart});
}

}  // namespace pc
