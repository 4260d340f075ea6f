// The input script language: one command a line, parsed into commands that keep their line numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/scan_codes.h"

namespace host {

enum class Op {
    Wait,      // wait DURATION
    Press,     // press KEY: down, up 50 ms later, 50 ms more before the next command
    Down,      // down KEY
    Up,        // up KEY
    Type,      // type TEXT: a press per character, LShift held for capitals and symbols
    WaitFor,   // waitfor "TEXT" [TIMEOUT]
    Expect,    // expect "TEXT"
    Shot,      // shot FILE.png
    Compare,   // compare FILE.png
    Stick,     // stick X Y
    Button,    // button down|up
    Monkey,    // monkey KEYS DURATION SEED
    WaitExit,  // waitexit [TIMEOUT]
};

struct Command {
    Op op = Op::Wait;
    int line = 0;
    std::vector<pc::Scan> keys;  // Press/Down/Up: one key; Monkey: the keys to choose from
    std::string text;            // Type, WaitFor, Expect: the text; Shot, Compare: the file
    std::uint64_t duration =
        0;                   // Wait, Monkey: the length; WaitFor, WaitExit: the timeout (clocks)
    int x = 0, y = 0;        // Stick
    bool down = false;       // Button
    std::uint64_t seed = 0;  // Monkey
};

struct Script {
    std::string file;                         // as named on the command line, for messages
    std::optional<std::uint32_t> start_time;  // from a "time" command
    std::vector<Command> commands;
};

inline constexpr std::uint64_t kDefaultWaitTimeoutMs = 60'000;
inline constexpr std::uint64_t kPressHoldMs = 50;  // how long press and type hold a key
// A longer script file is refused unread: a script is hand-written or recorded, never this big.
inline constexpr std::size_t kMaxScriptBytes = 8 * 1024 * 1024;

// Throws RunEnd (status 2) naming file, line and what was expected.
Script parse_script(std::string_view text, const std::string& file);
Script load_script(const std::string& path);

// For --help.
extern const std::string_view kScriptHelp;

}  // namespace host
