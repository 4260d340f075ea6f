// How the host ends a run early: an exit status and the message that explains it.
#pragma once

#include <string>

namespace host {

inline constexpr int kStatusUsage = 2;  // bad option, script or output file; nothing ran
inline constexpr int kStatusCheck = 3;  // a failed expectation, comparison or timeout

// Thrown from the host (also from inside a retrace, through the game's code) to end the run.
// Deliberately not a std::exception, so that no game code catches it by accident.
struct RunEnd {
    int status = 0;
    std::string message;  // printed on standard error when not empty
};

[[noreturn]] inline void fail_usage(std::string message) {
    throw RunEnd{kStatusUsage, std::move(message)};
}
[[noreturn]] inline void fail_check(std::string message) {
    throw RunEnd{kStatusCheck, std::move(message)};
}

}  // namespace host
