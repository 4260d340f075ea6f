// How a service ends the program on an impossible argument.
#pragma once

#include <string_view>

namespace services {

struct Context;

inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view kTypeMismatch = "Type mismatch";

// Shows the message on the screen's next line and on standard error, then ends the program with
// exit status 1 (throws pc::ProgramExit).
[[noreturn]] void fail(Context& ctx, std::string_view message);

}  // namespace services
