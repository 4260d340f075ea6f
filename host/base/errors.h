// How the host ends a run early: an exit status and the message that explains it.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace host {

inline constexpr int kStatusError = 1;    // an error stopped the program
inline constexpr int kStatusUsage = 2;    // bad option, script or output file; nothing ran
inline constexpr int kStatusCheck = 3;    // a failed expectation, comparison or timeout
inline constexpr int kStatusDisplay = 4;  // the window's display went away during the run
// SIGINT or SIGTERM ends the run (headless or in the window) with 128 + the signal's number, as
// shells report it.
inline constexpr int kStatusSignalBase = 128;

// Thrown from the host (also from inside a retrace, through the game's code) to end the run.
// Deliberately not a std::exception, so that no game code catches it by accident. Whatever it
// ends, the outputs are finished with what was played up to that moment.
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
// The display the window was on is gone (its server died, the window was destroyed): the run
// ends now with status 4, its outputs finished. `message` says what happened.
[[noreturn]] inline void fail_display_lost(std::string message) {
    throw RunEnd{kStatusDisplay, std::move(message)};
}

// What a parser made of its input: the value, or the message of the first fault in it.
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;  // when there is no value
};

// Runs a parser that throws RunEnd at its first fault, and keeps the message instead.
template <class Parse>
auto catch_usage(Parse&& parse) -> Parsed<decltype(parse())> {
    try {
        return {std::forward<Parse>(parse)(), {}};
    } catch (const RunEnd& e) {
        return {std::nullopt, e.message};
    }
}

}  // namespace host
