// --record: writes the run's inputs as a script that replays it exactly.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/outputs/output_file.h"
#include "host/script/timeline.h"

namespace host {

class Recorder {
  public:
    // Throws RunEnd (status 2) when `path` cannot be written.
    Recorder(const std::string& path, std::uint32_t start_seconds);

    // An input applied at its retrace, on file at once, however the run ends.
    void input(const Input& in);
    // The file holds `inputs` alone from now on: what was rewound away is not in it.
    void rewrite(std::span<const Input> inputs);
    // The run ended at virtual time `now`: a replay runs on to the same moment.
    void end_at(std::uint64_t now);
    void finish();

  private:
    void start();
    // The wait that brings a replay to `now` (a line, or nothing).
    std::string at(std::uint64_t now);
    void line(const std::string& text);

    OutputFile out_;
    std::uint32_t start_seconds_;
    std::uint64_t script_time_ = 0;  // the time a replay of the lines so far has reached
};

}  // namespace host
