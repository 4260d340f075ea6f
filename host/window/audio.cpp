// Audio output through SDL: the game thread queues samples, the device's thread takes them.
#include "host/window/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "host/live/pacing.h"

namespace host {

namespace {
constexpr int kRate = 48'000;
constexpr std::size_t kDeviceSamples = 512;  // about 11 ms a callback
constexpr double kFullVolume = 0.35;

double amplitude(int volume) {
    return kFullVolume * volume / 100.0;
}

// ALSA's library writes a line to standard error for each step of a failed search for a device
// (eight without a sound card), before SDL's own error says the same in one: its error handler
// is set to one that keeps quiet, in the library SDL loads, when there is one.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;  // kept loaded: SDL's ALSA driver uses it with this handler
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto* set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignore_alsa_error);
}

void warn_silent(std::string_view program) {
    std::cerr << program << ": no audio device (" << SDL_GetError() << "); the game runs silent\n";
}
}  // namespace

std::unique_ptr<AudioOut> AudioOut::open(int volume, std::string_view program) {
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        auto out = std::make_unique<AudioOut>(kRate, volume, program);
        if (out->open_device()) {
            SDL_PauseAudioDevice(out->device_, 0);
            return out;
        }
    }
    warn_silent(program);
    return nullptr;
}

AudioOut::AudioOut(int rate, int volume, std::string_view program)
    : program_(program),
      rate_(rate),
      max_queued_(static_cast<std::size_t>(rate) *
                  static_cast<std::size_t>(30 + kAnswerLead.count()) / 1000),
      wave_(rate, amplitude(volume)) {}

void AudioOut::set_volume(int volume) {
    wave_.set_amplitude(amplitude(volume));
}

AudioOut::~AudioOut() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool AudioOut::open_device() {
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(kDeviceSamples);
    want.callback = &AudioOut::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device_ != 0;
}

void AudioOut::play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) {
    for (const auto& e : events) wave_.add(e);
    rendered_.clear();
    wave_.render(now, rendered_);
    const auto audible =
        std::find_if(rendered_.rbegin(), rendered_.rend(), [](float s) { return s != 0; });
    const bool sounds = audible != rendered_.rend();
    const std::uint64_t first = wave_.samples_done() - rendered_.size();  // of rendered_
    const std::uint64_t heard_before = last_audible_;
    if (sounds)
        last_audible_ =
            wave_.samples_done() - static_cast<std::uint64_t>(audible - rendered_.rbegin());
    if (device_ == 0) {
        if (sounds && !failed_) reopen(now);
        return;
    }
    bool started = false;
    {
        std::lock_guard lock(mutex_);
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
        // The host waited for input since the last sound, so the device has lost the retraces'
        // pace: with nothing audible still queued, this sound starts afresh, as after a reopen.
        started = sounds && waited_ && heard_before + queue_.size() <= first;
        if (started)
            start_queue();
        else
            queue_rendered();
    }
    if (sounds) waited_ = false;
    if (started && on_start_) on_start_(now);
}

void AudioOut::queue_rendered() {
    queue_.insert(queue_.end(), rendered_.begin(), rendered_.end());
    // Never more than about 30 ms behind the picture (and the frames the host may run ahead to
    // answer a key): what is older is dropped.
    if (queue_.size() > max_queued_) {
        const std::size_t cut = queue_.size() - max_queued_;
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(cut));
        cushion_ -= std::min(cushion_, cut);
    }
}

void AudioOut::start_queue() {
    // The samples of this retrace, the first sound among them, behind one device buffer of
    // silence counted from now: callbacks and retraces come at their own pace, and without that
    // lead the second callback could find the queue dry and break the first note. The time the
    // device takes to ask for its next samples is taken from that silence (fill).
    queue_.assign(kDeviceSamples, 0.0f);
    head_ = 0;
    cushion_ = kDeviceSamples;
    cushion_from_ = std::chrono::steady_clock::now();
    queue_rendered();
}

void AudioOut::reopen(std::uint64_t now) {
    {
        std::lock_guard lock(mutex_);
        start_queue();
        last_ = 0;
    }
    if (!open_device()) {
        failed_ = true;
        warn_silent(program_);
        return;
    }
    // At once: SDL's thread plays a buffer of silence of its own if it looks before this.
    SDL_PauseAudioDevice(device_, 0);
    waited_ = false;
    // The retraces that follow now come at the pace the device plays their samples.
    if (on_start_) on_start_(now);
}

void AudioOut::rest() {
    // After this much silence the queue (at most about 30 ms) holds silence only: nothing is cut.
    const auto rest_after =
        static_cast<std::uint64_t>(rate_) * static_cast<std::uint64_t>(kSoundRest.count()) / 1000;
    if (device_ == 0) return;
    waited_ = true;
    if (wave_.samples_done() - last_audible_ < rest_after) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void AudioOut::finish(std::uint64_t) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void AudioOut::fill(float* out, std::size_t n) {
    std::lock_guard lock(mutex_);
    if (cushion_ > 0) {
        // The first samples since the start: the silence the device played before asking (its
        // opening, a first buffer of its own, the rest of the buffer it was playing) is taken
        // off the cushion, so that the first sound plays one device buffer after its start.
        const auto late =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - cushion_from_);
        const auto skip = std::min(cushion_, static_cast<std::size_t>(late.count() * rate_));
        head_ += skip;
        cushion_ = 0;
    }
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
