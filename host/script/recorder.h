// --record: writes the input played in the window as a script that replays it exactly.
#pragma once

#include <cstdint>
#include <string>

#include "host/outputs/output_file.h"
#include "pc/scan_codes.h"

namespace host {

class Recorder {
  public:
    // Throws RunEnd (status 2) when `path` cannot be written.
    Recorder(const std::string& path, std::uint32_t start_seconds);

    // Input applied at the retrace at virtual time `now`, on file at once, however the run ends.
    void key(pc::Scan s, bool down, std::uint64_t now);
    void stick(int x, int y, std::uint64_t now);
    void button(bool down, std::uint64_t now);
    void finish();

  private:
    // The wait that brings a replay to `now` (a line, or nothing).
    std::string at(std::uint64_t now);
    void line(const std::string& text);

    OutputFile out_;
    std::uint64_t script_time_ = 0;  // the time a replay of the lines so far has reached
};

}  // namespace host
