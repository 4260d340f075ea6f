// The speaker on the audio device: a band-limited square wave, kept close behind the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/speaker_sink.h"
#include "host/square_wave.h"

namespace host {

class AudioOut final : public SpeakerSink {
  public:
    // Nothing (after one warning on standard error) when there is no audio device.
    static std::unique_ptr<AudioOut> open(int volume, std::string_view program);
    AudioOut(unsigned device, int rate, int volume);
    ~AudioOut() override;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) override;
    void finish(std::uint64_t now) override;

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    void fill(float* out, std::size_t n);

    unsigned device_;
    std::size_t max_queued_;  // samples: about 30 ms
    SquareWave wave_;
    std::vector<float> rendered_;
    std::mutex mutex_;          // guards queue_, head_ and last_, shared with the audio thread
    std::vector<float> queue_;  // samples waiting for the device, from head_ on
    std::size_t head_ = 0;
    float last_ = 0;  // the last sample the device took
};

}  // namespace host
