// The progress line: at most four times a second, on standard error, in place.
#include "host/headless/progress_line.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "pc/clock.h"

namespace host {

namespace {

constexpr auto kEvery = std::chrono::milliseconds(250);

std::string seconds(std::uint64_t clocks) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f s", pc::seconds_from_clocks(clocks));
    return text.data();
}

void put(const std::string& text) {
    // A terminal's line: what it says in place of what it said.
    const std::string line = "\r" + text + "\x1b[K";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

ProgressLine::ProgressLine(std::string what, std::optional<std::uint64_t> length)
    : what_(std::move(what)), length_(length && *length > 0 ? length : std::nullopt) {}

std::string ProgressLine::text(std::uint64_t now) const {
    if (!length_) return what_ + ": " + seconds(now);
    const auto percent = std::min<std::uint64_t>(100, now * 100 / *length_);
    return what_ + ": " + std::to_string(percent) + " % (" + seconds(std::min(now, *length_)) +
           " of " + seconds(*length_) + ")";
}

void ProgressLine::play(std::span<const pc::SpeakerEvent>, std::uint64_t now) {
    const auto wall = std::chrono::steady_clock::now();
    if (shown_once_ && wall - shown_ < kEvery) return;
    shown_once_ = true;
    shown_ = wall;
    put(text(now));
}

void ProgressLine::finish(std::uint64_t) {
    if (shown_once_) put("");
}

}  // namespace host
