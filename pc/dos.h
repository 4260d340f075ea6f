// DOS-style console, time-of-day and program-end calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/clock.h"

namespace pc {

class Machine;

// Thrown to end the program with an exit status; the host's run loop catches it.
struct ProgramExit {
    int status = 0;
};

class Dos {
  public:
    explicit Dos(Machine& m);

    // Character output to the console (standard output unless the host redirects it).
    void write_char(char c);
    void write_string(std::string_view s);
    using Sink = std::function<void(char)>;
    void set_sink(Sink sink) { sink_ = std::move(sink); }

    // Console input without waiting: a character, or 0 then the scan code at the next call for an
    // extended key; -1 when no key is waiting.
    int direct_input();
    // Console input without echo, waiting for a key; the same extended-key protocol.
    std::uint8_t wait_input();

    TimeOfDay get_time() const;
    [[noreturn]] void exit(int status);

  private:
    int take_key();  // the character of the next key, keeping the scan code of an extended one

    Machine& m_;
    Sink sink_;
    int pending_scan_ = -1;  // second byte of an extended key
};

}  // namespace pc
