// --record: writes the run's inputs as a script that replays it exactly.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/outputs/output_file.h"
#include "host/script/timeline.h"

namespace host {

// The lines of a recording, input by input: each with the wait that brings a replay to its retrace.
class RecordingLines {
  public:
    static std::string time(std::uint32_t start_seconds);
    // The input's line and the wait before it; nothing for a key scripts cannot name.
    std::string input(const Input& in);
    // The wait that brings a replay to `now` (a line, or nothing).
    std::string wait_to(std::uint64_t now);
    void restart() { script_time_ = 0; }

  private:
    std::uint64_t script_time_ = 0;  // the time a replay of the lines so far has reached
};

// The script --record writes for `inputs` from `start_seconds` to `end`, without its comment: a
// share link's recording.
std::string recording_text(std::uint32_t start_seconds, std::span<const Input> inputs,
                           std::uint64_t end);

class Recorder {
  public:
    // Throws RunEnd (status 2) when `path` cannot be written.
    Recorder(const std::string& path, std::uint32_t start_seconds);

    // An input applied at its retrace, on file at once, however the run ends.
    void input(const Input& in);
    // The file holds `inputs` alone from now on: what was rewound away is not in it. A pipe or
    // terminal cannot be written again: it keeps the run up to the move back, and takes no more.
    void rewrite(std::span<const Input> inputs);
    // The run ended at virtual time `now`: a replay runs on to the same moment.
    void end_at(std::uint64_t now);
    void finish();

  private:
    void start();
    void line(const std::string& text);

    OutputFile out_;
    std::string path_;
    std::uint32_t start_seconds_;
    bool stopped_ = false;  // a pipe, which cannot be written again after a move back
    RecordingLines lines_;
};

}  // namespace host
