// Audio output through SDL: the game thread queues samples, the device's thread takes them.
#include "host/audio.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>

namespace host {

namespace {
constexpr int kRate = 48'000;
constexpr int kDeviceSamples = 512;  // about 11 ms a callback
constexpr double kFullVolume = 0.35;
}  // namespace

std::unique_ptr<AudioOut> AudioOut::open(int volume, std::string_view program) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = kDeviceSamples;
        want.callback = &AudioOut::callback;
        auto out = std::make_unique<AudioOut>(0, kRate, volume);
        want.userdata = out.get();
        SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (dev != 0) {
            out->device_ = dev;
            SDL_PauseAudioDevice(dev, 0);
            return out;
        }
    }
    std::cerr << program << ": no audio device (" << SDL_GetError() << "); the game runs silent\n";
    return nullptr;
}

AudioOut::AudioOut(unsigned device, int rate, int volume)
    : device_(device),
      max_queued_(static_cast<std::size_t>(rate) * 30 / 1000),
      wave_(rate, kFullVolume * volume / 100.0) {}

AudioOut::~AudioOut() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void AudioOut::play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) {
    for (const auto& e : events) wave_.add(e);
    rendered_.clear();
    wave_.render(now, rendered_);
    std::lock_guard lock(mutex_);
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
    queue_.insert(queue_.end(), rendered_.begin(), rendered_.end());
    // Never more than about 30 ms behind the picture: what is older is dropped.
    if (queue_.size() > max_queued_)
        queue_.erase(queue_.begin(), queue_.end() - static_cast<std::ptrdiff_t>(max_queued_));
}

void AudioOut::finish(std::uint64_t) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void AudioOut::fill(float* out, std::size_t n) {
    std::lock_guard lock(mutex_);
    const std::size_t have = std::min(n, queue_.size() - head_);
    std::copy_n(queue_.begin() + static_cast<std::ptrdiff_t>(head_), have, out);
    head_ += have;
    // Ran dry (the game is late, or paused): hold the last value rather than click to zero.
    if (have > 0) last_ = out[have - 1];
    std::fill(out + have, out + n, last_);
}

void AudioOut::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* me = static_cast<AudioOut*>(self);
    float* out = reinterpret_cast<float*>(stream);
    me->fill(out, static_cast<std::size_t>(bytes) / sizeof(float));
}

}  // namespace host
