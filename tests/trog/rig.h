// A climbing game on a PC model without a window: input at scheduled virtual times, helpers that
// place the player and the hazards, and control of the next random draw.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "services/services.h"
#include "tests/support/screen_text.h"
#include "trog/game.h"

namespace trog::test {

// Runs each scheduled action at the first retrace at or after its time.
class ScheduledHost final : public pc::Host {
  public:
    void at_ms(std::uint64_t ms, std::function<void(pc::Machine&)> action);
    void on_retrace(pc::Machine& m) override;

  private:
    struct Action {
        std::uint64_t time;
        std::function<void(pc::Machine&)> run;
    };
    std::vector<Action> actions_;
};

struct Rig {
    explicit Rig(pc::MachineConfig config = {});

    // Stage 1 set up and started, the player at (160,176) on the floor.
    void stage_one();
    // Stage 1 won on the top ladder, then the stage-2 scene and the stage start.
    void stage_two();

    // Moves the player's image to x on the level, standing on it.
    void place(int x, int level);
    // Puts a key press for each character into the key ring now (letters, digits, ". ", '\r').
    void type(std::string_view text);
    // The same presses, one every 50 ms from `ms` after now: for questions that empty the key ring.
    void type_later(std::uint64_t ms, std::string_view text);
    // Whether the text stands on the screen now.
    bool shows(std::string_view text) const;
    // Reseeds so that the next random draw is at most `limit` (low) or above it (high).
    void next_draw(bool low, float limit = 0.3f);
    // Number of speaker changes to a tone of about f Hz.
    int tones_of(double f) const;
    void press_key(pc::Scan s);
    std::uint64_t now_ms() const { return machine.now() * 1000 / pc::kTimerHz; }

    ScheduledHost host;
    pc::Machine machine;
    services::Services services;
    trog::Game game;
    test_support::ScreenText screen_text{machine};
};

}  // namespace trog::test
