// The player's input as the machine's key and joystick changes, with the game's key aliases; each
// change goes to the run's timeline (which applies it and hands it to --record).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/base/program.h"
#include "host/script/timeline.h"
#include "pc/machine.h"

namespace host {

class InputEdges {
  public:
    // Where each change goes; without one, to the machine alone.
    using Out = std::function<void(pc::Machine&, const Input&)>;
    InputEdges(std::span<const KeyAlias> aliases, Out out = {})
        : aliases_(aliases), out_(std::move(out)) {}

    // The host's key `id` (its own code for the physical key) went down, typing the model's key
    // `key`. A down while that key is held is the host's repeat and changes nothing (the machine
    // repeats keys itself); a down after its up is a new press, whatever the host calls it.
    // With `shift_up` the model's Shift keys held go up for that down and down again after it,
    // so that the key types its character without Shift.
    void key_down(pc::Machine& m, int id, pc::Scan key, bool shift_up = false);
    // Releases the model's key chosen at that key's down, whatever the layout says now.
    void key_up(pc::Machine& m, int id);
    // Every held key goes up: the window lost the focus.
    void release_all(pc::Machine& m);
    // The keys held and the joystick are as the machine's input was never told: after a move in
    // time, whose machine has its own.
    void forget();

    // Joystick A's state as the host reads it; only changes reach the machine and the record.
    void stick(pc::Machine& m, std::uint8_t x, std::uint8_t y);
    void button(pc::Machine& m, bool down);

  private:
    struct Held {
        int id;
        pc::Scan key;
    };
    void change(pc::Machine& m, pc::Scan key, bool down);

    std::span<const KeyAlias> aliases_;
    void give(pc::Machine& m, const Input& in);

    Out out_;
    std::vector<Held> held_;
    // How many held host keys type each model key: it goes up with the last of them.
    std::array<std::uint8_t, 128> holders_{};
    std::uint8_t stick_x_ = 128, stick_y_ = 128;
    bool button_ = false;
};

}  // namespace host
