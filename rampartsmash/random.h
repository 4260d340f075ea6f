// The game's pseudo-random generator: a 32-bit linear congruential generator.
#pragma once

#include <cstdint>

namespace rampartsmash {

// Any seed works, zero included (a midnight start seeds with 0); the upper bits are the good ones.
class Lcg32 {
  public:
    explicit Lcg32(std::uint32_t seed = 0) : state_(seed) {}

    void seed(std::uint32_t s) { state_ = s; }

    // A non-negative number of 15 bits.
    int next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>(state_ >> 17);
    }

    // A number from 0 to n - 1 (n > 0).
    int below(int n) { return next() % n; }

  private:
    std::uint32_t state_;
};

}  // namespace rampartsmash
