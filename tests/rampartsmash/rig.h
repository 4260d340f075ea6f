// Test rig of the paddle game: a machine with the game, screen readers and a host that types.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "rampartsmash/game.h"
#include "rampartsmash/tables.h"
#include "tests/support/screen_text.h"
#include "tests/support/stop_run.h"

namespace rampartsmash::test {

// Colour of pixel (x, y) of the half-block screen, read straight from video memory.
inline int pixel(const pc::Machine& m, int x, int y) {
    const std::uint8_t attr = m.adapter.read_memory(static_cast<std::uint32_t>(y * 160 + (x | 1)));
    return (x & 1) == 0 ? attr >> 4 : attr & 15;
}

using test_support::StopRun;

// Thrown by the host when a run takes too long.
struct RunTimeout {
    std::uint64_t frames = 0;
};

// Presses keys the way a player at the menu would: only once the game has been quiet (no
// change of picture or sound) for a while, that is, when it waits for a key. `decide` is asked
// then and returns the key to press (and release), nothing to wait on, or throws StopRun.
// `every_frame` runs at every retrace, for held keys and checks.
class PlayerHost final : public pc::Host {
  public:
    using Decide = std::function<std::optional<pc::Scan>(pc::Machine&)>;
    using EveryFrame = std::function<void(pc::Machine&)>;

    explicit PlayerHost(std::uint64_t frame_limit = 200'000) : frame_limit_(frame_limit) {}

    Decide decide;
    EveryFrame every_frame;
    int quiet_frames_needed = 40;

    std::uint64_t frames() const { return frames_; }

    void on_retrace(pc::Machine& m) override {
        if (++frames_ > frame_limit_) throw RunTimeout{frames_};
        if (every_frame) every_frame(m);
        const std::uint64_t generation = m.adapter.generation();
        const std::size_t sounds = m.speaker.timeline().size();
        if (generation != last_generation_ || sounds != last_sounds_) {
            last_generation_ = generation;
            last_sounds_ = sounds;
            quiet_ = 0;
            return;
        }
        if (++quiet_ < quiet_frames_needed || m.keyboard.key_available() || !decide) return;
        if (const std::optional<pc::Scan> key = decide(m)) {
            m.keyboard.press(*key, m.now());
            m.keyboard.release(*key, m.now());
            quiet_ = 0;
        }
    }

  private:
    std::uint64_t frame_limit_;
    std::uint64_t frames_ = 0;
    std::uint64_t last_generation_ = UINT64_MAX;
    std::size_t last_sounds_ = SIZE_MAX;
    int quiet_ = 0;
};

// A machine with the game on it.
struct Rig {
    explicit Rig(pc::MachineConfig config = {}, std::uint64_t frame_limit = 200'000)
        : host(frame_limit), machine(config, host), game(machine) {}

    PlayerHost host;
    pc::Machine machine;
    Game game;
    test_support::ScreenText screen_text{machine};

    int pixel(int x, int y) const { return test::pixel(machine, x, y); }
    // `count` characters at text positions (col, row), (col + 2, row), ...: the characters lie on
    // the reader's 4-pixel grid of the half-block screen, two reader rows to a text row.
    std::string text(int col, int row, int count) const {
        return screen_text.cells(static_cast<std::size_t>((row - 1) * 2 + (col - 1) % 2),
                                 static_cast<std::size_t>((col - 1) / 2),
                                 static_cast<std::size_t>(count));
    }
    // Video memory as it stands, to compare with later.
    std::vector<std::uint8_t> memory() const {
        return {machine.adapter.memory().begin(), machine.adapter.memory().end()};
    }
    // The speaker's changes from event `from` on.
    std::vector<pc::SpeakerEvent> sounds(std::size_t from = 0) const {
        const auto& t = machine.speaker.timeline();
        return {t.begin() + static_cast<std::ptrdiff_t>(std::min(from, t.size())), t.end()};
    }
};

// Frequencies of the events that start a tone, in order (silences left out).
inline std::vector<int> tones(const std::vector<pc::SpeakerEvent>& events) {
    std::vector<int> f;
    for (const pc::SpeakerEvent& e : events) {
        if (e.frequency > 0) f.push_back(static_cast<int>(e.frequency + 0.5));
    }
    return f;
}

// The frequency the timer makes for a tone of f Hz.
inline int timer_hz(int f) {
    const int divisor = 1193180 / f;
    return static_cast<int>(1193180.0 / divisor + 0.5);
}

}  // namespace rampartsmash::test
