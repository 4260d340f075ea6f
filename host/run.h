// The entry point every program shares: parses the host options, builds the machine, runs the game.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "pc/machine.h"

namespace host {

// A key of the player's keyboard that also acts as another key of the game's, held or pressed.
struct KeyAlias {
    pc::Scan key;      // the key as the keyboard sends it
    pc::Scan acts_as;  // the key the game gets
};

struct ProgramInfo {
    std::string_view name;     // "trog"
    std::string_view summary;  // one line for --help
    std::string_view keys;     // the game's keys, for --help
    // Applied by every host to the player's keys (not to a script's, which name the game's keys).
    std::span<const KeyAlias> key_aliases = {};
};

using Program = std::function<void(pc::Machine&)>;

// Runs `program` on a machine under the host the options choose (window by default, --headless).
// Returns the exit status: the program's own (0 when it returns, ProgramExit's status otherwise),
// 2 for a bad option or script, 3 for a failed expectation or a timeout.
int run(int argc, char** argv, const ProgramInfo& info, const Program& program);

}  // namespace host
