// Writing the speaker's timeline as text.
#include "host/sound/sound_log.h"

#include <cstdio>
#include <iostream>

#include "pc/clock.h"

namespace host {

std::string sound_log_line(const pc::SpeakerEvent& e) {
    // The remainder is padded to three digits: 1234005 us gives 1234 and 5, printed as "1234.005",
    // where an unpadded 5 would read as half a millisecond.
    const std::uint64_t us = pc::us_from_clocks(e.time);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%llu.%03llu %.2f", static_cast<unsigned long long>(us / 1000),
                  static_cast<unsigned long long>(us % 1000), e.frequency);
    return buf;
}

SoundLog::SoundLog(const std::string& path) : path_(path), out_(path, "sound log") {}

void SoundLog::play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) {
    if (stopped_) return;
    for (const auto& e : events) out_.write(sound_log_line(e) + '\n');  // a whole line a write
    if (now - flushed_ >= pc::kTimerHz) {
        out_.flush();
        flushed_ = now;
    }
}

void SoundLog::restart() {
    if (stopped_) return;
    if (!out_.seekable()) {
        // From here play() and further restarts return at once, so the message appears once;
        // finish() still closes the file.
        stopped_ = true;
        out_.flush();
        std::cerr << "sound log " << path_
                  << ": cannot be written again after a move back in time (a pipe); it holds the"
                     " sound up to that move\n";
        return;
    }
    out_.truncate();
    // Replayed time begins below the old mark, and the unsigned difference in play() would wrap
    // and force a flush.
    flushed_ = 0;
}

void SoundLog::finish(std::uint64_t) {
    out_.close();
}

}  // namespace host
