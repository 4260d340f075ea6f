// What work costs in virtual time: the model's stand-in for the speed of a PC of the time.
#pragma once

#include <cstdint>

namespace pc {

// Clocks (1/1,193,180 s) charged for each piece of work; Machine::charge scales them by the
// --machine-speed factor. Waits (retrace, tick, key, music queue) are not charged: they pass time.
struct WorkCosts {
    // platform
    std::uint32_t port_access = 1;  // one IN or OUT
    std::uint32_t bios_call = 40;   // a BIOS or DOS service call
    // services of the climbing and pyramid games (interpreted programs: every call costs)
    std::uint32_t service_call = 60;   // entering any service
    std::uint32_t pixel = 4;           // one pixel set by a line, circle or text
    std::uint32_t fill_pixel = 6;      // one pixel painted by a fill
    std::uint32_t box_pixel = 1;       // one pixel of a filled box
    std::uint32_t block_byte = 2;      // one byte of an image block captured or placed
    std::uint32_t shape_command = 30;  // one shape-string command read
    std::uint32_t music_command = 30;  // one music-string command read
    std::uint32_t text_char = 120;     // one character printed
};

inline constexpr WorkCosts kWorkCosts{};

}  // namespace pc
