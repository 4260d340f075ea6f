// The shown pictures' hand-out: what a sink is given adds up to the monitor picture at every
// retrace it changed, and shots see the same picture as the renderer of record.
#include "host/outputs/picture_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "host/script/script.h"
#include "host/script/script_player.h"
#include "host/session/session.h"
#include "pc/machine.h"
#include "tests/host/demo_program.h"

namespace {

// Keeps its own copy from the changed parts alone and checks it against the machine's picture.
class CopyingSink final : public host::PictureSink {
  public:
    const pc::Machine* machine = nullptr;
    std::vector<std::uint64_t> times;
    int mismatches = 0;      // shows whose copy differs from render_display at that moment
    int outside_change = 0;  // shows with a pixel changed outside `changed`
    bool fail = false;       // throws at every show, as a file that cannot be written
    bool finished = false;

    void show(const pc::Picture& p, pc::Rect changed, std::uint64_t now) override {
        times.push_back(now);
        if (copy_.pixels.size() != p.pixels.size()) copy_ = pc::Picture{p.width, p.height, {}};
        copy_.pixels.resize(p.pixels.size());
        auto before = copy_;
        for (int y = changed.y; y < changed.y + changed.h; ++y)
            for (int x = changed.x; x < changed.x + changed.w; ++x)
                copy_.pixels[static_cast<std::size_t>(y * p.width + x)] = p.at(x, y);
        if (copy_.pixels != p.pixels) ++outside_change;
        if (machine && copy_.pixels != pc::render_display(*machine).pixels) ++mismatches;
        if (fail) throw host::RunEnd{host::kStatusUsage, "cannot write"};
    }
    void finish(std::uint64_t) override { finished = true; }

  private:
    pc::Picture copy_;
};

// Runs the whole demo headless with `sinks` on the session's pictures; returns the run's end.
host::RunEnd run_demo(std::vector<CopyingSink*> sinks, const std::string& script_text,
                      std::vector<std::uint64_t>* retraces = nullptr) {
    host::SpeakerTap sound;
    host::PictureTap pictures;
    for (auto* s : sinks) pictures.add(*s);
    host::ScriptPlayer player(host::parse_script(script_text, "s.txt"), false);
    host::Session session(&player, sound, pictures, std::nullopt);
    struct Counting final : host::RunHost {
        host::Session& session;
        std::vector<std::uint64_t>* times;
        std::vector<CopyingSink*> sinks;
        void on_retrace(pc::Machine& m) override {
            for (auto* s : sinks) s->machine = &m;
            if (times) times->push_back(m.now());
            session.on_retrace(m);
        }
        Counting(host::Session& s, std::vector<std::uint64_t>* t, std::vector<CopyingSink*> k)
            : session(s), times(t), sinks(std::move(k)) {}
    } host(session, retraces, sinks);
    pc::Machine m({}, host);
    try {
        hostdemo::program(m);
    } catch (const host::RunEnd& e) {
        pictures.finish(m);
        return e;
    }
    pictures.finish(m);
    return {};
}

constexpr const char* kDemo =
    "waitfor \"PRESS A KEY\"\n"
    "press Space\n"
    "waitfor \"RUNNING\"\n"
    "wait 1s\n";

TEST(PictureTap, ASinkGetsEachChangeAtItsRetraceAndItsCopyIsTheMonitorPicture) {
    CopyingSink sink;
    std::vector<std::uint64_t> retraces;
    const auto end = run_demo({&sink}, kDemo, &retraces);
    EXPECT_EQ(end.status, 0) << end.message;
    ASSERT_GT(sink.times.size(), 10u);  // the running star changes the picture again and again
    EXPECT_LT(sink.times.size(), retraces.size());  // not at the retraces that changed nothing
    EXPECT_EQ(sink.mismatches, 0);
    EXPECT_EQ(sink.outside_change, 0);
    // At retraces only, each once.
    EXPECT_TRUE(
        std::includes(retraces.begin(), retraces.end(), sink.times.begin(), sink.times.end()));
    EXPECT_TRUE(std::adjacent_find(sink.times.begin(), sink.times.end()) == sink.times.end());
    EXPECT_TRUE(sink.finished);
}

TEST(PictureTap, EverySinkIsShownThePictureWhenOneFailsAndTheFailureEndsTheRun) {
    CopyingSink failing, other;
    failing.fail = true;
    const auto end = run_demo({&failing, &other}, kDemo);
    EXPECT_EQ(end.status, host::kStatusUsage);
    EXPECT_EQ(end.message, "cannot write");
    EXPECT_EQ(other.times, failing.times);
    EXPECT_EQ(other.times.size(), 1u);
}

// The picture now, as shot and compare take it, is the native picture at every moment: also
// between retraces and after changes no retrace has shown yet.
TEST(PictureTap, TheNativePictureNowEqualsTheRenderedOneAtEveryStep) {
    struct Idle final : host::RunHost {
        void on_retrace(pc::Machine&) override {}
    } idle;
    pc::Machine m({}, idle);
    host::PictureTap pictures;
    const auto same = [&](const char* when) {
        const auto& now = pictures.native_now(m);
        const auto want = pc::render_native(m);
        EXPECT_EQ(now.width, want.width) << when;
        EXPECT_TRUE(now.pixels == want.pixels) << when;
    };
    same("at power-on");
    m.video.set_mode(1);
    m.poke(0xB800, 0, 'A');
    same("a character written");
    m.advance(pc::kBlinkFrames * pc::kClocksPerFrame);
    same("the cursor's other phase");
    m.video.set_mode(4);
    m.poke(0xB800, 10, 0xE4);
    same("graphics");
    m.video.set_mode(2);
    same("80 columns");
}

}  // namespace
