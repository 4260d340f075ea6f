// Writing the session's input as a script.
#include "host/recorder.h"

#include "host/duration.h"
#include "host/errors.h"
#include "host/key_names.h"
#include "host/output_file.h"
#include "pc/clock.h"

namespace host {

Recorder::Recorder(const std::string& path, std::uint32_t start_seconds)
    : path_(path), out_(open_output(path, "recorded script")) {
    out_ << "# Input recorded in the window; replays the same game.\n";
    out_ << "time " << format_time_of_day(start_seconds) << '\n';
}

void Recorder::at(std::uint64_t now) {
    if (now <= script_time_) return;
    // The longest whole-millisecond wait that does not pass `now`: the replay's event then falls
    // less than a millisecond before this retrace, so it is applied at this same retrace.
    const std::uint64_t gap = now - script_time_;
    std::uint64_t ms = gap * 1000 / pc::kTimerHz;
    while (clocks_of_ms(ms + 1) <= gap) ++ms;
    while (ms > 0 && clocks_of_ms(ms) > gap) --ms;
    if (ms == 0) return;
    out_ << "wait " << ms << "ms\n";
    script_time_ += clocks_of_ms(ms);
}

void Recorder::key(pc::Scan s, bool down, std::uint64_t now) {
    auto name = key_name(s);
    if (name.empty()) return;  // the window sends only keys scripts can name
    at(now);
    out_ << (down ? "down " : "up ") << name << '\n';
}

void Recorder::stick(int x, int y, std::uint64_t now) {
    at(now);
    out_ << "stick " << x << ' ' << y << '\n';
}

void Recorder::button(bool down, std::uint64_t now) {
    at(now);
    out_ << "button " << (down ? "down" : "up") << '\n';
}

void Recorder::finish() {
    out_.close();
    if (!out_) fail_usage(path_ + ": could not finish writing the recorded script");
}

}  // namespace host
