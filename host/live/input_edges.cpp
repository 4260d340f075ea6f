// Turning the host's key and joystick events into the machine's presses and releases.
#include "host/live/input_edges.h"

#include <algorithm>

namespace host {

void InputEdges::key_down(pc::Machine& m, int id, pc::Scan key, bool shift_up) {
    if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; })) return;
    // The loop goes on after a match, so a later alias can act on an earlier one's result.
    for (const auto& a : aliases_)
        if (a.key == key) key = a.acts_as;
    held_.push_back({id, key});
    // Two host keys on one model key count 0, 1, 2: only the first sends a down, and the second
    // skips the Shift lift too.
    if (holders_[static_cast<std::size_t>(key)]++ != 0) return;
    std::vector<pc::Scan> lifted;
    // A lifted Shift keeps its count in holders_, so its own key_up later still sends the release.
    if (shift_up)
        for (pc::Scan s : {pc::Scan::LShift, pc::Scan::RShift})
            if (holders_[static_cast<std::size_t>(s)] > 0) lifted.push_back(s);
    for (pc::Scan s : lifted) change(m, s, false);
    change(m, key, true);
    for (pc::Scan s : lifted) change(m, s, true);
}

void InputEdges::key_up(pc::Machine& m, int id) {
    auto h = std::find_if(held_.begin(), held_.end(), [&](const Held& k) { return k.id == id; });
    if (h == held_.end()) return;
    // Copied before the erase, which invalidates h.
    const pc::Scan key = h->key;
    held_.erase(h);
    if (--holders_[static_cast<std::size_t>(key)] == 0) change(m, key, false);
}

void InputEdges::release_all(pc::Machine& m) {
    while (!held_.empty()) key_up(m, held_.front().id);
}

// Sends no releases; a later key_up for a forgotten key finds no entry and does nothing.
void InputEdges::forget() {
    held_.clear();
    holders_ = {};
}

void InputEdges::give(pc::Machine& m, const Input& in) {
    if (out_)
        out_(m, in);
    else
        apply_input(m, in);
}

void InputEdges::change(pc::Machine& m, pc::Scan key, bool down) {
    give(m, key_input(key, down, m.now()));
}

void InputEdges::stick(pc::Machine& m, std::uint8_t x, std::uint8_t y) {
    // Both start at 128, so a first reading of 128, 128 sends nothing.
    if (x == stick_x_ && y == stick_y_) return;
    stick_x_ = x, stick_y_ = y;
    give(m, stick_input(x, y, m.now()));
}

void InputEdges::button(pc::Machine& m, bool down) {
    if (down == button_) return;
    button_ = down;
    give(m, button_input(down, m.now()));
}

}  // namespace host
