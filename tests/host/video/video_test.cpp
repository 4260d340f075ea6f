// Video files of whole headless runs of the demo, read back by FFmpeg's own tools: what players
// see in them, and the refused and failing outputs.
#include "host/video/video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/outputs/png.h"
#include "host/run.h"
#include "pc/adapter.h"
#include "pc/clock.h"
#include "tests/host/demo_program.h"

namespace {

namespace fs = std::filesystem;

// The shots at 2 s and 2.1 s show the prompt standing still; the star runs from about 3 s.
constexpr const char* kScript =
    "wait 2s\n"
    "shot still.png\n"
    "wait 100ms\n"
    "shot still2.png\n"
    "press Space\n"
    "wait 1400ms\n"
    "shot running.png\n"
    "wait 700ms\n";
constexpr double kStill = 2.0, kRunning = 3.6;  // the shots' script times, seconds

class Video : public ::testing::Test {
  protected:
    fs::path dir = fs::temp_directory_path() /
                   ("host_video_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        if (!host::video_built_in()) GTEST_SKIP() << "this build has no video writer";
        fs::create_directories(dir);
        std::ofstream(file("s.txt")) << kScript;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }

    struct Result {
        int status;
        std::string errors;
    };
    Result run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"hostdemo", "--headless", "--script", file("s.txt")});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        const auto here = fs::current_path();
        fs::current_path(dir);  // the shots go there
        ::testing::internal::CaptureStderr();
        const int status = host::run(static_cast<int>(argv.size()), argv.data(), hostdemo::kInfo,
                                     hostdemo::program);
        auto errors = ::testing::internal::GetCapturedStderr();
        fs::current_path(here);
        return {status, errors};
    }
};

// What a command prints on its standard output.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), p))
            out.append(chunk.data(), n);
        ::pclose(p);
    }
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

// The picture shown at script time `t`: the last frame at or before the first retrace from `t`
// (the retrace the shot was taken at), decoded to 8-bit RGB.
std::vector<std::uint8_t> frame_at(const std::string& video, double t) {
    const auto base = output_of(
        "ffprobe -v error -select_streams v -show_entries stream=time_base "
        "-of csv=p=0 '" +
        video + "'");
    int num = 0, den = 1;
    std::sscanf(base.c_str(), "%d/%d", &num, &den);
    std::vector<double> times;  // seconds
    for (const auto& l : lines(output_of("ffprobe -v error -select_streams v -show_entries "
                                         "frame=pts -of csv=p=0 '" +
                                         video + "'")))
        times.push_back(std::stod(l) * num / den);
    EXPECT_FALSE(times.empty());
    if (times.empty()) return {};
    // The first picture is shown at the first retrace; the others follow a frame apart.
    const double frame = static_cast<double>(pc::kClocksPerFrame) / pc::kTimerHz;
    const double retrace = times[0] + std::ceil((t - times[0]) / frame - 1e-6) * frame;
    std::size_t n = 0;
    while (n + 1 < times.size() && times[n + 1] <= retrace + 1e-4) ++n;
    const auto raw = output_of("ffmpeg -v error -i '" + video + "' -vf 'select=eq(n\\," +
                               std::to_string(n) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    return {raw.begin(), raw.end()};
}

// How many of the shot's pixels the frame shows otherwise (any channel more than `tolerance`
// off), sampled at each pixel's middle, at the place of the border where the frame matches best.
int differing(const std::vector<std::uint8_t>& frame, const pc::Picture& shot, int tolerance) {
    if (frame.size() != std::size_t{host::kVideoWidth} * host::kVideoHeight * 3) return -1;
    const int dots = pc::kDisplayWidth / (shot.width <= 320 ? 360 : 720);  // dots a pixel
    const double sx = double(host::kVideoWidth) / pc::kDisplayWidth;
    const double sy = double(host::kVideoHeight) / pc::kDisplayHeight;
    int best = shot.width * shot.height;
    for (int top = 0; top + shot.height <= pc::kDisplayHeight; ++top) {
        for (int left = 0; left + shot.width * dots <= pc::kDisplayWidth; left += dots) {
            int n = 0;
            for (int y = 0; y < shot.height && n < best; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    const int fx = static_cast<int>((left + (x + 0.5) * dots) * sx);
                    const int fy = static_cast<int>((top + y + 0.5) * sy);
                    const auto* p = &frame[(std::size_t(fy) * host::kVideoWidth + fx) * 3];
                    const std::uint32_t c = shot.at(x, y);
                    if (std::abs(p[0] - int(c >> 16 & 255)) > tolerance ||
                        std::abs(p[1] - int(c >> 8 & 255)) > tolerance ||
                        std::abs(p[2] - int(c & 255)) > tolerance)
                        ++n;
                }
            }
            best = std::min(best, n);
        }
    }
    return best;
}

