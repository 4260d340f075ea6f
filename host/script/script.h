// The input script language: one command a line, parsed into commands that keep their line numbers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/base/errors.h"
#include "pc/scan_codes.h"

namespace host {

enum class Op : std::uint8_t {
    Time,
    Wait,
    Press,
    Down,
    Up,
    Type,
    WaitFor,
    Expect,
    Shot,
    Compare,
    Stick,
    Button,
    Monkey,
    WaitExit,
    Rewind,
    Mark,
    Back,
    TakeOver,
};

// An argument of a command: how it is written and where the parser puts it.
enum class Arg : std::uint8_t {
    None,       // (no more arguments)
    TimeOfDay,  // HH:MM:SS, into seconds
    Duration,   // DURATION, into duration
    Timeout,    // [TIMEOUT]: a duration or nothing (kDefaultWaitTimeoutMs), into duration
    Key,        // KEY, into keys
    Keys,       // KEYS: key names joined by commas, into keys
    Typed,      // TEXT: the rest of the line with \n and \\, into text
    Quoted,     // "TEXT" with \" and \\, into text
    Png,        // FILE.png, into text
    X,          // X: 0 to 255
    Y,          // Y: 0 to 255
    DownUp,     // down|up, into down
    Seed,       // SEED: 0 to 999999999
};

struct CommandInfo {
    Op op;
    std::string_view name;    // the line's first word
    std::array<Arg, 3> args;  // in the order they are written
    bool passes_time;         // moves the script's time, so that `time` may no longer follow
    bool check;               // fails the run (status 3) if the program ends before it runs
    std::string_view help;    // one line for --help
};

// One row per Op, in the order of Op.
// clang-format off
inline constexpr std::array<CommandInfo, 18> kCommands{{
    // op, name, arguments, passes time, check, help
    {Op::Time, "time", {Arg::TimeOfDay}, false, false,
     "time of day at start (only before anything that passes time)"},
    {Op::Wait, "wait", {Arg::Duration}, true, false,
     "moves the script's time, e.g. 500ms, 1.5s"},
    {Op::Press, "press", {Arg::Key}, true, false,
     "down, up 50 ms later; the next command follows 50 ms after that"},
    {Op::Down, "down", {Arg::Key}, false, false,
     "a key goes down"},
    {Op::Up, "up", {Arg::Key}, false, false,
     "a key goes up"},
    {Op::Type, "type", {Arg::Typed}, true, false,
     "the rest of the line, a press per character (\\n Enter, \\\\ backslash)"},
    {Op::WaitFor, "waitfor", {Arg::Quoted, Arg::Timeout}, true, true,
     "until TEXT is on the screen"},
    {Op::Expect, "expect", {Arg::Quoted}, false, true,
     "fails unless TEXT is on the screen now"},
    {Op::Shot, "shot", {Arg::Png}, false, false,
     "saves the native picture"},
    {Op::Compare, "compare", {Arg::Png}, false, true,
     "fails unless the native picture equals FILE.png"},
    {Op::Stick, "stick", {Arg::X, Arg::Y}, false, false,
     "joystick A position, 0..255 each"},
    {Op::Button, "button", {Arg::DownUp}, false, false,
     "joystick A button"},
    {Op::Monkey, "monkey", {Arg::Keys, Arg::Duration, Arg::Seed}, true, false,
     "random presses of KEYS (A,B,...) for DURATION from SEED"},
    {Op::WaitExit, "waitexit", {Arg::Timeout}, true, true,
     "until the program ends by itself"},
    {Op::Rewind, "rewind", {Arg::Duration}, true, false,
     "time runs back DURATION of play (not past power-on), as the rewind key does"},
    {Op::Mark, "mark", {}, false, false,
     "marks the moment, for back"},
    {Op::Back, "back", {}, true, false,
     "back to the last mark (without one, nothing moves)"},
    {Op::TakeOver, "takeover", {}, false, false,
     "the watched run (--watch) is the player's from here"},
}};
// clang-format on

constexpr const CommandInfo& command_info(Op op) {
    return kCommands[static_cast<std::size_t>(op)];
}
// "waitfor \"TEXT\" [TIMEOUT]": a command as --help and the docs write it.
std::string command_usage(const CommandInfo& command);

struct Command {
    Op op = Op::Wait;
    int line = 0;
    std::uint32_t seconds = 0;   // Time: seconds since midnight
    std::vector<pc::Scan> keys;  // Press/Down/Up: one key; Monkey: the keys to choose from
    std::string text;            // Type, WaitFor, Expect: the text; Shot, Compare: the file
    // Wait, Monkey: the length; WaitFor, WaitExit: the timeout (clocks).
    std::uint64_t duration = 0;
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
// The same without throwing: the script, or the message naming file, line and what was expected.
Parsed<Script> try_parse_script(std::string_view text, const std::string& file);

// What --script and --watch read: the text of a script file, or the script a share link carries
// (the link's text as the argument, or the one word of a file), checked to be `game`'s. `file`
// names it in messages: the path, or "the share link". Throws RunEnd (status 2) with the reason.
// How long the script plays, when that is known before it runs: none when it waits for something
// on the screen or for the program's end, or moves in time.
std::optional<std::uint64_t> script_length(const Script& script);

struct ScriptSource {
    std::string text;
    std::string file;
    bool link = false;  // came from a link typed as the argument, not from a file
};
ScriptSource read_script_source(const std::string& source, std::string_view game);
Script load_script(const std::string& source, std::string_view game);

// The commands with their arguments, for --help.
std::string script_help();

}  // namespace host
