// The keyboard and our BIOS keyboard handler: shift flags, the 16-word key ring, typematic repeat.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "pc/scan_codes.h"

namespace pc {

class BiosData;

// Typematic repeat of a held key: the first repeat after 500 ms, then about 10.9 a second.
inline constexpr std::uint64_t kRepeatDelayClocks = 596'590;   // 500 ms
inline constexpr std::uint64_t kRepeatPeriodClocks = 109'466;  // 1 / 10.9 s

class Keyboard {
  public:
    explicit Keyboard(BiosData& bios);

    // From the host: a key goes down or up at the machine's current time `now`.
    void press(Scan s, std::uint64_t now);
    void release(Scan s, std::uint64_t now);
    void release_all(std::uint64_t now);
    bool is_down(Scan s) const;

    // Typematic repeat: the next time a repeat is due (UINT64_MAX if none) and delivering it.
    std::uint64_t next_repeat() const { return next_repeat_; }  // inline: asked at every step
    void repeat_due(std::uint64_t now);

    // Sees every make of a key (first press and repeats) before the BIOS handler stores it in the
    // ring; returning true consumes it. The flags in 0040:0017 and 0040:0018 are kept either way.
    using Hook = std::function<bool(Scan s, bool repeat)>;
    void set_hook(Hook hook) { hook_ = std::move(hook); }

    // BIOS keyboard service: words of (scan code << 8 | character); character 0 for extended keys.
    bool key_available() const;
    std::uint16_t peek_key() const;  // 0 when empty
    std::uint16_t read_key();        // 0 when empty; removes the key

    // Pause (or Ctrl+Num Lock) puts the handler in its hold state, which keeps the program until
    // the next make of a key other than a shift or lock key; that key is taken and lost.
    bool holding() const { return holding_; }

  private:
    void store(std::uint16_t word);  // dropped when the ring is full
    void make(Scan s, bool repeat);

    BiosData& bios_;
    Hook hook_;
    std::array<bool, 128> down_{};
    Scan repeating_ = Scan::None;
    std::uint64_t next_repeat_ = UINT64_MAX;
    bool holding_ = false;
};

}  // namespace pc
