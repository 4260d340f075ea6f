// Writing and reading 16-bit mono WAV files.
#include "host/sound/wav.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "pc/clock.h"

namespace host {

namespace {

void tag(std::vector<std::uint8_t>& out, std::string_view t) {
    for (char c : t) out.push_back(static_cast<std::uint8_t>(c));
}
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t get(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
    return v;
}

constexpr std::size_t kWriteSamples = 1 << 15;  // handed to the file in pieces of this size
constexpr std::uint64_t kHoleSamples = 4096;    // a silence this long is skipped, not written
// The writer's thread is handed the speaker's events after this much virtual time, but not more
// often than this in real time: a headless run plays seconds of sound in a millisecond, and
// waking the writer for each would cost more than writing. The game waits for the writer when
// this many batches wait to be written.
constexpr std::uint64_t kBatchClocks = pc::kTimerHz / 2;
constexpr auto kBatchInterval = std::chrono::milliseconds(2);
constexpr std::size_t kQueuedBatches = 16;

// A sample in [-1, 1] as 16 bits, rounded half away from zero. Adding the half in double is
// exact for every float of that range, so this is lround without the library call.
std::uint16_t pcm_sample(float s) {
    const double x = static_cast<double>(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(x + (x < 0 ? -0.5 : 0.5)));
}

}  // namespace

std::vector<std::uint8_t> wav_header(std::uint64_t samples, int rate) {
    std::vector<std::uint8_t> h;
    const auto data = static_cast<std::uint32_t>(std::min(samples, kMaxWavSamples) * 2);
    tag(h, "RIFF");
    put(h, 36 + data, 4);
    tag(h, "WAVEfmt ");
    put(h, 16, 4);
    put(h, 1, 2);  // PCM
    put(h, 1, 2);  // mono
    put(h, static_cast<std::uint32_t>(rate), 4);
    put(h, static_cast<std::uint32_t>(rate) * 2, 4);
    put(h, 2, 2);
    put(h, 16, 2);
    tag(h, "data");
    put(h, data, 4);
    return h;
}

std::optional<WavData> decode_wav(std::span<const std::uint8_t> b) {
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0 || std::memcmp(b.data() + 12, "fmt ", 4) != 0 ||
        get(b, 20, 2) != 1 || get(b, 22, 2) != 1 || get(b, 34, 2) != 16 ||
        std::memcmp(b.data() + 36, "data", 4) != 0)
        return std::nullopt;
    std::uint32_t bytes = get(b, 40, 4);
    if (bytes > b.size() - 44) return std::nullopt;
    WavData w;
    w.rate = static_cast<int>(get(b, 24, 4));
    for (std::size_t i = 0; i + 1 < bytes; i += 2)
        w.samples.push_back(static_cast<std::int16_t>(get(b, 44 + i, 2)));
    return w;
}

WavEncoder::WavEncoder(const std::string& path)
    : out_(path, "sound file", sizeof(std::uint16_t)), wave_(kWavRate, kWavAmplitude) {
    if (!out_.seekable()) out_.fail(ESPIPE, "its header is brought up to date as the run goes");
    // On file at once: a run that ends before its first sound leaves a valid empty WAV.
    out_.write(wav_header(0, kWavRate));
    out_.flush();
    // A write that fails leaves whole samples on file; the header then counts just those.
    out_.on_failure([this](std::uint64_t length) {
        constexpr std::uint64_t kHeaderBytes = 44;
        if (length >= kHeaderBytes)
            out_.write_at(0, wav_header((length - kHeaderBytes) / 2, kWavRate));
    });
}

void WavEncoder::restart() {
    wave_ = SquareWave(kWavRate, kWavAmplitude);
    written_ = zeros_ = in_header_ = 0;
    sound_since_header_ = false;
    samples_.clear();
    out_.truncate();
    out_.write(wav_header(0, kWavRate));
    out_.flush();
}

void WavEncoder::update_header() {
    if (zeros_ > 0) {  // the silence so far goes on file too: its last sample, written, ends it
        --zeros_;
        pass_zeros();
        samples_.push_back(0);
    }
    write_samples();
    in_header_ = written_;
    sound_since_header_ = false;
    out_.write_at(0, wav_header(written_, kWavRate));
}

