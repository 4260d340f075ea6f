// The speaker behind port 61h: gate and data bits, and the timeline of what it sounded.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

namespace port {
inline constexpr std::uint16_t kSystemControl = 0x61;  // bit 0 timer-2 gate, bit 1 speaker data
}  // namespace port

inline constexpr std::uint8_t kSpeakerGateAndData = 0x03;  // both set: the speaker sounds

// One change of the speaker: from `time` on it sounds `frequency` Hz (0 = silent). `restart` marks
// a reloaded timer count, which restarts the wave and is heard as a click even at the same pitch.
struct SpeakerEvent {
    std::uint64_t time = 0;
    double frequency = 0;
    bool restart = false;
    bool operator==(const SpeakerEvent&) const = default;
};

class Speaker {
  public:
    std::uint8_t port61() const { return port61_; }
    void write_port61(std::uint8_t v, std::uint64_t now, double timer_frequency);
    // The timer's channel 2 was reloaded; `restart` as in SpeakerEvent.
    void timer_changed(std::uint64_t now, double timer_frequency, bool restart);

    bool sounding() const { return current_ > 0; }
    double frequency() const { return current_; }

    // Every change since power-on (or since the last drain), in time order.
    const std::vector<SpeakerEvent>& timeline() const { return timeline_; }
    // Hands the timeline so far to a consumer (the audio device, a WAV writer) and forgets it.
    std::vector<SpeakerEvent> drain();

  private:
    void emit(std::uint64_t now, double f, bool restart);

    std::uint8_t port61_ = 0;
    double current_ = 0;
    std::vector<SpeakerEvent> timeline_;
};

}  // namespace pc
