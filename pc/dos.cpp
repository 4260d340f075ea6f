// DOS-style console calls: output to a sink, key input with the extended-key protocol, time, exit.
#include "pc/dos.h"

#include <iostream>
#include <utility>

#include "pc/machine.h"

namespace pc {

Dos::Dos(Machine& m) : m_(m) {}

void Dos::write_char(char c) {
    m_.charge(m_.costs().bios_call);
    if (sink_) {
        sink_(c);
        return;
    }
    std::cout.put(c);
    if (c == '\n') std::cout.flush();
}

void Dos::write_string(std::string_view s) {
    for (char c : s) write_char(c);
}

int Dos::direct_input() {
    m_.charge(m_.costs().bios_call);
    if (pending_scan_ >= 0) return std::exchange(pending_scan_, -1);
    if (!m_.keyboard.key_available()) return -1;
    return take_key();
}

std::uint8_t Dos::wait_input() {
    m_.charge(m_.costs().bios_call);
    if (pending_scan_ >= 0) return static_cast<std::uint8_t>(std::exchange(pending_scan_, -1));
    while (!m_.keyboard.key_available()) m_.idle();
    return static_cast<std::uint8_t>(take_key());
}

int Dos::take_key() {
    const std::uint16_t word = m_.keyboard.read_key();
    const int c = word & 0xFF;
    if (c == 0) pending_scan_ = word >> 8;  // an extended key: its scan code comes next
    return c;
}

TimeOfDay Dos::get_time() const {
    m_.charge(m_.costs().bios_call);
    return m_.clock.time_of_day();
}

void Dos::exit(int status) {
    throw ProgramExit{status};
}

}  // namespace pc
