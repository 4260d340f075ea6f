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

// Where the program's icon comes from: a square of its own picture once its figures are drawn.
struct IconSource {
    std::string_view script;  // an input script from power-on to the moment the figures stand
    int x = 0, y = 0;         // the square's top-left corner in the native picture
    int lines = 0;            // its height in scan lines; its width makes it square on the monitor
};

struct ProgramInfo {
    std::string_view name;     // "trog"
    std::string_view summary;  // one line for --help
    std::string_view keys;     // the game's keys, for --help
    // Applied by every host to the player's keys (not to a script's, which name the game's keys).
    std::span<const KeyAlias> key_aliases = {};
    std::string_view title = {};  // the game's own name, as its title screen shows it
    IconSource icon = {};
};

using Program = std::function<void(pc::Machine&)>;

// Runs `program` on a machine under the host the options choose (window by default, --headless).
// Returns the exit status: the program's own (0 when it returns, ProgramExit's status otherwise),
// 2 for a bad option or script, 3 for a failed expectation or a timeout.
int run(int argc, char** argv, const ProgramInfo& info, const Program& program);

}  // namespace host
