// Durations ("500ms", "1.5s") and times of day ("07:30:00") as they are written in options and
// scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// A duration in timer clocks, or nothing when the text is not a number followed by ms or s.
std::optional<std::uint64_t> parse_duration(std::string_view text);
// Seconds since midnight (0..86399), or nothing when the text is not HH:MM:SS.
std::optional<std::uint32_t> parse_time_of_day(std::string_view text);

// "1.5s", "250ms": the shortest of the two that is exact to the millisecond.
std::string format_duration_ms(std::uint64_t ms);
std::string format_time_of_day(std::uint32_t seconds);

}  // namespace host
