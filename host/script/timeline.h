// The inputs the machine was given, each at the retrace it was applied at: replayed on a fresh
// machine they reach any moment of the run again, exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/scan_codes.h"

namespace pc {
class Machine;
}

namespace host {

class Recorder;

struct Input {
    enum class Kind : std::uint8_t { KeyDown, KeyUp, Stick, Button };
    std::uint64_t time = 0;  // the retrace it was applied at
    Kind kind = Kind::KeyDown;
    std::uint8_t a = 0;  // KeyDown, KeyUp: the scan code; Stick: x; Button: 1 when down
    std::uint8_t b = 0;  // Stick: y
    bool operator==(const Input&) const = default;
};

Input key_input(pc::Scan s, bool down, std::uint64_t time);
Input stick_input(std::uint8_t x, std::uint8_t y, std::uint64_t time);
Input button_input(bool down, std::uint64_t time);

// Gives the machine the input at its own time (the retrace the machine is at).
void apply_input(pc::Machine& m, const Input& in);

class Timeline {
  public:
    // `recorder` (--record) is handed every input as it is kept and the whole timeline at a cut.
    explicit Timeline(Recorder* recorder = nullptr) : recorder_(recorder) {}

    // Applies `in` to the machine and keeps it.
    void apply(pc::Machine& m, const Input& in);
    // Applies the kept inputs due by the machine's time, from `next` on; `next` moves past them.
    void replay(pc::Machine& m, std::size_t& next) const;
    // What was played from `time` on is gone; the recording is written again without it.
    void cut(std::uint64_t time);

    std::span<const Input> inputs() const { return inputs_; }
    Recorder* recorder() const { return recorder_; }

  private:
    Recorder* recorder_;
    std::vector<Input> inputs_;
};

}  // namespace host
