// Writing the session's input as a script.
#include "host/script/recorder.h"

#include "host/base/duration.h"
#include "host/base/key_names.h"
#include "pc/clock.h"

namespace host {

Recorder::Recorder(const std::string& path, std::uint32_t start_seconds)
    : out_(path, "recorded script") {
    out_.write("# Input recorded in the window; replays the same game.\n");
    line("time " + format_time_of_day(start_seconds));
}

void Recorder::line(const std::string& text) {
    out_.write(text + '\n');  // an input and the wait before it: one write, whole on file or not
    out_.flush();
}

std::string Recorder::at(std::uint64_t now) {
    if (now <= script_time_) return {};
    // The longest whole-millisecond wait that does not pass `now`: the replay's event then falls
    // less than a millisecond before this retrace, so it is applied at this same retrace.
    const std::uint64_t gap = now - script_time_;
    std::uint64_t ms = gap * 1000 / pc::kTimerHz;
    while (pc::clocks_from_ms(ms + 1) <= gap) ++ms;
    while (ms > 0 && pc::clocks_from_ms(ms) > gap) --ms;
    if (ms == 0) return {};
    script_time_ += pc::clocks_from_ms(ms);
    return "wait " + std::to_string(ms) + "ms\n";
}

void Recorder::key(pc::Scan s, bool down, std::uint64_t now) {
    auto name = key_name(s);
    if (name.empty()) return;  // the window sends only keys scripts can name
    line(at(now) + (down ? "down " : "up ") + std::string(name));
}

void Recorder::stick(int x, int y, std::uint64_t now) {
    line(at(now) + "stick " + std::to_string(x) + ' ' + std::to_string(y));
}

void Recorder::button(bool down, std::uint64_t now) {
    line(at(now) + "button " + (down ? "down" : "up"));
}

void Recorder::finish() {
    out_.close();
}

}  // namespace host
