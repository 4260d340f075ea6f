// The programmable interval timer: channel 2 drives the speaker (channel 0 ticks at a fixed rate).
#pragma once

#include <cstdint>

namespace pc {

namespace port {
inline constexpr std::uint16_t kTimerChannel2 = 0x42;
inline constexpr std::uint16_t kTimerControl = 0x43;
}  // namespace port

class Timer {
  public:
    // Returns true when the write loaded a new channel-2 count (the output wave restarts).
    bool write_port(std::uint16_t p, std::uint8_t v);
    std::uint8_t read_port(std::uint16_t p);

    // The channel-2 divisor last loaded (0 counts as 65536) and the square wave's frequency.
    std::uint32_t channel2_divisor() const { return divisor_ == 0 ? 65536u : divisor_; }
    double channel2_frequency() const;
    int channel2_mode() const { return mode_; }

  private:
    std::uint16_t divisor_ = 0;
    std::uint8_t low_byte_ = 0;
    bool expect_high_ = false;  // low byte then high byte
    int access_ = 3;            // 1 low only, 2 high only, 3 low then high
    int mode_ = 3;
};

}  // namespace pc
