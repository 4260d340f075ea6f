// A timed device that fires at a fixed period and records when it fired.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace test_support {

// First due one period after power-on; `next` may be moved from outside between charges.
class PeriodicDevice : public pc::TimedDevice {
  public:
    explicit PeriodicDevice(std::uint64_t period) : next(period), period_(period) {}
    std::uint64_t next_due() const override { return next; }
    void fire(std::uint64_t now) override {
        fired.push_back(now);
        next += period_;
    }
    void postpone(std::uint64_t clocks) override { next += clocks; }

    std::uint64_t next;
    std::vector<std::uint64_t> fired;

  private:
    std::uint64_t period_;
};

}  // namespace test_support
