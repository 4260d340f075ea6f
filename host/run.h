// The entry point every program shares: parses the host options, builds the machine, runs the game.
#pragma once

#include "host/base/program.h"

namespace host {

// Runs `program` on a machine under the host the options choose (window by default, --headless).
// Returns the exit status: the program's own (0 when it returns, ProgramExit's status otherwise),
// 2 for a bad option or script, 3 for a failed expectation or a timeout.
int run(int argc, char** argv, const Description& game, const Program& program);

}  // namespace host
