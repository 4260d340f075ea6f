// The host options every program accepts: one table for parsing, --help, the README and messages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/base/errors.h"
#include "host/base/program.h"
#include "pc/machine.h"

namespace host {

struct Options {
    bool help = false;
    bool version = false;
    bool describe = false;  // print the game's description as JSON
    bool headless = false;
    std::string script;
    std::string wav;
    std::string sound_log;
    std::string record;
    std::string watch;
    std::string window_shot;
    std::string video;
    bool share_link = false;                // print the run's share link at its end
    std::optional<std::uint32_t> time;      // seconds since midnight
    std::optional<std::uint64_t> max_time;  // clocks
    bool update_golden = false;
    bool stats = false;  // print virtual and wall time at the end
    pc::StartMode start_mode = pc::StartMode::Colour80;
    double machine_speed = 1.0;  // 2 = a machine twice as fast: work costs half the time
    int scale = 0;               // window: pixels per scan line; 0: the screen's default
    bool fullscreen = false;
    int volume = -1;  // 0..100; -1: the window's remembered volume, else 70
};

// Which host reads an option; the others refuse it.
enum class OptionHost : std::uint8_t { Any, Window };

// How an option's value is written, parsed and stored (the field's type in brackets).
enum class ValueKind : std::uint8_t {
    Switch,  // no value [bool]
    // FILE the run reads [std::string]; what reads it adds it to the same-file check (a script
    // or a watched run may also be a share link's text, which is no file).
    InputFile,
    // FILE the run writes [std::string]: a file of its own (checked against every file the run
    // reads and writes), opened before the run by a row of kOutputOpeners (host/run.cpp).
    OutputFile,
    TimeOfDay,  // HH:MM:SS into seconds since midnight [std::optional<std::uint32_t>]
    Duration,   // DURATION into clocks [std::optional<std::uint64_t>]
    Mode,       // 80, 40 or mono [pc::StartMode]
    Factor,     // a decimal number from 0.01 to 100 [double]
    Whole,      // a whole number from `low` to `high` [int]
};

// Where a value is stored: the field of Options that the kind's type says.
using OptionField =
    std::variant<bool Options::*, std::string Options::*, std::optional<std::uint32_t> Options::*,
                 std::optional<std::uint64_t> Options::*, pc::StartMode Options::*,
                 double Options::*, int Options::*>;

struct OptionInfo {
    std::string_view name;     // as typed, "--script" (--help is also -h)
    ValueKind kind;            // what it takes
    OptionField field;         // where it goes
    OptionHost host;           // the host that reads it
    std::string_view meaning;  // one line for --help, the manual page and the README
    int low = 0, high = 0;     // Whole: the range
};

// In the order --help lists them. A new option is a field of Options and a row here; a file it
// writes is opened by its row of kOutputOpeners; an option one host reads is read there alone.
// clang-format off
inline constexpr std::array<OptionInfo, 21> kOptions{{
    // name, value kind, field, host, meaning, range
    {"--headless", ValueKind::Switch, &Options::headless, OptionHost::Any,
     "no window and no sound device; virtual time runs as fast as it can"},
    {"--script", ValueKind::InputFile, &Options::script, OptionHost::Any,
     "play the input script FILE, or the run of a share link (its text, or a file holding it)"},
    {"--wav", ValueKind::OutputFile, &Options::wav, OptionHost::Any,
     "write all sound as a 48 kHz mono WAV file"},
    {"--sound-log", ValueKind::OutputFile, &Options::sound_log, OptionHost::Any,
     "write every change of the speaker as a line \"time_ms frequency_hz\""},
    {"--time", ValueKind::TimeOfDay, &Options::time, OptionHost::Any,
     "time of day at start (default: the script's, else the local time; headless 00:00:00)"},
    {"--max-time", ValueKind::Duration, &Options::max_time, OptionHost::Any,
     "fail (status 3) when virtual time passes DURATION (e.g. 120s)"},
    {"--update-golden", ValueKind::Switch, &Options::update_golden, OptionHost::Any,
     "compare commands write their PNG files instead of checking them"},
    {"--start-mode", ValueKind::Mode, &Options::start_mode, OptionHost::Any,
     "the display the machine starts with: 80, 40 or mono (default 80)"},
    {"--machine-speed", ValueKind::Factor, &Options::machine_speed, OptionHost::Any,
     "speed of the machine: 2 is twice as fast, 0.5 half (default 1)"},
    {"--stats", ValueKind::Switch, &Options::stats, OptionHost::Any,
     "print the virtual time run and the wall time it took; the window also how long after the "
     "start it showed its first picture, and its first of what the program drew"},
    {"--scale", ValueKind::Whole, &Options::scale, OptionHost::Window,
     "pixels per scan line, 1-16 (default 3, on a high-DPI screen the largest that fits, or as "
     "the game's window last had it; at most what fits the work area, frame included)",
     1, 16},
    {"--fullscreen", ValueKind::Switch, &Options::fullscreen, OptionHost::Window,
     "start full screen"},
    {"--volume", ValueKind::Whole, &Options::volume, OptionHost::Window,
     "sound volume 0-100 (default 70, or as the game's window last had it)", 0, 100},
    {"--record", ValueKind::OutputFile, &Options::record, OptionHost::Any,
     "write the keys and joystick played (a script's too) as a script; after a rewind it holds "
     "only the run played on"},
    {"--watch", ValueKind::InputFile, &Options::watch, OptionHost::Any,
     "watch the recorded run FILE or share link (pause, speed, seek, take over: the watch "
     "keys); headless, at full speed"},
    {"--window-shot", ValueKind::OutputFile, &Options::window_shot, OptionHost::Window,
     "save the last picture the window showed as a PNG at the end"},
    {"--video", ValueKind::OutputFile, &Options::video, OptionHost::Any,
     "write what is shown and heard as a video: FILE.mp4 (H.264, AAC) or FILE.webm (VP9, Opus), "
     "960x720"},
    {"--share-link", ValueKind::Switch, &Options::share_link, OptionHost::Any,
     "at the end, print the link of the page that replays the run as played (script and keys)"},
    {"--version", ValueKind::Switch, &Options::version, OptionHost::Any,
     "print the program's name and version"},
    {"--describe", ValueKind::Switch, &Options::describe, OptionHost::Any,
     "print the game's description (title, summary, keys, title script, touch buttons) as JSON"},
    {"--help", ValueKind::Switch, &Options::help, OptionHost::Any,
     "this text"},
}};
// clang-format on

// "FILE": what the option takes, as --help writes it; empty for a switch.
std::string_view option_value(const OptionInfo& option);
// Its value, as typed: the file name of a file option when one was given, else empty.
std::string file_of(const Options& o, const OptionInfo& option);

// "--scale N": an option as --help and the README write it.
std::string option_usage(const OptionInfo& option);
// The meaning as --help and the README write it: "window: " first for the window's options.
std::string option_meaning(const OptionInfo& option);

// Throws RunEnd (status 2) with a message for anything it does not understand.
Options parse_options(int argc, const char* const* argv);
// The same for the arguments after the program's name, without throwing.
Parsed<Options> try_parse_options(const std::vector<std::string>& args);

std::string help_text(const Description& info);
// The game's keys and the window's own, as --help and the manual page list them.
std::string keys_help(const Description& info);
// The exit statuses, as --help and the manual page list them.
std::string exit_status_help();
// "trog 1.2.0": the program's name and the project's version.
std::string version_text(const Description& info);
// What the run will do that the player may not expect, to say once before it starts; empty if
// nothing.
std::string start_notice(const Options& o);

}  // namespace host
