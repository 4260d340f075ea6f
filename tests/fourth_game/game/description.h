// The smallest game as the hosts, the desktop, the pages, the tests and the benchmark know it.
#pragma once

#include <array>
#include <string_view>

#include "host/base/description.h"
#include "tiny/game.h"

namespace tiny {

inline constexpr std::array<std::string_view, 1> kKeys{"any key starts, any key stops"};

inline constexpr auto kTouch = std::to_array<host::TouchButton>({
    // label, what it presses, pad, row in the pad
    {"Go", "Space", host::TouchPad::act, 0},
});

inline constexpr host::Description kDescription{
    .name = "tiny",
    .title = "Tiny",
    .screen_title = host::trimmed(kTitleLine),
    .summary = "Start a star and stop it.",
    .about = "The smallest game: a title, a star, and keys to start and stop it.",
    .keys = kKeys,
    .title_prompt = kTitlePrompt,
    .icon = {.script = "press Space\n", .x = 296, .y = 120, .lines = 24},  // the star
    .touch = kTouch,
    .tap = {.prompt = kTitlePrompt, .press = "Space"},
};

}  // namespace tiny
