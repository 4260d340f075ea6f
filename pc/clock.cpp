// Virtual time: the tick count and time of day derived from the clock and the power-on time.
#include "pc/clock.h"

namespace pc {

namespace {
// The BIOS day is kTicksPerDay ticks long; the time of day follows the same day.
constexpr std::uint64_t kClocksPerDay = std::uint64_t{kTicksPerDay} * kClocksPerTick;
}  // namespace

Clock::Clock(std::uint32_t start_seconds)
    : start_clocks_((std::uint64_t{start_seconds % 86'400} * kTimerHz) % kClocksPerDay) {}

std::uint32_t Clock::ticks_since_midnight() const {
    return static_cast<std::uint32_t>(((start_clocks_ + now_) % kClocksPerDay) / kClocksPerTick);
}

TimeOfDay Clock::time_of_day() const {
    const std::uint64_t since_midnight = (start_clocks_ + now_) % kClocksPerDay;
    const std::uint64_t hundredths = since_midnight * 100 / kTimerHz;
    TimeOfDay t;
    t.hundredths = static_cast<int>(hundredths % 100);
    t.seconds = static_cast<int>(hundredths / 100 % 60);
    t.minutes = static_cast<int>(hundredths / 6'000 % 60);
    t.hours = static_cast<int>(hundredths / 360'000);
    return t;
}

}  // namespace pc
