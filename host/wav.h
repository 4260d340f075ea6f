// WAV files of the speaker's sound: 48 kHz mono, 16-bit, band-limited.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/speaker_sink.h"
#include "host/square_wave.h"

namespace host {

inline constexpr int kWavRate = 48'000;
// The most samples a header can count: the RIFF size (36 + 2 a sample) must fit 32 bits. At 48 kHz
// that is 12 h 25 min of sound.
inline constexpr std::uint64_t kMaxWavSamples = (0xFFFF'FFFFu - 36) / 2;

// The 44-byte header of a 16-bit mono PCM file with `samples` samples (at most kMaxWavSamples).
std::vector<std::uint8_t> wav_header(std::uint64_t samples, int rate);

struct WavData {
    int rate = 0;
    std::vector<std::int16_t> samples;
};
// Reads a 16-bit mono PCM file as this program writes it.
std::optional<WavData> decode_wav(std::span<const std::uint8_t> bytes);

class WavWriter final : public SpeakerSink {
  public:
    // Throws RunEnd (status 2) if `path` cannot be written, or cannot be written at its start
    // again (a pipe).
    explicit WavWriter(const std::string& path);
    // The header is brought up to date after every second of sound written, so that the file
    // holds a valid WAV of what was heard, however the run ends (the silence after the last
    // sound may be missing from it); the file ends at kMaxWavSamples.
    void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) override;
    void finish(std::uint64_t now) override;

  private:
    void write(const std::vector<SampleRun>& runs);
    void pass_zeros();  // the silence so far, before what comes next
    void write_samples();
    void update_header();

    OutputFile out_;
    SquareWave wave_;
    std::uint64_t written_ = 0;        // samples, the pending zeros included
    std::uint64_t zeros_ = 0;          // samples of silence not yet in the file
    std::uint64_t in_header_ = 0;      // written_ when the header was last brought up to date
    bool sound_since_header_ = false;  // a sample not silent was written since then
    std::vector<SampleRun> runs_;
    std::vector<std::uint16_t> samples_;  // to be written, as 16-bit PCM
};

}  // namespace host
