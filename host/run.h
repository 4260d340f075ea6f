// The entry point every program shares: parses the host options, builds the machine, runs the game.
#pragma once

#include <functional>
#include <string_view>

#include "pc/machine.h"

namespace host {

struct ProgramInfo {
    std::string_view name;     // "trog"
    std::string_view summary;  // one line for --help
    std::string_view keys;     // the game's keys, for --help
    // The window host lets Right and Left arrow act as the Ins and Caps Lock keys (held).
    bool arrows_as_ins_and_caps = false;
};

using Program = std::function<void(pc::Machine&)>;

// Runs `program` on a machine under the host the options choose (window by default, --headless).
// Returns the exit status: the program's own (0 when it returns, ProgramExit's status otherwise),
// 2 for a bad option or script, 3 for a failed expectation or a timeout.
int run(int argc, char** argv, const ProgramInfo& info, const Program& program);

}  // namespace host
