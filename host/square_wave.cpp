// Band-limited square wave synthesis from speaker events.
#include "host/square_wave.h"

#include <cmath>

#include "pc/clock.h"

namespace host {

// Speaker events wait in events_ until render reaches their time. Each then becomes steps between
// the levels 1, -1 and 0, and each step spreads its change over three entries of deltas_, which
// render sums into samples. Positions are counted in samples and cursor_ is the next one to
// output, so events must be added in time order.
SquareWave::SquareWave(int sample_rate, double amplitude)
    : rate_(sample_rate), amplitude_(amplitude) {}

double SquareWave::sample_time(std::uint64_t clocks) const {
    return static_cast<double>(clocks) * rate_ / static_cast<double>(pc::kTimerHz);
}

void SquareWave::add(const pc::SpeakerEvent& e) {
    events_.push_back(e);
}

void SquareWave::step(double t, double level) {
    double h = level - level_;
    level_ = level;
    if (h == 0) return;
    double k = std::floor(t);
    // Samples before cursor_ are already out, so a late step moves up to it; otherwise the index
    // below would be negative.
    if (k < static_cast<double>(cursor_)) k = static_cast<double>(cursor_), t = k;
    double d = t - k;
    auto at = static_cast<std::size_t>(k - static_cast<double>(cursor_));
    if (deltas_.size() < at + 3) deltas_.resize(at + 3, 0.0);
    // The step's integral against a one-sample triangle: a part before the edge, most after it.
    double a = h * (1 - d) * (1 - d) / 2;
    // b is the total reached after the second sample: h = 2 and d = 0.25 give a = 0.5625 and b =
    // 1.9375, so the deltas are 0.5625, 1.375 and 0.0625, in sum h.
    double b = h * (1 - d * d / 2);
    deltas_[at] += a;
    deltas_[at + 1] += b - a;
    deltas_[at + 2] += h - b;
}

void SquareWave::edges_before(double t) {
    while (frequency_ > 0 && next_edge_ < t) {
        step(next_edge_, -level_);
        next_edge_ += half_;
    }
}

void SquareWave::apply(const pc::SpeakerEvent& e) {
    double t = sample_time(e.time);
    edges_before(t);
    const bool audible = e.frequency > 0 && e.frequency < rate_ * 0.45;
    if (!audible) {
        step(t, 0);
        frequency_ = 0;
        return;
    }
    // Samples between two edges: 1000 Hz at a rate of 48000 gives 24.
    double half = rate_ / (2 * e.frequency);
    if (frequency_ == 0 || e.restart) {
        step(t, 1);
        next_edge_ = t + half;
    } else {
        // Same place in the wave's cycle, new pitch.
        next_edge_ = t + (next_edge_ - t) / half_ * half;
    }
    frequency_ = e.frequency;
    half_ = half;
}

void SquareWave::render(std::uint64_t until, std::vector<float>& out) {
    while (!events_.empty() && events_.front().time <= until) {
        apply(events_.front());
        events_.pop_front();
    }
    double end = sample_time(until);
    edges_before(end);
    // Only samples wholly before end go out, since a later edge can still change the one end falls
    // in: 10.5 stops after sample 9.
    while (static_cast<double>(cursor_ + 1) <= end) {
        if (deltas_.empty()) {
            value_ = level_;
        } else {
            value_ += deltas_.front();
            deltas_.pop_front();
            // With no change left to add, the exact level replaces the sum, so rounding errors
            // don't build up.
            if (deltas_.empty()) value_ = level_;
        }
        out.push_back(static_cast<float>(value_ * amplitude_));
        ++cursor_;
    }
}

}  // namespace host
