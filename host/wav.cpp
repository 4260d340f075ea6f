// Writing and reading 16-bit mono WAV files.
#include "host/wav.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>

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

constexpr double kWavAmplitude = 0.4;
constexpr std::size_t kWriteSamples = 1 << 15;  // handed to the file in pieces of this size
constexpr std::uint64_t kHoleSamples = 4096;    // a silence this long is skipped, not written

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

WavWriter::WavWriter(const std::string& path)
    : out_(path, "sound file"), wave_(kWavRate, kWavAmplitude) {
    if (!out_.seekable()) out_.fail(ESPIPE, "its header is brought up to date as the run goes");
    out_.write(wav_header(0, kWavRate));
}

void WavWriter::update_header() {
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

void WavWriter::write(const std::vector<SampleRun>& runs) {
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

void WavWriter::write_samples() {
    if constexpr (std::endian::native != std::endian::little) {
        for (std::uint16_t& v : samples_) v = static_cast<std::uint16_t>(v << 8 | v >> 8);
    }
    out_.write(
        std::span(reinterpret_cast<const std::uint8_t*>(samples_.data()), samples_.size() * 2));
    samples_.clear();
}

void WavWriter::pass_zeros() {
    if (zeros_ >= kHoleSamples) {
        // A long silence is left as a hole in the file, which reads back as zeros.
        write_samples();
        out_.skip(zeros_ * 2);
    } else {
        samples_.insert(samples_.end(), zeros_, 0);
    }
    zeros_ = 0;
}

void WavWriter::play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) {
    for (const auto& e : events) wave_.add(e);
    runs_.clear();
    wave_.render_runs(now, runs_);
    write(runs_);
    // A silence needs no update: the file holds all that was heard without it.
    if (written_ - in_header_ >= kWavRate && sound_since_header_) update_header();
}

void WavWriter::finish(std::uint64_t now) {
    play({}, now);
    update_header();
    out_.close();
}

}  // namespace host
