// WAV files of the speaker's sound: 48 kHz mono, 16-bit, band-limited.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "host/outputs/output_file.h"
#include "host/sound/speaker_sink.h"
#include "host/sound/square_wave.h"

namespace host {

inline constexpr int kWavRate = 48'000;
// The wave's height in the file (1 is full scale); a video's sound is the same samples.
inline constexpr double kWavAmplitude = 0.4;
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

// What goes into the file: the wave rendered, as 16-bit PCM, long silences left as holes, the
// header brought up to date after every second of sound written.
class WavEncoder {
  public:
    // Throws RunEnd (status 2) if `path` cannot be written, or cannot be written at its start
    // again (a pipe).
    explicit WavEncoder(const std::string& path);
    void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now);
    void finish(std::uint64_t now);
    // The file empty again, for the sound from power-on.
    void restart();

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

// The speaker as a WAV file, encoded and written on a thread of its own: the game's thread only
// hands it the speaker's events, a batch every half second of virtual time (at most one every
// 2 ms of real time). The file reads as encoding on the game's thread would write it, byte for
// byte; it lags the game by about a batch (the game waits for the writer when it is far behind).
// Where no thread can be started, the game's thread encodes.
class WavWriter final : public SpeakerSink {
  public:
    // Throws RunEnd (status 2) if `path` cannot be written, or cannot be written at its start
    // again (a pipe).
    explicit WavWriter(const std::string& path);
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    // Without finish, what was handed over is still written and the header brought up to date.
    ~WavWriter() override;
    // A failure of the writing (RunEnd, status 2) is thrown at the next call after it.
    void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) override;
    void finish(std::uint64_t now) override;
    void restart() override;

  private:
    // The game's calls of play since the last hand-over, replayed as they came: the wave is
    // rendered piece by piece as before, and the file is the same to the byte.
    struct Batch {
        struct Call {
            std::size_t events_end;  // its events are those before this one in `events`
            std::uint64_t now;
        };
        std::vector<pc::SpeakerEvent> events;
        std::vector<Call> calls;
        std::uint64_t until = 0;  // virtual time the events are complete to
        bool last = false;        // the run is over at `until`
        bool restart = false;     // then the file starts over
    };
    void hand_over(bool last);
    void encode(const Batch& b);
    void work();  // the writer's thread
    void stop();  // the last batch handed over and the thread joined; failures kept

    WavEncoder encoder_;
    Batch pending_;                                    // on the game's thread, not yet handed over
    std::uint64_t handed_to_ = 0;                      // virtual time of the last batch handed over
    std::chrono::steady_clock::time_point handed_at_;  // and the real time
    bool stopped_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> queue_;  // handed over, not yet written
    std::exception_ptr failure_;
    std::thread thread_;
};
}  // namespace host
