// The speaker on the audio device: a band-limited square wave, kept close behind the picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/sound/speaker_sink.h"
#include "host/sound/square_wave.h"

namespace host {

// The device is open only while there is something to play: SDL's audio thread wakes about 94
// times a second even when it plays silence, which alone costs about 1 % of a core at a prompt.
class AudioOut final : public SpeakerSink {
  public:
    // Nothing (after one warning on standard error) when there is no audio device.
    static std::unique_ptr<AudioOut> open(int volume, std::string_view program);
    void set_volume(int volume);  // 0-100, from the next samples on
    AudioOut(int rate, int volume, std::string_view program);
    ~AudioOut() override;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Opens the device again at the first audible sample after a rest; if that fails, it warns
    // once and plays nothing more. That sound, and one after the host waited for input, starts
    // one device buffer after this call, and `on_start` is told the virtual time of it.
    void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) override;
    void finish(std::uint64_t now) override;
    bool live() const override { return true; }
    // The host waits for input next. Closes the device once the wave has been silent for a while.
    // Closing waits for SDL to drain two buffers (20-30 ms), so the host calls this only where
    // such a pause is not seen.
    void rest();
    bool device_open() const { return device_ != 0; }
    void on_start(std::function<void(std::uint64_t now)> f) { on_start_ = std::move(f); }

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    bool open_device();  // paused; false (SDL's error set) when there is none
    void reopen(std::uint64_t now);
    void start_queue();     // with mutex_ held
    void queue_rendered();  // with mutex_ held
    void fill(float* out, std::size_t n);

    std::string program_;
    unsigned device_ = 0;
    int rate_;
    std::size_t max_queued_;  // samples: about 30 ms, and the host's lead when answering a key
    SquareWave wave_;
    std::vector<float> rendered_;
    std::uint64_t last_audible_ = 0;  // index of the sample after the last one not silent
    bool failed_ = false;             // a reopen failed: silent from then on
    bool waited_ = false;             // the host waited for input since the last sound
    std::function<void(std::uint64_t)> on_start_;
    std::mutex mutex_;          // guards what follows, shared with the audio thread
    std::vector<float> queue_;  // samples waiting for the device, from head_ on
    std::size_t head_ = 0;
    float last_ = 0;  // the last sample the device took
    // After a start: the silence in front of the queue, played from `cushion_from_` on.
    std::size_t cushion_ = 0;
    std::chrono::steady_clock::time_point cushion_from_;
};

}  // namespace host
