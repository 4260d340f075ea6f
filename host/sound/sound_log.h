// The speaker's timeline as text, one "time_ms frequency_hz" line a change, for golden comparisons.
#pragma once

#include <cstdint>
#include <string>

#include "host/outputs/output_file.h"
#include "host/sound/speaker_sink.h"

namespace host {

// "1234.567 440.00": milliseconds since power-on to the microsecond, frequency to 1/100 Hz
// (0.00 = silent); a reloaded count at the same pitch is a line of its own.
std::string sound_log_line(const pc::SpeakerEvent& e);

class SoundLog final : public SpeakerSink {
  public:
    explicit SoundLog(const std::string& path);  // throws RunEnd (status 2) if it cannot be written
    // Lines reach the file at least once a second of virtual time, however the run ends.
    void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) override;
    void finish(std::uint64_t now) override;
    // A pipe or terminal cannot be written again: it keeps the sound up to the move back, and
    // takes no more.
    void restart() override;

  private:
    std::string path_;
    bool stopped_ = false;
    OutputFile out_;
    std::uint64_t flushed_ = 0;  // virtual time of the last flush
};

}  // namespace host
