// The random-number service: a 24-bit linear congruential sequence.
#pragma once

#include <cstdint>

namespace services {

class Random {
  public:
    float random_number(float x = 1);  // next value in [0,1); x = 0 repeats the last
    void seed_random(int n);           // seed = n x 256 + seed mod 256

  private:
    std::uint32_t seed_ = 5;  // 24 bits
};

}  // namespace services
