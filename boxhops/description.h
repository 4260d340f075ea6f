// The pyramid game as the hosts, the desktop, the pages, the tests and the benchmark know it.
#pragma once

#include <array>
#include <string_view>

#include "boxhops/title.h"
#include "host/base/description.h"

namespace boxhops {

inline constexpr std::array<std::string_view, 3> kKeys{
    "U up-left, I up-right, Z down-left, X down-right",
    "any key to go on",
    "Y or N to play again",
};

inline constexpr auto kTouch = std::to_array<host::TouchButton>({
    // label, what it presses, pad, row in the pad
    {"U \u2196", "U", host::TouchPad::move, 0},
    {"I \u2197", "I", host::TouchPad::move, 0},
    {"Z \u2199", "Z", host::TouchPad::move, 1},
    {"X \u2198", "X", host::TouchPad::move, 1},
    {"Go on", "Space", host::TouchPad::act, 0},
    {"Y", "Y", host::TouchPad::act, 1},
    {"N", "N", host::TouchPad::act, 1},
});

inline constexpr host::Description kDescription{
    .name = "boxhops",
    .title = "Box-Hops",
    .screen_title = host::trimmed(kTitleLine),
    .summary = "Hop over a pyramid of cubes and change the colour of every top.",
    .about =
        "A pyramid of 21 cubes. Hop diagonally from cube to cube to colour every top; avoid the "
        "bouncing rock and the chasing creature, and do not hop off the edge. The elevators at "
        "the sides carry you back to the top, at a price.",
    .keys = kKeys,
    .title_prompt = kTitlePrompt,
    // The hopper on the top cube as the first level starts.
    .icon = {.script = "press K\npress L\nwaitfor \"SCORE  0 \" 5s\n",
             .x = 113,
             .y = 20,
             .lines = 56},
    .touch = kTouch,
    .tap = {.prompt = "PRESS ANY KEY", .press = "Space"},
};

}  // namespace boxhops
