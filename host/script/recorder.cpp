// Writing the run's inputs as a script.
#include "host/script/recorder.h"

#include <iostream>

#include "host/base/duration.h"
#include "host/base/key_names.h"
#include "pc/clock.h"

namespace host {

Recorder::Recorder(const std::string& path, std::uint32_t start_seconds)
    : out_(path, "recorded script"), path_(path), start_seconds_(start_seconds) {
    start();
}

std::string RecordingLines::time(std::uint32_t start_seconds) {
    return "time " + format_time_of_day(start_seconds) + '\n';
}

std::string RecordingLines::wait_to(std::uint64_t now) {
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

std::string RecordingLines::input(const Input& in) {
    switch (in.kind) {
        case Input::Kind::KeyDown:
        case Input::Kind::KeyUp: {
            const auto name = key_name(static_cast<pc::Scan>(in.a));
            if (name.empty()) return {};  // the hosts send only keys scripts can name
            return wait_to(in.time) + (in.kind == Input::Kind::KeyDown ? "down " : "up ") +
                   std::string(name) + '\n';
        }
        case Input::Kind::Stick:
            return wait_to(in.time) + "stick " + std::to_string(in.a) + ' ' + std::to_string(in.b) +
                   '\n';
        case Input::Kind::Button:
            return wait_to(in.time) + "button " + (in.a ? "down" : "up") + '\n';
    }
    return {};
}

std::string recording_text(std::uint32_t start_seconds, std::span<const Input> inputs,
                           std::uint64_t end) {
    RecordingLines lines;
    std::string text = RecordingLines::time(start_seconds);
    for (const Input& in : inputs) text += lines.input(in);
    return text + lines.wait_to(end);
}

void Recorder::start() {
    out_.write("# Input recorded; replays the same game.\n");
    line(RecordingLines::time(start_seconds_));
}

void Recorder::line(const std::string& text) {
    if (text.empty() || stopped_) return;
    out_.write(text);  // an input and the wait before it: one write, whole on file or not
    out_.flush();
}

void Recorder::input(const Input& in) {
    line(lines_.input(in));
}

void Recorder::rewrite(std::span<const Input> inputs) {
    if (stopped_) return;
    if (!out_.seekable()) {
        // What it holds stays a script that replays: the run up to this move, its end unsaid.
        stopped_ = true;
        std::cerr << "recorded script " << path_
                  << ": cannot be written again after a move back in time (a pipe); it holds the"
                     " run up to that move\n";
        return;
    }
    out_.truncate();
    lines_.restart();
    start();
    for (const Input& in : inputs) input(in);
}

void Recorder::end_at(std::uint64_t now) {
    line(lines_.wait_to(now));
}

void Recorder::finish() {
    out_.close();
}

}  // namespace host
