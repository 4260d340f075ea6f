// Keyboard services: read_key, input_line and the key traps of F1-F10 and the cursor keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "services/context.h"

namespace services {

class Screen;

// Trap numbers: 1-10 are F1-F10, 11 up, 12 left, 13 right, 14 down.
inline constexpr int kTrapUp = 11;
inline constexpr int kTrapLeft = 12;
inline constexpr int kTrapRight = 13;
inline constexpr int kTrapDown = 14;

enum class Trap { On, Off, Stop };

// A press of a trapped key whose trap is on or stopped never reaches the key ring; it is pending
// until its handler runs (several presses count once). Handlers run at check points (the start of
// every service call) while their trap is on, one at a time: pending keys in the order they were
// first pressed, no handler while another runs (a press meanwhile runs it once more after) and none
// while input_line collects an answer (they run once the answer is complete).
class Keys {
  public:
    Keys(Context& ctx, Screen& screen);
    ~Keys();
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

    // "" when no key waits, else one character, or "\0" and the scan code for extended keys.
    std::string read_key();
    // Shows prompt and "? ", reads a line up to Enter (Backspace edits; at most 255 characters).
    // stay_on_line: the cursor stays after the answer instead of moving to the next line.
    std::string input_line(std::string_view prompt, bool stay_on_line = false);

    void bind_trap(int key, std::function<void()> handler);
    // Off drops a pending press; Stop keeps it until On, and it runs at the next service call.
    void trap_key(int key, Trap state);
    // Runs the handlers of pending keys whose traps are on (each with its trap held meanwhile).
    void check_point();

  private:
    struct TrapSlot {
        std::function<void()> handler;
        Trap state = Trap::Off;
        bool pending = false;
        std::uint64_t arrival = 0;  // order of the press that made it pending
    };
    bool on_key(pc::Scan s);

    Context& ctx_;
    Screen& screen_;
    std::array<TrapSlot, 15> traps_{};
    std::uint64_t arrivals_ = 0;
    bool in_input_ = false;
    bool running_ = false;  // a handler is running
    // A pending press may have its trap on: false once a check point found none, so that the
    // games' polling loops pass check points without looking at every trap.
    bool to_run_ = false;
};

}  // namespace services
