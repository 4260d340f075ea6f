// The title screen's lines as the game prints them, also named by the game's description.
#pragma once

#include <string_view>

namespace boxhops {

inline constexpr std::string_view kTitleLine = "     B O X  -  H O P S   ";
inline constexpr std::string_view kTitlePrompt = "PRESS ANY KEY TO PLAY...";

}  // namespace boxhops
