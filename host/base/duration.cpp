// Parsing and writing durations and times of day.
#include "host/base/duration.h"

#include <cstdio>

#include "pc/clock.h"

namespace host {

namespace {

bool all_digits(std::string_view s) {
    // An empty part is refused, so both ".5s" and "5.s" fail to parse.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Checks neither digits nor overflow; parse_time_of_day passes it two characters already tested by
// all_digits.
std::uint64_t to_number(std::string_view s) {
    std::uint64_t v = 0;
    for (char c : s) v = v * 10 + static_cast<std::uint64_t>(c - '0');
    return v;
}

}  // namespace

ParsedDuration parse_duration(std::string_view text) {
    std::uint64_t unit_us = 0;
    // Tested before the plain "s", which "5ms" also ends with: that branch would leave "5m" and
    // refuse it.
    if (text.ends_with("ms")) {
        unit_us = 1000;
        text.remove_suffix(2);
    } else if (text.ends_with("s")) {
        unit_us = 1'000'000;
        text.remove_suffix(1);
    } else {
        return {};
    }
    std::string_view whole = text, fraction;
    if (auto dot = text.find('.'); dot != std::string_view::npos) {
        whole = text.substr(0, dot);
        fraction = text.substr(dot + 1);
        if (!all_digits(fraction)) return {};
    }
    if (!all_digits(whole) || fraction.size() > 6) return {};
    constexpr std::uint64_t kMax = UINT64_MAX;
    std::uint64_t units = 0;  // whole seconds or milliseconds, as long as they could fit
    for (char c : whole) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since an unsigned overflow would wrap unnoticed.
        if (units > (kMax - digit) / 10) return {std::nullopt, true};
        units = units * 10 + digit;
    }
    // Whole seconds and the microseconds past them exactly, then clocks rounded once.
    const std::uint64_t units_a_second = 1'000'000 / unit_us;
    // "1500ms" gives 1 second and 500 * 1000 = 500000 us; "1.5s" gives 1 second here and gets the
    // same 500000 us from its fraction below.
    const std::uint64_t seconds = units / units_a_second;
    std::uint64_t us = units % units_a_second * unit_us;
    std::uint64_t scale = unit_us;
    for (char c : fraction) {
        scale /= 10;
        us += static_cast<std::uint64_t>(c - '0') * scale;
    }
    // Adding half the divisor rounds to the nearest clock. `us` stays below a million, so the
    // product remains small.
    const std::uint64_t part = (us * pc::kTimerHz + 500'000) / 1'000'000;
    // The limit is rearranged so that the check itself cannot overflow.
    if (seconds > (kMax - part) / pc::kTimerHz) return {std::nullopt, true};
    return {seconds * pc::kTimerHz + part, false};
}

std::optional<std::uint32_t> parse_time_of_day(std::string_view text) {
    // The length is tested first, which makes the two index reads and the substr calls valid.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    auto h = text.substr(0, 2), m = text.substr(3, 2), s = text.substr(6, 2);
    if (!all_digits(h) || !all_digits(m) || !all_digits(s)) return std::nullopt;
    auto hv = to_number(h), mv = to_number(m), sv = to_number(s);
    if (hv > 23 || mv > 59 || sv > 59) return std::nullopt;
    return static_cast<std::uint32_t>(hv * 3600 + mv * 60 + sv);
}

std::string format_duration_ms(std::uint64_t ms) {
    // 90000 gives "90s" and 0 gives "0s", but 1500 stays "1500ms".
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + "s";
    return std::to_string(ms) + "ms";
}

std::string format_duration(std::uint64_t clocks) {
    // A clock is shorter than a microsecond, so the microseconds a duration was parsed from come
    // back exactly; whole seconds apart, so that nothing overflows.
    const std::uint64_t part = clocks % pc::kTimerHz;
    const std::uint64_t us =
        clocks / pc::kTimerHz * 1'000'000 + (part * 1'000'000 + pc::kTimerHz / 2) / pc::kTimerHz;
    if (us % 1000 == 0) return format_duration_ms(us / 1000);
    // Adding 1000 and cutting the first digit keeps leading zeros: 1050 us leaves 50, then "1050",
    // "050" and, with the end trimmed, "05", for "1.05ms". The remainder is not zero here, so a
    // digit is always left.
    std::string fraction = std::to_string(1000 + us % 1000).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return std::to_string(us / 1000) + "." + fraction + "ms";
}

std::string format_time_of_day(std::uint32_t seconds) {
    char buf[16];
    // Hours are not wrapped at a day: 86400 prints as 24:00:00.
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

}  // namespace host
