// What the pyramid game's own logic costs in virtual time, beyond its service calls.
#pragma once

#include <cstdint>

namespace boxhops {

// Clocks (1/1,193,180 s) charged for the game's own statements; with them the game keeps the
// pace of a PC of its time.
struct WorkCosts {
    std::uint32_t frame = 138000;  // one main-loop frame
    std::uint32_t step = 148000;   // one step of the elevator ride or the level-end flashing
};

inline constexpr WorkCosts kWorkCosts{};

}  // namespace boxhops
