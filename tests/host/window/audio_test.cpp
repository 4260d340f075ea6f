// The audio device rests while the speaker is silent and opens again, without losing the first
// sound, when it next sounds; a sound after a wait for input starts afresh too (SDL's disk audio
// driver, which writes what it plays to a file).
#include "host/window/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "pc/clock.h"

namespace {

std::uint64_t at_ms(double ms) {
    return static_cast<std::uint64_t>(ms * pc::kTimerHz / 1000);
}

// Plays the events, then renders retrace by retrace (as the window host does) up to `until_ms`.
void play(host::AudioOut& out, double& now_ms, double until_ms,
          std::vector<pc::SpeakerEvent> events = {}) {
    for (; now_ms < until_ms; now_ms += 1000.0 / 60) {
        out.play(events, at_ms(now_ms));
        events.clear();
    }
}

// SDL's disk driver, writing what it plays to `name` in the test's folder; `fast`, a buffer a
// millisecond, so that a test need not wait the real time of its sound, else at the pace of a
// device. The file's path.
std::string use_disk_audio(const char* name, bool fast) {
    const auto file = (std::filesystem::current_path() / name).string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    if (fast)
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    else
        unsetenv("SDL_DISKAUDIODELAY");
    return file;
}

std::vector<float> samples_in(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

TEST(Audio, RestsWhileSilentAndReopensWithTheFirstSoundWhole) {
    // At a device's pace: the silence SDL's thread plays between the device's opening and its
    // start is what the host takes off its cushion, by the time it took; a buffer a millisecond
    // would make a moment's delay of a busy machine several buffers of silence.
    const auto file = use_disk_audio("audio_test.raw", false);
    double now = 0;
    {
        auto out = host::AudioOut::open(100, "audio_test");
        ASSERT_TRUE(out);
        std::vector<std::uint64_t> starts;
        out->on_start([&](std::uint64_t at) { starts.push_back(at); });
        play(*out, now, 500, {{0, 1000, true}, {at_ms(100), 0, false}});
        out->rest();
        EXPECT_TRUE(out->device_open()) << "silent for only 0.4 s";
        play(*out, now, 1000);
        out->rest();
        EXPECT_FALSE(out->device_open()) << "silent for 0.9 s";

        // 5 ms of 1000 Hz from 1005 ms on, rendered by the retrace at 1016.7 ms (no later one:
        // this runs faster than real time); the disk file starts again at the reopen.
        play(*out, now, 1017, {{at_ms(1005), 1000, true}, {at_ms(1010), 0, false}});
        EXPECT_TRUE(out->device_open());
        // Only the reopen is a start, told at the retrace that rendered the sound.
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_GT(starts[0], at_ms(1005));
        EXPECT_LT(starts[0], at_ms(1017));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const auto s = samples_in(file);
    const auto first = std::find_if(s.begin(), s.end(), [](float v) { return v != 0; });
    ASSERT_NE(first, s.end()) << s.size() << " samples, all silent";
    // At most a device buffer of silence, then what the retrace rendered before the sound.
    EXPECT_LE(first - s.begin(), 512 + 48 * 6);
    const auto loud = std::count_if(s.begin(), s.end(), [](float v) { return std::abs(v) > 0.2f; });
    EXPECT_GT(loud, 200) << "the whole 5 ms at full volume";
    SDL_Quit();
}

TEST(Audio, ASoundAfterAWaitForInputStartsAfreshAndOneWithoutKeepsThePace) {
    use_disk_audio("audio_test_waited.raw", true);
    for (const bool waited : {true, false}) {
        double now = 0;
        auto out = host::AudioOut::open(100, "audio_test");
        ASSERT_TRUE(out);
        std::vector<std::uint64_t> starts;
        out->on_start([&](std::uint64_t at) { starts.push_back(at); });
        play(*out, now, 300, {{0, 1000, true}, {at_ms(50), 0, false}});
        if (waited) out->rest();
        EXPECT_TRUE(out->device_open()) << "silent for only 0.25 s";
        play(*out, now, 334, {{at_ms(305), 1000, true}, {at_ms(310), 0, false}});
        EXPECT_EQ(starts.size(), waited ? 1u : 0u) << (waited ? "after a wait" : "no wait");
    }
    SDL_Quit();
}

TEST(Audio, AFailedReopenWarnsOnceAndPlaysSilent) {
    use_disk_audio("audio_test_failed.raw", false);
    double now = 0;
    auto out = host::AudioOut::open(100, "audio_test");
    ASSERT_TRUE(out);
    play(*out, now, 1000);
    out->rest();
    ASSERT_FALSE(out->device_open());
    setenv("SDL_DISKAUDIOFILE", "/nonexistent/audio_test.raw", 1);  // the disk driver cannot open
    testing::internal::CaptureStderr();
    for (int note = 0; note < 3; ++note) {
        const double start = now + 100;
        play(*out, now, start + 200, {{at_ms(start), 1000, true}, {at_ms(start + 50), 0, false}});
        EXPECT_FALSE(out->device_open());
    }
    const auto err = testing::internal::GetCapturedStderr();
    std::size_t warnings = 0;
    for (auto at = err.find("no audio device"); at != std::string::npos;
         at = err.find("no audio device", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << err;
    out.reset();
    SDL_Quit();
}

}  // namespace
