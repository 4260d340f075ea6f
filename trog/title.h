// The title screen's lines as the game prints them, also named by the game's description.
#pragma once

#include <string_view>

namespace trog {

inline constexpr std::string_view kTitleLine = "  Mr. TROG  ";
inline constexpr std::string_view kTitlePromptLine = " PRESS ANY KEY TO CONTINUE";

}  // namespace trog
