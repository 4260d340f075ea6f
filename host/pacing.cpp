// Following real time at each retrace.
#include "host/pacing.h"

#include <thread>

#include "pc/clock.h"

namespace host {

// Holds a run to real time by pairing one real moment with one virtual clock count, then waiting
// at each call for the real moment that matches the virtual time passed since.
void RealClock::sleep_until(Time t) {
    std::this_thread::sleep_until(t);
}

void Pacer::follow(std::uint64_t now, bool quiet, bool answering) {
    const auto real = clock_.now();
    if (!anchored_) {
        anchor_real_ = real, anchor_virtual_ = now, anchored_ = true;
        return;
    }
    const auto since =
        std::chrono::duration<double>(pc::seconds_from_clocks(now - anchor_virtual_));
    const auto target = anchor_real_ + std::chrono::duration_cast<RealClock::Time::duration>(since);
    if (real < target) {
        if (answering) {
            // Input keeps coming: the lead stays bounded, whatever wakes the host.
            if (target - real > kAnswerLead) clock_.sleep_until(target);
        } else if (quiet) {
            clock_.rest();
            clock_.wait_for_input(target + kIdleSlack);
        } else {
            clock_.wait_for_input(target);
        }
    } else if (real - target > kMaxLag) {
        // Too far behind, the pair moves to the present, so lost time is dropped and not made up
        // in a rush.
        anchor_real_ = real, anchor_virtual_ = now;
    }
}

}  // namespace host
