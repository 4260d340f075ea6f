// Sound out of the speaker's timeline: the band-limited square wave, WAV files and the sound log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "host/sound/sound_log.h"
#include "host/sound/square_wave.h"
#include "host/sound/wav.h"
#include "pc/clock.h"

namespace {

constexpr int kRate = 48'000;
constexpr double kWavAmplitude = 0.4;           // of the WAV writer's full scale
constexpr std::uint64_t kFrameClocks = 19'912;  // from one retrace to the next

std::uint64_t at_ms(double ms) {
    return static_cast<std::uint64_t>(ms * pc::kTimerHz / 1000);
}

std::vector<float> render(const std::vector<pc::SpeakerEvent>& events, double until_ms) {
    host::SquareWave w(kRate, 1.0);
    for (const auto& e : events) w.add(e);
    std::vector<float> out;
    w.render(at_ms(until_ms), out);
    return out;
}

// Amplitude of the component at `hz` in `s` (a DFT at one frequency).
double magnitude(const std::vector<float>& s, double hz) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        double a = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
        re += s[i] * std::cos(a);
        im += s[i] * std::sin(a);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(s.size());
}

TEST(SquareWave, PlaysTheTonesOfTheTimeline) {
    auto s = render({{0, 1000, true}, {at_ms(100), 0, false}}, 200);
    ASSERT_NEAR(static_cast<double>(s.size()), 9600, 1);  // the last waits for the edge after it
    int crossings = 0;
    for (std::size_t i = 1; i < 4800; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    EXPECT_NEAR(crossings, 200, 2);
    EXPECT_NEAR(magnitude({s.begin(), s.begin() + 4800}, 1000), 4 / std::numbers::pi, 0.05);
    for (std::size_t i = 4802; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f) << "sample " << i;
    for (float v : s) ASSERT_LE(std::abs(v), 1.0f);
}

TEST(SquareWave, DoesNotAliasHarshly) {
    // The 7th harmonic of 7 kHz lies at 49 kHz; sampled naively it folds back to 1 kHz at 1/7 of
    // the fundamental's amplitude (-17 dB). Band-limited, it is far below that.
    auto s = render({{0, 7000, true}}, 1000);
    const double fundamental = magnitude(s, 7000);
    EXPECT_NEAR(fundamental, 4 / std::numbers::pi, 0.15);
    EXPECT_LT(magnitude(s, 1000) / fundamental, 0.02);
    EXPECT_LT(magnitude(s, 13000) / fundamental, 0.05);  // the 5th harmonic, 35 kHz, folded
}

TEST(SquareWave, TonesBeyondHearingAreSilentButForTheClickOfEachStart) {
    // Typed text's tone (20,223 Hz), started at 0, reprogrammed at 5 ms, restarted at 10 ms;
    // then 30 kHz from silence at 20 ms, and the same pitch taken from an audible tone at 40 ms.
    const auto s = render({{0, 20223, true},
                           {at_ms(5), 20223, false},
                           {at_ms(10), 20223, true},
                           {at_ms(15), 0, false},
                           {at_ms(20), 30000, false},
                           {at_ms(30), 1000, true},
                           {at_ms(40), 30000, false}},
                          50);
    const auto peak = [&](std::size_t from, std::size_t to) {
        float p = 0;
        for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(s[i]));
        return p;
    };
    for (std::size_t click : {0, 479, 959}) {  // a click's few samples
        EXPECT_GT(peak(click, click + 6), 0.3f) << "sample " << click;
        EXPECT_LE(peak(click, click + 6), 1.0f) << "sample " << click;
    }
    EXPECT_EQ(peak(6, 479), 0.0f);  // no restart at 5 ms, no click
    EXPECT_EQ(peak(485, 959), 0.0f);
    EXPECT_EQ(peak(965, 1439), 0.0f);
    EXPECT_GT(peak(1440, 1920), 0.99f);     // the 1 kHz tone
    EXPECT_EQ(peak(1923, s.size()), 0.0f);  // its end is no start of the 30 kHz wave
}

