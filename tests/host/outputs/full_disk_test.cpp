// Outputs on a file system that fills up: what stays on file is whole records, up to the failure.
// Run by full_disk.sh with ARCADE_SMALL_FS naming a folder on a small file system of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/base/errors.h"
#include "host/script/recorder.h"
#include "host/script/script.h"
#include "host/sound/sound_log.h"
#include "host/sound/wav.h"
#include "pc/adapter.h"
#include "pc/clock.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPage = 4096;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Fills the file system of `dir` but for `pages` pages, with a file of its own.
void fill_leaving(const fs::path& dir, std::size_t pages) {
    const fs::path filler = dir / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    const std::vector<char> page(kPage, 'x');
    off_t size = 0;
    while (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size()))
        size += kPage;
    ASSERT_GE(size, static_cast<off_t>(pages * kPage)) << "the file system is too small";
    ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(pages * kPage)), 0);
    ::close(fd);
}

// One output fed record by record: step(i) writes the i-th (throwing RunEnd once the disk is full).
struct Output {
    const char* name;
    int steps;  // more than any of the small disks below takes
    std::function<void(const std::string& path)> open;
    std::function<void(int i)> step;
    std::function<void()> finish;
    std::function<void()> close;
};

// Tone and silence in turn, 0.3 s each: samples and holes in the WAV, a line a change in the log.
std::vector<pc::SpeakerEvent> sound_at(int i) {
    const std::uint64_t t = pc::clocks_from_ms(300) * static_cast<std::uint64_t>(i);
    return {{t, i % 2 == 0 ? 440.0 + i : 0.0, false}};
}
std::uint64_t sound_until(int i) {
    return pc::clocks_from_ms(300) * static_cast<std::uint64_t>(i + 1);
}

TEST(FullDisk, OutputsEndWithWholeRecordsAndTheWavHeaderCountsThem) {
    const char* small = std::getenv("ARCADE_SMALL_FS");
    if (small == nullptr) GTEST_SKIP() << "ARCADE_SMALL_FS names no small file system";
    const fs::path dir = small;

    std::unique_ptr<host::Recorder> recorder;
    std::unique_ptr<host::SoundLog> log;
    std::unique_ptr<host::WavWriter> wav;
    const Output outputs[] = {
        {"recording", 5'000,
         [&](const std::string& p) { recorder = std::make_unique<host::Recorder>(p, 0); },
         [&](int i) {
             recorder->input(
                 host::key_input(i % 3 == 0 ? pc::Scan::Right : pc::Scan::Ins, i % 2 == 0,
                                 pc::kClocksPerFrame * static_cast<std::uint64_t>(1 + i * 7)));
         },
         [&] { recorder->finish(); }, [&] { recorder.reset(); }},
        {"sound log", 5'000,
         [&](const std::string& p) { log = std::make_unique<host::SoundLog>(p); },
         [&](int i) { log->play(sound_at(i), sound_until(i)); },
         [&] { log->finish(sound_until(5'000)); }, [&] { log.reset(); }},
        {"wav", 40, [&](const std::string& p) { wav = std::make_unique<host::WavWriter>(p); },
         [&](int i) { wav->play(sound_at(i), sound_until(i)); },
         [&] { wav->finish(sound_until(40)); }, [&] { wav.reset(); }},
    };
    // Free pages left: the first write fails, a few pass, many pass (with WAV holes between).
    const std::size_t free_pages[] = {1, 3, 8};

    for (const Output& o : outputs) {
        // What the output holds with room enough: every record of the full disk must be in it.
        const fs::path whole =
            fs::temp_directory_path() / ("full_disk_whole_" + std::to_string(::getpid()));
        o.open(whole.string());
        for (int i = 0; i < o.steps; ++i) o.step(i);
        o.finish();
        o.close();
        const std::string expected = read(whole);
        fs::remove(whole);

        for (std::size_t pages : free_pages) {
            SCOPED_TRACE(std::string(o.name) + ", " + std::to_string(pages) + " pages free");
            const fs::path path = dir / "out";
            fill_leaving(dir, pages);
            bool failed = false;
            try {
                o.open(path.string());
                for (int i = 0; i < o.steps; ++i) o.step(i);
                o.finish();
            } catch (const host::RunEnd& e) {
                failed = true;
                EXPECT_EQ(e.status, 2);
                EXPECT_NE(e.message.find("No space left on device"), std::string::npos)
                    << e.message;
            }
            o.close();
            EXPECT_TRUE(failed) << "the disk did not fill";
            const std::string got = read(path);
            fs::remove(path);
            fs::remove(dir / "filler");
            ASSERT_LE(got.size(), expected.size());
            if (std::string(o.name) == "wav") {
                // A valid file whose header counts exactly the samples on file, those of the run.
                const std::vector<std::uint8_t> bytes(got.begin(), got.end());
                const auto w = host::decode_wav(bytes);
                ASSERT_TRUE(w);
                EXPECT_EQ(w->samples.size() * 2 + 44, got.size());
                EXPECT_EQ(got.substr(44), expected.substr(44, got.size() - 44));
                EXPECT_GT(w->samples.size(), pages == 1 ? 0u : 4'096u);
                continue;
            }
            // Whole lines, the run's own, and more than the first.
            EXPECT_EQ(got, expected.substr(0, got.size()));
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.back(), '\n');
            if (std::string(o.name) == "recording") {
                EXPECT_NO_THROW(host::parse_script(got, path.string()));
                EXPECT_NE(got.find("\ndown "), std::string::npos) << got;
            }
        }
    }
}

}  // namespace