TEST_F(Video, FilesPlayersOpenShowThePicturesAndSoundOfTheRun) {
    for (const auto& [name, video, audio] :
         {std::tuple{"run.mp4", "h264", "aac"}, {"run.webm", "vp9", "opus"}}) {
        SCOPED_TRACE(name);
        const auto r = run({"--video", file(name), "--stats"});
        ASSERT_EQ(r.status, 0) << r.errors;
        double end = 0;  // the run's virtual time
        ASSERT_EQ(std::sscanf(r.errors.c_str(), "virtual %lf s", &end), 1) << r.errors;
        const auto probe = [&](const std::string& what) {
            return output_of("ffprobe -v error " + what + " '" + file(name) + "'");
        };
        EXPECT_EQ(probe("-show_entries stream=codec_type,codec_name,width,height,sample_rate "
                        "-of compact=p=0"),
                  "codec_name=" + std::string(video) + "|codec_type=video|width=960|height=720\n" +
                      "codec_name=" + audio + "|codec_type=audio|sample_rate=48000\n");
        // The adapter's 59.92 pictures a second (WebM's clock counts milliseconds).
        int num = 0, den = 1;
        std::sscanf(
            probe("-select_streams v -show_entries stream=r_frame_rate -of csv=p=0").c_str(),
            "%d/%d", &num, &den);
        EXPECT_NEAR(double(num) / den, double(pc::kTimerHz) / pc::kClocksPerFrame, 0.01);
        // Within a frame of the run's end; WebM's times start after Opus's 6.5 ms of lead-in.
        const double frame = double(pc::kClocksPerFrame) / pc::kTimerHz;
        const double duration = std::stod(probe("-show_entries format=duration -of csv=p=0"));
        EXPECT_NEAR(duration, end, frame + (std::string(name).ends_with(".webm") ? 0.0075 : 0));

        const auto still = host::read_png(file("still.png"));
        ASSERT_EQ(still.pixels, host::read_png(file("still2.png")).pixels) << "not still";
        // Lossy codecs, chroma at half resolution: each pixel's colour within 40 of 255 per
        // channel at its middle, but for at most 8 pixels (the star one frame on moves 48).
        for (const auto& [t, shot] :
             {std::pair{kStill, still}, {kRunning, host::read_png(file("running.png"))}}) {
            const int n = differing(frame_at(file(name), t), shot, 40);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, 8) << "at " << t << " s";
        }
    }
}

TEST_F(Video, OutputsThatCannotBeWrittenAreRefusedWithTheReasonAndTheOthersKept) {
    const struct {
        std::string video;
        std::string message;
    } cases[] = {
        {"run.avi", "--video: '" + file("run.avi") + "' ends neither in .mp4"},
        {"folder.mp4", "folder.mp4: cannot write the video file (Is a directory)"},
    };
    fs::create_directories(file("folder.mp4"));
    for (const auto& c : cases) {
        const auto path = c.video.starts_with("/") ? c.video : file(c.video);
        const auto r = run({"--video", path, "--sound-log", file("sound.log")});
        EXPECT_EQ(r.status, 2) << c.video;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_FALSE(fs::exists(file("run.avi")));
    }
    // Written to a full disk, the video fails as the run goes and ends it; the sound log holds what
    // was played up to that moment.
    if (fs::exists("/dev/full")) {
        fs::remove(file("sound.log"));
        const auto ok = run({"--sound-log", file("whole.log")});
        ASSERT_EQ(ok.status, 0);
        fs::create_symlink("/dev/full", file("full.mp4"));
        const auto r = run({"--video", file("full.mp4"), "--sound-log", file("sound.log")});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find("full.mp4: cannot write the video file (No space left on device)"),
                  std::string::npos)
            << r.errors;
        std::ifstream a(file("whole.log")), b(file("sound.log"));
        const std::string whole(std::istreambuf_iterator<char>(a), {});
        const std::string kept(std::istreambuf_iterator<char>(b), {});
        EXPECT_FALSE(kept.empty());
        EXPECT_TRUE(whole.starts_with(kept)) << kept;
    }
}

}  // namespace
