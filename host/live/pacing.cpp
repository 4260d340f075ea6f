// Following real time at each retrace.
#include "host/live/pacing.h"

#include <algorithm>
#include <thread>

#include "pc/clock.h"

namespace host {

void RealClock::sleep_until(Time t) {
    std::this_thread::sleep_until(t);
}

RealClock::Time Pacer::target(std::uint64_t now) const {
    const auto since =
        std::chrono::duration<double>(pc::seconds_from_clocks(now - anchor_virtual_) / speed_);
    return anchor_real_ + std::chrono::duration_cast<RealClock::Time::duration>(since);
}

void Pacer::follow(std::uint64_t now, bool quiet, bool answering) {
    const auto real = clock_.now();
    if (!anchored_) {
        anchor_real_ = real, anchor_virtual_ = now, anchored_ = true;
        return;
    }
    if (quiet && early_ > RealClock::Time::duration::zero()) {
        // Nothing shows or sounds: coming later again is not seen.
        anchor_real_ += early_;
        early_ = {};
    }
    const auto due = target(now);
    if (real < due) {
        if (answering) {
            // Input keeps coming: the lead stays bounded, whatever wakes the host.
            if (due - real > kAnswerLead) clock_.sleep_until(due);
        } else if (quiet) {
            clock_.rest();
            clock_.wait_for_input(due + kIdleSlack);
        } else {
            clock_.wait_for_input(due);
        }
    } else if (real - due > kMaxLag) {
        anchor_real_ = real, anchor_virtual_ = now, early_ = {};
    }
}

void Pacer::follow_from(std::uint64_t now) {
    if (!anchored_) return;  // the next retrace anchors anyway
    const auto real = clock_.now();
    const auto ahead = target(now) - real;
    // Ahead, at most kAnswerLead sooner in all; behind, the time lost is not made up at once.
    const auto sooner = std::min<RealClock::Time::duration>(
        ahead, std::chrono::duration_cast<RealClock::Time::duration>(kAnswerLead) - early_);
    anchor_real_ -= sooner;
    early_ = std::max(early_ + sooner, RealClock::Time::duration::zero());
}

}  // namespace host
