// Keyboard services: read_key, input_line and the key traps of F1-F10 and the cursor keys.
#pragma once

#include <array>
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

class Keys {
public:
    Keys(Context& ctx, Screen& screen);
    ~Keys();

    // "" when no key waits, else one character, or "\0" and the scan code for extended keys.
    std::string read_key();
    // Shows prompt and "? ", reads a line up to Enter (Backspace edits; at most 255 characters).
    // stay_on_line: the cursor stays after the answer instead of moving to the next line.
    std::string input_line(std::string_view prompt, bool stay_on_line = false);

    void bind_trap(int key, std::function<void()> handler);
    void trap_key(int key, Trap state);
    // Runs the handlers of pending keys whose traps are on (each with its trap held meanwhile).
    void check_point();

private:
    struct TrapSlot {
        std::function<void()> handler;
        Trap state = Trap::Off;
        bool pending = false;
        bool running = false;
    };
    bool on_key(pc::Scan s);

    Context& ctx_;
    Screen& screen_;
    std::array<TrapSlot, 15> traps_{};
    bool in_input_ = false;
};

}  // namespace services
