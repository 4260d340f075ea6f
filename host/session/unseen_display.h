// Notes a program whose screen is on the monochrome display, which no host shows.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace host {

// What a live host's title or status line says while the program's screen is unseen.
inline constexpr std::string_view kUnseenDisplayStatus =
    "not shown: the program uses the monochrome display (--start-mode 80 or 40)";

class UnseenDisplayWatch {
  public:
    UnseenDisplayWatch(std::string_view program, std::ostream& out);

    // At a retrace: once the monochrome display has been the active one for longer than a second
    // of virtual time (a program only passing through it at its start or end never is), says so
    // on `out`, once a run, in the program's name.
    void check(const pc::Machine& m);
    // From that moment until the colour display is active again.
    bool unseen() const { return unseen_; }

  private:
    std::string program_;
    std::ostream& out_;
    std::optional<std::uint64_t> since_;  // the monochrome display active from this time on
    bool said_ = false;
    bool unseen_ = false;
};

}  // namespace host
