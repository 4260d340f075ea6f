// Notes a program whose screen is on the monochrome display, which no host shows.
#include "host/session/unseen_display.h"

#include <ostream>

#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

namespace {

// Longer than a program takes to leave the monochrome display at its start or to end after
// going back to it.
constexpr std::uint64_t kUnseenClocks = pc::kTimerHz;

}  // namespace

UnseenDisplayWatch::UnseenDisplayWatch(std::string_view program, std::ostream& out)
    : program_(program), out_(out) {}

void UnseenDisplayWatch::check(const pc::Machine& m) {
    if (m.video.colour_display_active()) {
        since_.reset();
        unseen_ = false;
        return;
    }
    // A move back in time starts a fresh machine: its time counts from there.
    if (!since_ || m.now() < *since_) since_ = m.now();
    if (m.now() - *since_ <= kUnseenClocks) return;
    unseen_ = true;
    if (said_) return;
    said_ = true;
    out_ << program_
         << ": the program is showing its screen on the monochrome display, which this machine "
            "does not show; it needs the colour display (--start-mode 80 or 40)\n"
         << std::flush;
}

}  // namespace host
