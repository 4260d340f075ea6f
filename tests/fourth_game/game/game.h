// The smallest game: a title, a key to start, a star to stop with a key.
#pragma once

#include <string_view>

#include "pc/machine.h"

namespace tiny {

inline constexpr std::string_view kTitleLine = " T I N Y ";
inline constexpr std::string_view kTitlePrompt = "PRESS A KEY TO START";

// A whole run of the game on `machine`, until the player stops the star.
void play(pc::Machine& machine);

}  // namespace tiny
