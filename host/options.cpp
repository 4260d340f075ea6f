// Parsing the host options.
#include "host/options.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "host/duration.h"
#include "host/errors.h"
#include "host/key_names.h"
#include "host/script.h"

namespace host {

namespace {

// Reads the command line from left to right into an Options value and builds the help text that
// describes the same options. Each argument is split into a name and an optional attached value,
// then matched against the known names; a value that isn't attached is taken from the next
// argument. Numbers are parsed and range-checked by small helpers, and a value, name or
// combination that is refused ends up here and goes to fail_usage. Since arguments are handled in
// order, a repeated option with a value keeps its last one.
[[noreturn]] void bad(const std::string& what) {
    fail_usage(what + " (see --help)");
}

// The whole text must be one number within lo..hi, both included. Comparing `end` with the end of
// the text refuses "3x", while `ec` catches an empty text and a number too large for int. With 1
// to 16, "16" passes and "17" is refused.
int int_in(std::string_view name, std::string_view v, int lo, int hi) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi)
        bad(std::string(name) + ": expected a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi) + ", not '" + std::string(v) + "'");
    return n;
}

double factor(std::string_view name, std::string_view v) {
    double d = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    // The range test is written as a negated "inside" because from_chars accepts "nan", for which
    // every comparison is false; testing d < 0.01 || d > 100 would let it through.
    if (ec != std::errc() || end != v.data() + v.size() || !(d >= 0.01 && d <= 100))
        bad(std::string(name) + ": expected a factor from 0.01 to 100, not '" + std::string(v) +
            "'");
    return d;
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
    Options o;
    // Skips the program's name, so argc must be at least 1. The views point into argv, while the
    // strings kept in Options are copies.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    bool window_only = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::string_view value;
        bool has_value = false;
        // Splits at the first '=' only: "--script=a=b.txt" gives the name "--script" and the value
        // "a=b.txt". The value has to be cut out before `name` is shortened.
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        // Returns the attached value, or else takes the next argument and moves `i` onto it, so
        // that the loop does not read it again as an option. It also stores what it took in
        // `value`, which the messages for --time and --max-time quote after the call.
        auto need = [&]() -> std::string_view {
            if (!has_value) {
                if (i + 1 >= args.size()) bad(std::string(name) + " needs a value");
                value = args[++i];
                has_value = true;
            }
            return value;
        };
        auto flag = [&] {
            if (has_value) bad(std::string(name) + " takes no value");
        };
        if (name == "--help" || name == "-h") {
            flag();
            // Parsing goes on after this, so a bad option later on the line still fails.
            o.help = true;
        } else if (name == "--headless") {
            flag();
            o.headless = true;
        } else if (name == "--script") {
            o.script = need();
        } else if (name == "--wav") {
            o.wav = need();
        } else if (name == "--sound-log") {
            o.sound_log = need();
        } else if (name == "--record") {
            o.record = need();
            window_only = true;
        } else if (name == "--window-shot") {
            o.window_shot = need();
            window_only = true;
        } else if (name == "--time") {
            auto t = parse_time_of_day(need());
            if (!t) bad("--time: expected HH:MM:SS, not '" + std::string(value) + "'");
            o.time = *t;
        } else if (name == "--max-time") {
            auto d = parse_duration(need());
            if (!d)
                bad("--max-time: expected a duration such as 90s or 1500ms, not '" +
                    std::string(value) + "'");
            o.max_time = *d;
        } else if (name == "--stats") {
            flag();
            o.stats = true;
        } else if (name == "--update-golden") {
            flag();
            o.update_golden = true;
        } else if (name == "--start-mode") {
            auto v = need();
            if (v == "80")
                o.start_mode = pc::StartMode::Colour80;
            else if (v == "40")
                o.start_mode = pc::StartMode::Colour40;
            else if (v == "mono")
                o.start_mode = pc::StartMode::Monochrome;
            else
                bad("--start-mode: expected 80, 40 or mono, not '" + std::string(v) + "'");
        } else if (name == "--machine-speed") {
            o.machine_speed = factor(name, need());
        } else if (name == "--scale") {
            o.scale = int_in(name, need(), 1, 16);
            window_only = true;
        } else if (name == "--fullscreen") {
            flag();
            o.fullscreen = true;
            window_only = true;
        } else if (name == "--volume") {
            o.volume = int_in(name, need(), 0, 100);
            window_only = true;
        } else {
            // Quotes args[i], not `name`, so that the message shows the argument as typed, with
            // any "=value" that was split off.
            bad("unknown option '" + std::string(args[i]) + "'");
        }
    }
    // Checked after the loop, so that the conflict is found whichever of the two options comes
    // first.
    if (o.headless && window_only)
        bad("--record, --window-shot, --scale, --fullscreen and --volume need the window, not "
            "--headless");
    return o;
}

std::string help_text(const ProgramInfo& info) {
    std::string h;
    h += std::string(info.name) + ": " + std::string(info.summary) + "\n\n";
    h += "Usage: " + std::string(info.name) + " [options]\n";
    h += "Without options the game starts in a window, as on the machine it was made for.\n\n";
    h += "Keys:\n" + std::string(info.keys) + "\n";
    for (const auto& a : info.key_aliases)
        h += "  At the keyboard " + std::string(key_name(a.key)) + " also acts as " +
             std::string(key_name(a.acts_as)) + ".\n";
    h += "  Window: F11 or Alt+Enter full screen, F12 saves the picture as a PNG in the current "
         "folder.\n\n";
    // The defaults and ranges here are plain text: they have to be changed together with the
    // initial values in Options and the bounds given to int_in and factor.
    h +=
        "Options:\n"
        "  --headless            no window and no sound device; virtual time runs as fast as it "
        "can\n"
        "  --script FILE         play the input script FILE (in either host)\n"
        "  --wav FILE            write all sound as a 48 kHz mono WAV file\n"
        "  --sound-log FILE      write every change of the speaker as a line \"time_ms "
        "frequency_hz\"\n"
        "  --time HH:MM:SS       time of day at start (default: the script's time, else the local\n"
        "                        time in the window and 00:00:00 headless)\n"
        "  --max-time DURATION   fail (status 3) when virtual time passes DURATION (e.g. 120s)\n"
        "  --update-golden       compare commands write their PNG files instead of checking them\n"
        "  --start-mode MODE     the display the machine starts with: 80, 40 or mono (default 80)\n"
        "  --machine-speed F     speed of the machine: 2 is twice as fast, 0.5 half (default 1)\n"
        "  --scale N             window: pixels per scan line, 1-16 (default 3)\n"
        "  --fullscreen          window: start full screen\n"
        "  --volume N            window: sound volume 0-100 (default 70)\n"
        "  --record FILE         window: write the keys and joystick played as a script\n"
        "  --window-shot FILE    window: save the last picture the window showed as a PNG at the "
        "end\n"
        "  --help                this text\n\n";
    h += kScriptHelp;
    h += "  Key names: " + std::string(kKeyNamesHelp) + ".\n";
    h += "  Relative file names in shot and compare are relative to the current folder.\n\n"
         "Exit status: the program's own; 0 when the script ends first; 2 for a bad option, script "
         "or\n"
         "output file; 3 for a failed expect, waitfor, compare, waitexit or --max-time.\n";
    return h;
}

}  // namespace host