TEST(SquareWave, ChangesOfPitchKeepThePhase) {
    // 500 Hz for 1.5 ms (three quarters of a period: low), then 250 Hz without a restart: the wave
    // stays low for the rest of its half period, now twice as long: until 1.5 + 0.5 x 2 = 2.5 ms.
    auto s = render({{0, 500, true}, {at_ms(1.5), 250, false}}, 10);
    EXPECT_LT(s[96], -0.99f);   // 2 ms
    EXPECT_LT(s[115], -0.99f);  // 2.4 ms
    EXPECT_GT(s[125], 0.99f);   // 2.6 ms
    EXPECT_GT(s[210], 0.99f);   // 4.4 ms
    EXPECT_LT(s[220], -0.99f);  // 4.6 ms
}

// Timelines whose stretches and edges fall in awkward places.
const struct WaveCase {
    const char* what;
    std::vector<pc::SpeakerEvent> events;
    double until_ms;
} kWaveCases[] = {
    {"silence only", {}, 300},
    {"a tone, then a silence longer than a skipped stretch",
     {{0, 440, true}, {at_ms(50), 0, false}},
     400},
    {"a silence, then a tone to the end", {{at_ms(200), 1000, true}}, 260},
    {"a new pitch without a restart, then a restart",
     {{0, 500, true}, {at_ms(1.5), 250, false}, {at_ms(20), 250, true}, {at_ms(40), 0, false}},
     60},
    {"20 kHz: edges closer than their smoothing", {{0, 20000, true}, {at_ms(30), 0, false}}, 50},
    {"an inaudible tone between two audible ones",
     {{0, 3000, true}, {at_ms(10), 30000, false}, {at_ms(20), 3000, true}, {at_ms(30), 0, false}},
     40},
    {"short silences between clicks",
     {{0, 20000, true},
      {at_ms(1), 0, false},
      {at_ms(3), 20000, true},
      {at_ms(4), 0, false},
      {at_ms(120), 20000, true},
      {at_ms(121), 0, false}},
     130},
    {"events on one clock, an edge on a sample's start",
     {{pc::kTimerHz / 1000, 1000, true}, {pc::kTimerHz / 1000, 2000, true}, {at_ms(10), 0, false}},
     20},
    // 59,659 clocks are 2,400 samples: the stop's last change is 0, where the tone's drift ends
    {"a tone stopped on a sample's start", {{0, 700, true}, {59'659, 0, false}}, 80},
};

// Hands the case's events to `render(events, until)` a retrace at a time, as the hosts do.
template <typename Render>
void by_retrace(const WaveCase& c, Render render) {
    std::size_t next = 0;
    for (std::uint64_t t = 0;; t += kFrameClocks) {
        t = std::min(t, at_ms(c.until_ms));
        std::size_t end = next;
        while (end < c.events.size() && c.events[end].time <= t) ++end;
        render(std::span(c.events).subspan(next, end - next), t);
        next = end;
        if (t == at_ms(c.until_ms)) return;
    }
}

// The wave sample by sample, as the audio device takes it.
std::vector<float> samples_one_by_one(const WaveCase& c, double amplitude) {
    host::SquareWave w(kRate, amplitude);
    std::vector<float> out;
    by_retrace(c, [&](std::span<const pc::SpeakerEvent> events, std::uint64_t t) {
        for (const auto& e : events) w.add(e);
        w.render(t, out);
    });
    return out;
}

TEST(SquareWave, StretchesAtOnceGiveTheSamplesOfTheWaveSampleBySample) {
    for (const WaveCase& c : kWaveCases) {
        const std::vector<float> each = samples_one_by_one(c, 1.0);
        host::SquareWave w(kRate, 1.0);
        std::vector<float> at_once;
        by_retrace(c, [&](std::span<const pc::SpeakerEvent> events, std::uint64_t t) {
            for (const auto& e : events) w.add(e);
            std::vector<host::SampleRun> runs;
            w.render_runs(t, runs);
            for (const host::SampleRun& r : runs) at_once.insert(at_once.end(), r.count, r.value);
        });
        ASSERT_EQ(at_once.size(), each.size()) << c.what;
        for (std::size_t i = 0; i < each.size(); ++i)
            ASSERT_EQ(at_once[i], each[i]) << c.what << ": sample " << i;
    }
}

TEST(Wav, FileHoldsTheWaveSampleBySample) {
    const auto path = std::filesystem::temp_directory_path() / "host_sound_test.wav";
    for (const WaveCase& c : kWaveCases) {
        {
            host::WavWriter wav(path.string());
            by_retrace(c, [&](std::span<const pc::SpeakerEvent> events, std::uint64_t t) {
                wav.play(events, t);
            });
            wav.finish(at_ms(c.until_ms));
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const auto read = host::decode_wav(bytes);
        ASSERT_TRUE(read) << c.what;
        std::vector<std::int16_t> want;
        for (float v : samples_one_by_one(c, kWavAmplitude))
            want.push_back(static_cast<std::int16_t>(std::lround(v * 32767.0f)));
        EXPECT_EQ(read->samples, want) << c.what;
    }
    std::filesystem::remove(path);
}

// A run killed before its first sound leaves what is on file at the open: a valid, empty WAV.
TEST(Wav, AFileJustOpenedIsAnEmptyWav) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("host_sound_open_" + std::to_string(::getpid()) + ".wav");
    host::WavWriter wav(path.string());
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    EXPECT_EQ(bytes, host::wav_header(0, kRate));
    const auto read = host::decode_wav(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->samples.empty());
}

TEST(Wav, HeaderAndSamplesReadBack) {
    auto bytes = host::wav_header(3, kRate);
    for (std::uint16_t v : {0x0001, 0x7FFF, 0x8000})
        bytes.insert(bytes.end(),
                     {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    auto w = host::decode_wav(bytes);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rate, kRate);
    EXPECT_EQ(w->samples, (std::vector<std::int16_t>{1, 32767, -32768}));
}

TEST(Wav, ALongerRunEndsTheFileWhereItsHeaderStopsCounting) {
    // 13 hours of silence: a sparse file, as long silences are left as holes.
    const auto path = std::filesystem::temp_directory_path() /
                      ("host_sound_long_" + std::to_string(::getpid()) + ".wav");
    {
        host::WavWriter wav(path.string());
        wav.play({}, 13ull * 3600 * pc::kTimerHz);
        wav.finish(13ull * 3600 * pc::kTimerHz + 1);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> head(44);
    in.read(reinterpret_cast<char*>(head.data()), 44);
    auto le32 = [&](std::size_t at) {
        return std::uint32_t{head[at]} | std::uint32_t{head[at + 1]} << 8 |
               std::uint32_t{head[at + 2]} << 16 | std::uint32_t{head[at + 3]} << 24;
    };
    const std::uint64_t size = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    EXPECT_EQ(le32(40), 2 * host::kMaxWavSamples);
    EXPECT_EQ(size, 44 + std::uint64_t{le32(40)});
    EXPECT_EQ(std::uint64_t{le32(4)}, size - 8);
    EXPECT_EQ(host::wav_header(UINT64_MAX, kRate), host::wav_header(host::kMaxWavSamples, kRate));
}

TEST(SoundLog, LinesGiveMillisecondsAndHertz) {
    EXPECT_EQ(host::sound_log_line({0, 0, false}), "0.000 0.00");
    EXPECT_EQ(host::sound_log_line({pc::kTimerHz, 879.926, true}), "1000.000 879.93");
    EXPECT_EQ(host::sound_log_line({1, 1193180.0 / 65536, false}), "0.001 18.21");
}

}  // namespace
