// Writing the run's inputs as a script.
#include "host/script/recorder.h"

#include "host/base/duration.h"
#include "host/base/key_names.h"
#include "pc/clock.h"

namespace host {

Recorder::Recorder(const std::string& path, std::uint32_t start_seconds)
    : out_(path, "recorded script"), start_seconds_(start_seconds) {
    start();
}

void Recorder::start() {
    out_.write("# Input recorded; replays the same game.\n");
    line("time " + format_time_of_day(start_seconds_));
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

void Recorder::input(const Input& in) {
    switch (in.kind) {
        case Input::Kind::KeyDown:
        case Input::Kind::KeyUp: {
            const auto name = key_name(static_cast<pc::Scan>(in.a));
            if (name.empty()) return;  // the hosts send only keys scripts can name
            line(at(in.time) + (in.kind == Input::Kind::KeyDown ? "down " : "up ") +
                 std::string(name));
            return;
        }
        case Input::Kind::Stick:
            line(at(in.time) + "stick " + std::to_string(in.a) + ' ' + std::to_string(in.b));
            return;
        case Input::Kind::Button:
            line(at(in.time) + "button " + (in.a ? "down" : "up"));
            return;
    }
}

void Recorder::rewrite(std::span<const Input> inputs) {
    out_.truncate();
    script_time_ = 0;
    start();
    for (const Input& in : inputs) input(in);
}

void Recorder::end_at(std::uint64_t now) {
    const std::string wait = at(now);
    if (wait.empty()) return;
    out_.write(wait);
    out_.flush();
}

void Recorder::finish() {
    out_.close();
}

}  // namespace host
