// What the climbing game's own logic costs in virtual time, beyond its service calls.
#pragma once

#include <cstdint>

namespace trog {

// Clocks (1/1,193,180 s) charged for the game's own statements; with them the game keeps the
// pace of a PC of its time.
struct WorkCosts {
    std::uint32_t step = 50000;    // one main-loop step
    std::uint32_t figure = 85000;  // one figure of the title picture
};

inline constexpr WorkCosts kWorkCosts{};

}  // namespace trog
