// Keeping, replaying and cutting the inputs of a run.
#include "host/script/timeline.h"

#include <algorithm>

#include "host/script/recorder.h"
#include "pc/machine.h"

namespace host {

// Turns key and joystick events into inputs, hands them to the machine and keeps them for replay.
// A live input goes through Timeline::apply, which applies, keeps and records it; replay only
// applies kept ones, so nothing is kept or recorded twice. Both replay and cut need the kept
// inputs in time order, which apply does not check.
Input key_input(pc::Scan s, bool down, std::uint64_t time) {
    return {time, down ? Input::Kind::KeyDown : Input::Kind::KeyUp, static_cast<std::uint8_t>(s),
            0};
}

Input stick_input(std::uint8_t x, std::uint8_t y, std::uint64_t time) {
    return {time, Input::Kind::Stick, x, y};
}

Input button_input(bool down, std::uint64_t time) {
    return {time, Input::Kind::Button, static_cast<std::uint8_t>(down ? 1 : 0), 0};
}

void apply_input(pc::Machine& m, const Input& in) {
    switch (in.kind) {
        case Input::Kind::KeyDown:
            m.keyboard.press(static_cast<pc::Scan>(in.a), m.now());
            return;
        case Input::Kind::KeyUp:
            m.keyboard.release(static_cast<pc::Scan>(in.a), m.now());
            return;
        case Input::Kind::Stick:
            m.joystick.x = in.a, m.joystick.y = in.b;
            return;
        case Input::Kind::Button:
            m.joystick.button1 = in.a != 0;
            return;
    }
}

void Timeline::apply(pc::Machine& m, const Input& in) {
    apply_input(m, in);
    inputs_.push_back(in);
    if (recorder_) recorder_->input(in);
}

void Timeline::replay(pc::Machine& m, std::size_t& next) const {
    while (next < inputs_.size() && inputs_[next].time <= m.now()) apply_input(m, inputs_[next++]);
}

void Timeline::cut(std::uint64_t time) {
    // Finds the first input at or after `time`, so one exactly at it goes too: with times 10, 20,
    // 20 and 30, cut(20) leaves only the 10.
    const auto from =
        std::lower_bound(inputs_.begin(), inputs_.end(), time,
                         [](const Input& in, std::uint64_t t) { return in.time < t; });
    // Nothing to drop means the recording still matches and needs no rewriting.
    if (from == inputs_.end()) return;
    inputs_.erase(from, inputs_.end());
    if (recorder_) recorder_->rewrite(inputs_);
}

}  // namespace host
