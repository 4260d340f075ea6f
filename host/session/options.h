// The host options every program accepts: one table for parsing, --help, the README and messages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    bool share_link = false;                // print the run's share link at its end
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

// Which host reads an option; the others refuse it.
enum class OptionHost : std::uint8_t { Any, Window };

enum class OptionId : std::uint8_t {
    Headless,
    Script,
    Wav,
    SoundLog,
    Time,
    MaxTime,
    UpdateGolden,
    StartMode,
    MachineSpeed,
    Stats,
    Scale,
    Fullscreen,
    Volume,
    Record,
    Watch,
    WindowShot,
    ShareLink,
    Version,
    Describe,
    Help,
};

struct OptionInfo {
    OptionId id;
    std::string_view name;     // as typed, "--script" (--help is also -h)
    std::string_view value;    // what it takes, "FILE"; empty for a switch
    OptionHost host;           // the host that reads it
    std::string_view meaning;  // one line for --help and the README
};

// In the order --help lists them.
inline constexpr std::array<OptionInfo, 20> kOptions{{
    // id, name, value, host, meaning
    {OptionId::Headless, "--headless", "", OptionHost::Any,
     "no window and no sound device; virtual time runs as fast as it can"},
    {OptionId::Script, "--script", "FILE", OptionHost::Any,
     "play the input script FILE, or the run of a share link (its text, or a file holding it)"},
    {OptionId::Wav, "--wav", "FILE", OptionHost::Any, "write all sound as a 48 kHz mono WAV file"},
    {OptionId::SoundLog, "--sound-log", "FILE", OptionHost::Any,
     "write every change of the speaker as a line \"time_ms frequency_hz\""},
    {OptionId::Time, "--time", "HH:MM:SS", OptionHost::Any,
     "time of day at start (default: the script's, else the local time; headless 00:00:00)"},
    {OptionId::MaxTime, "--max-time", "DURATION", OptionHost::Any,
     "fail (status 3) when virtual time passes DURATION (e.g. 120s)"},
    {OptionId::UpdateGolden, "--update-golden", "", OptionHost::Any,
     "compare commands write their PNG files instead of checking them"},
    {OptionId::StartMode, "--start-mode", "MODE", OptionHost::Any,
     "the display the machine starts with: 80, 40 or mono (default 80)"},
    {OptionId::MachineSpeed, "--machine-speed", "F", OptionHost::Any,
     "speed of the machine: 2 is twice as fast, 0.5 half (default 1)"},
    {OptionId::Stats, "--stats", "", OptionHost::Any,
     "print the virtual time run and the wall time it took; the window also how long after the "
     "start it showed its first picture, and its first of what the program drew"},
    {OptionId::Scale, "--scale", "N", OptionHost::Window,
     "pixels per scan line, 1-16 (default 3; at most what fits the screen)"},
    {OptionId::Fullscreen, "--fullscreen", "", OptionHost::Window, "start full screen"},
    {OptionId::Volume, "--volume", "N", OptionHost::Window, "sound volume 0-100 (default 70)"},
    {OptionId::Record, "--record", "FILE", OptionHost::Any,
     "write the keys and joystick played (a script's too) as a script; after a rewind it holds "
     "only the run played on"},
    {OptionId::Watch, "--watch", "FILE", OptionHost::Any,
     "watch the recorded run FILE (pause, speed, seek, take over: the watch keys); headless, "
     "at full speed"},
    {OptionId::WindowShot, "--window-shot", "FILE", OptionHost::Window,
     "save the last picture the window showed as a PNG at the end"},
    {OptionId::ShareLink, "--share-link", "", OptionHost::Any,
     "at the end, print the link of the page that replays the run as played (script and keys)"},
    {OptionId::Version, "--version", "", OptionHost::Any, "print the program's name and version"},
    {OptionId::Describe, "--describe", "", OptionHost::Any,
     "print the game's description (title, summary, keys, title script, touch buttons) as JSON"},
    {OptionId::Help, "--help", "", OptionHost::Any, "this text"},
}};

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
