// Channel 2 of the interval timer: control words, count loading and its square-wave frequency.
#include "pc/timer.h"

#include "pc/clock.h"

namespace pc {

namespace {
// Fields of a control word written to port 43h.
constexpr int channel_of(std::uint8_t v) {
    return v >> 6;
}
constexpr int access_of(std::uint8_t v) {
    return (v >> 4) & 3;
}
constexpr int mode_of(std::uint8_t v) {
    const int m = (v >> 1) & 7;
    return m >= 6 ? m - 4 : m;  // modes 6 and 7 are aliases of 2 and 3
}
constexpr int kChannel2 = 2;
constexpr int kAccessLatch = 0;
constexpr int kAccessLow = 1;
constexpr int kAccessHigh = 2;
}  // namespace

bool Timer::write_port(std::uint16_t p, std::uint8_t v) {
    if (p == port::kTimerControl) {
        if (channel_of(v) != kChannel2) return false;  // channels 0 and 1 are not modelled
        // Latching the count changes nothing: reads give the loaded divisor (see read_port).
        if (access_of(v) == kAccessLatch) return false;
        access_ = access_of(v);
        mode_ = mode_of(v);
        expect_high_ = false;
        return false;
    }
    if (p != port::kTimerChannel2) return false;
    switch (access_) {
        case kAccessLow:
            divisor_ = v;
            return true;
        case kAccessHigh:
            divisor_ = static_cast<std::uint16_t>(v << 8);
            return true;
        default:
            if (!expect_high_) {
                low_byte_ = v;
                expect_high_ = true;
                return false;
            }
            expect_high_ = false;
            divisor_ = static_cast<std::uint16_t>(v << 8 | low_byte_);
            return true;
    }
}

std::uint8_t Timer::read_port(std::uint16_t p) {
    if (p != port::kTimerChannel2) return 0xFF;
    // The count itself is not simulated; a read gives back the loaded divisor.
    if (access_ == kAccessHigh) return static_cast<std::uint8_t>(divisor_ >> 8);
    if (access_ == kAccessLow) return static_cast<std::uint8_t>(divisor_ & 0xFF);
    const bool high = expect_high_;
    expect_high_ = !expect_high_;
    return static_cast<std::uint8_t>(high ? divisor_ >> 8 : divisor_ & 0xFF);
}

double Timer::channel2_frequency() const {
    return static_cast<double>(kTimerHz) / static_cast<double>(channel2_divisor());
}

}  // namespace pc
