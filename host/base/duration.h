// Durations ("500ms", "1.5s") and times of day ("07:30:00") as they are written in options and
// scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct ParsedDuration {
    std::optional<std::uint64_t> clocks;  // nothing when the text is no duration or too long
    bool too_long = false;                // a number and ms or s, beyond what the clock counts
};
// A duration in timer clocks, from a number followed by ms or s.
ParsedDuration parse_duration(std::string_view text);
inline constexpr std::string_view kDurationTooLong =
    "longer than the clock can count (at most 15460151924864s)";

// t + d, or the end of the clock's range when that is beyond it: a time that never comes.
constexpr std::uint64_t later(std::uint64_t t, std::uint64_t d) {
    return d > UINT64_MAX - t ? UINT64_MAX : t + d;
}
// Seconds since midnight (0..86399), or nothing when the text is not HH:MM:SS.
std::optional<std::uint32_t> parse_time_of_day(std::string_view text);

// "1.5s", "250ms": the shortest of the two that is exact to the millisecond.
std::string format_duration_ms(std::uint64_t ms);
// A duration in clocks as it was written, to the microsecond: "90s", "1.5ms", "0.25ms".
std::string format_duration(std::uint64_t clocks);
std::string format_time_of_day(std::uint32_t seconds);

}  // namespace host
