// A long headless run's progress on a terminal: one line, written over a few times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "host/sound/speaker_sink.h"

namespace host {

// Handed the virtual time at every retrace, as a sink of the speaker's timeline is; says "video:
// 42 % (25.2 s of 60.0 s)" with a known length, else "video: 25.2 s". Cleared at the end.
class ProgressLine final : public SpeakerSink {
  public:
    ProgressLine(std::string what, std::optional<std::uint64_t> length);
    void play(std::span<const pc::SpeakerEvent>, std::uint64_t now) override;
    void finish(std::uint64_t now) override;
    // The line, for a moment of virtual time.
    std::string text(std::uint64_t now) const;

  private:
    std::string what_;
    std::optional<std::uint64_t> length_;  // clocks
    std::chrono::steady_clock::time_point shown_{};
    bool shown_once_ = false;
};

}  // namespace host
