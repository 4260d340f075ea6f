// Plays the paddle game headless with the paddle following the ball and writes what it pressed as
// a script: a session that stays in play for as long as asked, for the benchmark's window.
//   rampartsmash_follow_ball SCRIPT FROM UNTIL
// The script serves at the Expert level, keeps the first ball in play until UNTIL seconds of
// virtual time and then checks that it is still the first ball. Status 1 unless the ball was
// served before FROM seconds and stayed in play.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/base/errors.h"
#include "host/script/recorder.h"
#include "host/script/script.h"
#include "pc/machine.h"
#include "rampartsmash/game.h"
#include "tests/support/screen_text.h"
#include "tests/support/stop_run.h"

namespace {

constexpr std::uint32_t kStartSeconds = 10 * 3600;  // 10:00:00
constexpr int kPaddleCentre = 1;                    // the paddle spans paddle_x - 4 .. paddle_x + 7
constexpr int kBallCentre = 1;                      // the ball spans ball_x .. ball_x + 3
constexpr int kSlack = 1;                           // pixels off centre the paddle lets pass
constexpr std::uint64_t kKeyFrames = 3;             // a menu key is held this long
constexpr std::uint64_t kSettleFrames = 12;  // after its text shows, before the menu takes keys

// The menu's keys, each once its text shows, then the paddle under the ball.
class Follower final : public pc::Host {
  public:
    Follower(host::Recorder& recorder, std::uint64_t until) : recorder_(recorder), until_(until) {}
    // When the serve's key went down.
    std::optional<std::uint64_t> served() const { return served_; }
    void attach(const pc::Machine& m, const rampartsmash::Game& game) {
        text_.emplace(m);
        game_ = &game;
    }
    bool lost() const { return lost_; }

    void on_retrace(pc::Machine& m) override {
        if (m.now() >= until_) throw test_support::StopRun{};
        if (released_ && m.now() >= *released_) {
            set(m, *menu_key_, false);
            released_.reset();
        }
        if (step_ < kMenu.size()) {
            if (released_ || !text_->shows(kMenu[step_].text)) {
                seen_ = 0;
                return;
            }
            if (++seen_ < kSettleFrames) return;
            menu_key_ = kMenu[step_++].key;
            set(m, *menu_key_, true);
            if (step_ == kMenu.size()) served_ = m.now();
            released_ = m.now() + kKeyFrames * pc::kClocksPerFrame;
            return;
        }
        if (game_->ball_no != 1 || game_->wall_no != 1) lost_ = true;
        const int off = (game_->ball_x + kBallCentre) - (game_->paddle_x + kPaddleCentre);
        hold(m, pc::Scan::Ins, off > kSlack);
        hold(m, pc::Scan::CapsLock, off < -kSlack);
    }

  private:
    struct MenuStep {
        const char* text;
        pc::Scan key;
    };
    static constexpr std::array<MenuStep, 3> kMenu{{
        {"Comments, etc.", pc::Scan::K1},  // the game
        {"3 - Master", pc::Scan::K2},      // Expert
        {"Press a key", pc::Scan::X},      // the serve
    }};

    void set(pc::Machine& m, pc::Scan s, bool down) {
        const auto in = host::key_input(s, down, m.now());
        host::apply_input(m, in);
        recorder_.input(in);
    }
    void hold(pc::Machine& m, pc::Scan s, bool down) {
        bool& held = s == pc::Scan::Ins ? ins_ : caps_;
        if (held != down) set(m, s, down);
        held = down;
    }

    host::Recorder& recorder_;
    std::uint64_t until_;
    std::optional<test_support::ScreenText> text_;
    const rampartsmash::Game* game_ = nullptr;
    std::size_t step_ = 0;
    std::uint64_t seen_ = 0;
    std::optional<pc::Scan> menu_key_;
    std::optional<std::uint64_t> released_;
    std::optional<std::uint64_t> served_;
    bool ins_ = false, caps_ = false, lost_ = false;
};

// The script's time so far: the sum of its waits.
std::uint64_t script_time(const std::string& path) {
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::uint64_t t = 0;
    for (const host::Command& c : host::parse_script(text, path).commands)
        if (c.op == host::Op::Wait) t += c.duration;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SCRIPT FROM UNTIL\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::uint64_t from = static_cast<std::uint64_t>(std::atoi(argv[2])) * pc::kTimerHz;
    const std::uint64_t until = static_cast<std::uint64_t>(std::atoi(argv[3])) * pc::kTimerHz;
    try {
        bool lost = false;
        bool served_in_time = false;
        {
            host::Recorder recorder(path, kStartSeconds);
            Follower follower(recorder, until);
            pc::Machine machine(pc::MachineConfig{.start_seconds = kStartSeconds}, follower);
            rampartsmash::Game game(machine);
            follower.attach(machine, game);
            try {
                game.run();
            } catch (const test_support::StopRun&) {
            }
            lost = follower.lost();
            served_in_time = follower.served() && *follower.served() < from;
            recorder.finish();
        }
        const std::uint64_t rest = until - script_time(path);
        std::ofstream(path, std::ios::app)
            << "# The first ball is still in play.\nwait " << rest * 1000 / pc::kTimerHz
            << "ms\nexpect \"Ball:1\"\n";
        if (!served_in_time || lost) {
            std::fprintf(stderr, "%s: %s\n", argv[0],
                         served_in_time ? "the ball was lost" : "no serve before FROM");
            return 1;
        }
        return 0;
    } catch (const host::RunEnd& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return 2;
    }
}
