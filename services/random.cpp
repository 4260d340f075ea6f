// The random-number service: seed' = (seed x 214013 + 1744579) mod 2^24, value = seed / 2^24.
#include "services/random.h"

namespace services {

namespace {

constexpr std::uint32_t kMultiplier = 214013;
constexpr std::uint32_t kIncrement = 1744579;
constexpr std::uint32_t kSeedMask = 0xFFFFFF;  // 24 bits
constexpr float kSeedRange = 16777216.0f;      // 2^24

}  // namespace

float Random::random_number(float x) {
    if (x != 0) {
        const std::uint64_t next = std::uint64_t{seed_} * kMultiplier + kIncrement;
        seed_ = static_cast<std::uint32_t>(next & kSeedMask);
    }
    return static_cast<float>(seed_) / kSeedRange;
}

// n x 256 wraps to 24 bits as two's complement: -1 gives FFFFxx, the low byte is kept.
void Random::seed_random(int n) {
    const std::uint64_t high = static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) << 8;
    seed_ = static_cast<std::uint32_t>((high | (seed_ & 0xFF)) & kSeedMask);
}

}  // namespace services
