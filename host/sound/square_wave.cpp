// Band-limited square wave synthesis from speaker events.
#include "host/sound/square_wave.h"

#include <algorithm>
#include <cmath>

#include "pc/clock.h"

namespace host {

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
    // Sample times are never negative, so the whole part is the floor.
    double k = static_cast<double>(static_cast<std::uint64_t>(t));
    if (k < static_cast<double>(cursor_)) k = static_cast<double>(cursor_), t = k;
    double d = t - k;
    const auto at = head_ + static_cast<std::size_t>(k - static_cast<double>(cursor_));
    if (deltas_.size() < at + 3) deltas_.resize(at + 3, 0.0);
    // The step's integral against a one-sample triangle: a part before the edge, most after it.
    double a = h * (1 - d) * (1 - d) / 2;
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
    const double half = e.frequency > 0 ? rate_ / (2 * e.frequency) : 0;
    if (e.frequency <= 0 || e.frequency >= std::min(kHearingLimit, rate_ * 0.45)) {
        // Beyond hearing the tone itself is silence, but starting its wave afresh moves the
        // speaker: one half period high, a click (how typed text ticks at 20 kHz).
        const bool was_silent = frequency_ == 0 && !beyond_hearing_;
        const bool click = e.frequency > 0 && (e.restart || was_silent);
        beyond_hearing_ = e.frequency > 0;
        step(t, 0);
        frequency_ = 0;
        if (click) {
            step(t, 1);
            step(t + half, 0);
        }
        return;
    }
    beyond_hearing_ = false;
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

double SquareWave::settle(std::uint64_t until) {
    while (!events_.empty() && events_.front().time <= until) {
        apply(events_.front());
        events_.pop_front();
    }
    const double end = sample_time(until);
    edges_before(end);
    return end;
}

void SquareWave::drop_handed_out() {
    deltas_.erase(deltas_.begin(), deltas_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
}

void SquareWave::take_delta() {
    value_ += deltas_[head_++];
    // Rounding leaves a wave back at its level a hair off it: a silence after a click is silence.
    if (head_ == deltas_.size() || std::abs(value_ - level_) < 1e-12) value_ = level_;
}

void SquareWave::render(std::uint64_t until, std::vector<float>& out) {
    const double end = settle(until);
    while (static_cast<double>(cursor_ + 1) <= end) {
        if (head_ == deltas_.size()) {
            value_ = level_;
        } else {
            take_delta();
        }
        out.push_back(static_cast<float>(value_ * amplitude_));
        ++cursor_;
    }
    drop_handed_out();
}

void SquareWave::render_runs(std::uint64_t until, std::vector<SampleRun>& out) {
    // Samples cursor_ .. last - 1 are settled: each needs the edges up to its own end.
    const auto last = static_cast<std::uint64_t>(std::floor(settle(until)));
    while (cursor_ < last) {
        std::uint64_t n = 1;
        if (head_ == deltas_.size()) {
            value_ = level_;
            n = last - cursor_;
        } else if (deltas_[head_] == 0 && deltas_.size() - head_ > 1) {
            // Flat up to the next change; the last delta is never skipped, since the value
            // settles on the level exactly there.
            const auto first = deltas_.begin() + static_cast<std::ptrdiff_t>(head_);
            const auto change =
                std::find_if(first + 1, deltas_.end() - 1, [](double d) { return d != 0; });
            n = std::min(static_cast<std::uint64_t>(change - first), last - cursor_);
            head_ += static_cast<std::size_t>(n);
        } else {
            take_delta();
        }
        const auto v = static_cast<float>(value_ * amplitude_);
        if (!out.empty() && out.back().value == v) {
            out.back().count += n;
        } else {
            out.push_back({v, n});
        }
        cursor_ += n;
    }
    drop_handed_out();
}

}  // namespace host