void WavEncoder::write(const std::vector<SampleRun>& runs) {
    for (const SampleRun& r : runs) {
        // Past what the header can count the file ends: no reader would find those samples.
        const std::uint64_t count = std::min(r.count, kMaxWavSamples - written_);
        if (count == 0) break;
        const std::uint16_t v = pcm_sample(r.value);
        written_ += count;
        if (v == 0) {
            zeros_ += count;
            continue;
        }
        if (zeros_ > 0) pass_zeros();
        sound_since_header_ = true;
        if (count == 1) {
            samples_.push_back(v);
        } else {
            samples_.insert(samples_.end(), count, v);
        }
    }
    if (samples_.size() >= kWriteSamples) write_samples();
}

void WavEncoder::write_samples() {
    if constexpr (std::endian::native != std::endian::little) {
        for (std::uint16_t& v : samples_) v = static_cast<std::uint16_t>(v << 8 | v >> 8);
    }
    out_.write(
        std::span(reinterpret_cast<const std::uint8_t*>(samples_.data()), samples_.size() * 2));
    samples_.clear();
}

void WavEncoder::pass_zeros() {
    if (zeros_ >= kHoleSamples) {
        // A long silence is left as a hole in the file, which reads back as zeros.
        write_samples();
        out_.skip(zeros_ * 2);
    } else {
        samples_.insert(samples_.end(), zeros_, 0);
    }
    zeros_ = 0;
}

void WavEncoder::play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) {
    for (const auto& e : events) wave_.add(e);
    runs_.clear();
    wave_.render_runs(now, runs_);
    write(runs_);
    // A silence needs no update: the file holds all that was heard without it.
    if (written_ - in_header_ >= kWavRate && sound_since_header_) update_header();
}

void WavEncoder::finish(std::uint64_t now) {
    play({}, now);
    update_header();
    out_.close();
}

WavWriter::WavWriter(const std::string& path) : encoder_(path) {
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No threads here (or none left): the game's thread encodes each batch itself.
    }
}

WavWriter::~WavWriter() {
    try {
        stop();
    } catch (...) {
        // Ending without finish: a failure has nobody left to hear it.
    }
}

void WavWriter::play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) {
    pending_.events.insert(pending_.events.end(), events.begin(), events.end());
    pending_.calls.push_back({pending_.events.size(), now});
    pending_.until = now;
    if (now - handed_to_ >= kBatchClocks &&
        std::chrono::steady_clock::now() - handed_at_ >= kBatchInterval)
        hand_over(false);
}

void WavWriter::finish(std::uint64_t now) {
    pending_.until = std::max(pending_.until, now);
    stop();
}

void WavWriter::restart() {
    pending_.restart = true;
    hand_over(false);
    handed_to_ = pending_.until = 0;
}

void WavWriter::stop() {
    if (stopped_) return;
    stopped_ = true;
    if (!thread_.joinable()) {
        hand_over(true);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        pending_.last = true;
        queue_.push_back(std::move(pending_));
    }
    changed_.notify_all();
    thread_.join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WavWriter::hand_over(bool last) {
    pending_.last = last;
    handed_to_ = pending_.until;
    handed_at_ = std::chrono::steady_clock::now();
    if (!thread_.joinable()) {
        encode(pending_);
        pending_.events.clear();
        pending_.calls.clear();
        pending_.restart = false;
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // A writer far behind holds the game back rather than the batches piling up.
        changed_.wait(lock, [&] { return queue_.size() < kQueuedBatches || failure_; });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        queue_.push_back(std::move(pending_));
    }
    pending_ = {};
    changed_.notify_all();
}

void WavWriter::encode(const Batch& b) {
    std::size_t from = 0;
    for (const Batch::Call& c : b.calls) {
        encoder_.play(std::span(b.events).subspan(from, c.events_end - from), c.now);
        from = c.events_end;
    }
    if (b.last) encoder_.finish(b.until);
    if (b.restart) encoder_.restart();
}

void WavWriter::work() {
    bool failed = false;
    for (bool last = false; !last;) {
        Batch b;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty(); });
            b = std::move(queue_.front());
            queue_.pop_front();
        }
        last = b.last;
        if (!failed) {
            try {
                encode(b);
            } catch (...) {
                // The file takes no more: the game hears of it at its next call.
                failed = true;
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
            }
        }
        changed_.notify_all();
    }
}

}  // namespace host
