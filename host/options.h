// The host options every program accepts, and the --help text that lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/run.h"
#include "pc/machine.h"

namespace host {

struct Options {
    bool help = false;
    bool headless = false;
    std::string script;
    std::string wav;
    std::string sound_log;
    std::string record;
    std::string window_shot;
    std::optional<std::uint32_t> time;      // seconds since midnight
    std::optional<std::uint64_t> max_time;  // clocks
    bool update_golden = false;
    bool stats = false;  // print virtual and wall time at the end
    pc::StartMode start_mode = pc::StartMode::Colour80;
    double machine_speed = 1.0;  // 2 = a machine twice as fast: work costs half the time
    int scale = 3;               // window: pixels per scan line
    bool fullscreen = false;
    int volume = 70;  // 0..100
};

// Throws RunEnd (status 2) with a message for anything it does not understand.
Options parse_options(int argc, const char* const* argv);
std::string help_text(const ProgramInfo& info);

}  // namespace host
