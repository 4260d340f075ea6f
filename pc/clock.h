// Virtual time: periods of the timer's 1,193,180 Hz input clock, and what derives from it.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace pc {

inline constexpr std::uint64_t kTimerHz = 1'193'180;     // timer input clock, clocks per second
inline constexpr std::uint64_t kClocksPerTick = 65'536;  // one BIOS tick, about 18.2 a second
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;  // BIOS tick counter wraps at midnight

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// Converts between clocks and human units, each rounded to the nearest; the clock itself is
// owned by the Machine.
constexpr std::uint64_t clocks_from_ms(std::uint64_t ms) {
    return (ms * kTimerHz + 500) / 1000;
}
// Clocks in whole units of which `per_second` make a second (1000: milliseconds); whole seconds
// apart, so that no clock count the clock can hold overflows.
constexpr std::uint64_t units_from_clocks(std::uint64_t clocks, std::uint64_t per_second) {
    return clocks / kTimerHz * per_second +
           (clocks % kTimerHz * per_second + kTimerHz / 2) / kTimerHz;
}
constexpr std::uint64_t ms_from_clocks(std::uint64_t clocks) {
    return units_from_clocks(clocks, 1000);
}
constexpr std::uint64_t us_from_clocks(std::uint64_t clocks) {
    return units_from_clocks(clocks, 1'000'000);
}
constexpr double seconds_from_clocks(std::uint64_t clocks) {
    return static_cast<double>(clocks) / static_cast<double>(kTimerHz);
}

class Clock {
  public:
    // start_seconds: time of day when the machine is switched on (0..86399).
    explicit Clock(std::uint32_t start_seconds = 0);

    std::uint64_t now() const { return now_; }
    // Only the Machine moves time, and only forward.
    void set_now(std::uint64_t t) {  // inline: every charge of work moves it
        if (t < now_) throw std::logic_error("pc::Clock: time cannot go backwards");
        now_ = t;
    }

    // BIOS tick count since midnight (what 0040:006C holds), from the start time and elapsed
    // clocks.
    std::uint32_t ticks_since_midnight() const;
    TimeOfDay time_of_day() const;

  private:
    std::uint64_t now_ = 0;
    std::uint64_t start_clocks_ = 0;  // clocks since midnight at power-on
};

}  // namespace pc
