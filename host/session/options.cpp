// Parsing the host options and writing --help, both from the table of options.
#include "host/session/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/base/duration.h"
#include "host/base/errors.h"
#include "host/base/key_names.h"
#include "host/script/script.h"
#include "host/session/controls.h"

#ifndef ARCADE_VERSION
#error "ARCADE_VERSION: the project's version, set by CMake"
#endif

namespace host {

namespace {

// Turns command-line arguments into Options and writes the help text, both driven by kOptions.
// parse_args splits an argument into name and value, finds its table row and passes both to take,
// which parses the value by the row's kind and stores it through the row's member pointer. Errors
// in the arguments leave through fail_usage and do not return here; try_parse_options runs the
// same parse inside catch_usage. The help is put together from the tables of options, commands and
// controls, so a new row shows up there too.
[[noreturn]] void bad(const std::string& what) {
    fail_usage(what + " (see --help)");
}

// The result points into kOptions, so its address identifies the option. parse_args relies on this
// to notice repeats, and "-h" together with "--help" counts as one.
const OptionInfo* find_option(std::string_view name) {
    if (name == "-h") name = "--help";  // the usual short form
    for (const auto& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

std::string file_name(std::string_view name, std::string_view v) {
    if (v.empty()) bad(std::string(name) + ": expected a file name, not an empty one");
    return std::string(v);
}

int int_in(std::string_view name, std::string_view v, int lo, int hi) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // from_chars stops at the first character that is no digit, so "12x" converts but fails the
    // test on `end`; a number too large for int sets `ec`. Both bounds are allowed values.
    if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi)
        bad(std::string(name) + ": expected a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi) + ", not '" + std::string(v) + "'");
    return n;
}

double factor(std::string_view name, std::string_view v) {
    // strtod, not from_chars: the browser build's standard library has no from_chars for double.
    const std::string text(v);
    char* end = nullptr;
    // Decimal digits and a point only: strtod alone would also take "0x10" or "1e1".
    const bool decimal = !text.empty() && text.find_first_not_of("0123456789.") == text.npos;
    // When the text is not decimal, `end` stays null and the test below refuses it without a
    // conversion. That covers the empty text as well.
    const double d = decimal ? std::strtod(text.c_str(), &end) : 0;
    // The test on `end` catches what the character filter lets through: for "1.2.3" strtod stops
    // after "1.2", and for "." it converts nothing.
    if (end != text.c_str() + text.size() || !(d >= 0.01 && d <= 100))
        bad(std::string(name) + ": expected a factor from 0.01 to 100, not '" + std::string(v) +
            "'");
    return d;
}

pc::StartMode start_mode(std::string_view name, std::string_view v) {
    if (v == "80") return pc::StartMode::Colour80;
    if (v == "40") return pc::StartMode::Colour40;
    if (v == "mono") return pc::StartMode::Monochrome;
    bad(std::string(name) + ": expected 80, 40 or mono, not '" + std::string(v) + "'");
}

// `text` broken at blanks into lines of at most `width` characters, the later ones after `indent`.
std::string wrapped(const std::string& text, const std::string& indent, std::size_t width = 100) {
    std::string out, line;
    std::size_t from = 0;
    while (from < text.size()) {
        // The search starts one past `from`, because `from` is itself the blank before the word
        // after the first round. Blanks at the start of the text become words of their own, so an
        // indented first line keeps its indent.
        auto blank = text.find(' ', from + 1);
        if (blank == std::string::npos) blank = text.size();
        const auto word = text.substr(from, blank - from);  // with the blank before it
        // With a width of 80, a line of 76 and " game" make 81, so the word moves down and its
        // blank gives way to the indent. A word wider than the line is never split; it stands on a
        // line of its own.
        if (!line.empty() && line.size() + word.size() > width) {
            out += line + "\n";
            line = indent + word.substr(1);
        } else {
            line += word;
        }
        from = blank;
    }
    // The last line is still pending when the loop ends; an empty text gives just a newline.
    return out + line + "\n";
}

// "a, b and c", with `last` before the last.
std::string listed(const std::vector<std::string_view>& names, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // At most one of the two separators applies to a name, and none to the first: one name
        // stands alone, two give "a and b", three "a, b and c".
        if (i > 0 && i + 1 < names.size()) text += ", ";
        if (i > 0 && i + 1 == names.size()) text.append(" ").append(last).append(" ");
        text += names[i];
    }
    return text;
}

// How each kind of value is written in --help, and the alternative of OptionField that holds it.
struct ValueKindInfo {
    std::string_view placeholder;
    std::size_t field;
};
// In the order of ValueKind.
// placeholder, OptionField alternative
constexpr std::array<ValueKindInfo, 8> kValueKinds{{
    {"", 0},
    {"FILE", 1},
    {"FILE", 1},
    {"HH:MM:SS", 2},
    {"DURATION", 3},
    {"MODE", 4},
    {"F", 5},
    {"N", 6},
}};

constexpr const ValueKindInfo& kind_info(ValueKind kind) {
    return kValueKinds[static_cast<std::size_t>(kind)];
}

// Checked when compiling: each row's member pointer has the type its kind stores, or the std::get
// in field() and file_of would throw at run time. Whole ranges must not be reversed, and names
// must differ because find_option returns the first match.
static_assert([] {
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (kOptions[i].field.index() != kind_info(kOptions[i].kind).field) return false;
        if (kOptions[i].kind == ValueKind::Whole && kOptions[i].low > kOptions[i].high)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kOptions[j].name == kOptions[i].name) return false;
    }
    return true;
}());

template <class T>
T& field(Options& o, const OptionInfo& option) {
    // T has to be the type of the row's member; each case in take names the one that belongs to
    // its kind.
    return o.*std::get<T Options::*>(option.field);
}

// Stores the option's value (empty for a switch) in `o`, parsed as its kind says.
void take(Options& o, const OptionInfo& option, std::string_view v) {
    const auto name = option.name;
    switch (option.kind) {
        case ValueKind::Switch:
            field<bool>(o, option) = true;
            return;
        case ValueKind::InputFile:
        case ValueKind::OutputFile:
            field<std::string>(o, option) = file_name(name, v);
            return;
        case ValueKind::TimeOfDay: {
            auto t = parse_time_of_day(v);
            // bad does not return, so the value is read below only when there is one.
            if (!t) bad(std::string(name) + ": expected HH:MM:SS, not '" + std::string(v) + "'");
            field<std::optional<std::uint32_t>>(o, option) = *t;
            return;
        }
        case ValueKind::Duration: {
            const auto d = parse_duration(v);
            // Asked before `clocks`, so that a well-formed but too long duration gets its own
            // message and not the one about the expected form.
            if (d.too_long)
                bad(std::string(name) + ": '" + std::string(v) + "' is " +
                    std::string(kDurationTooLong));
            if (!d.clocks)
                bad(std::string(name) + ": expected a duration such as 90s or 1500ms, not '" +
                    std::string(v) + "'");
            field<std::optional<std::uint64_t>>(o, option) = *d.clocks;
            return;
        }
        case ValueKind::Mode:
            field<pc::StartMode>(o, option) = start_mode(name, v);
            return;
        case ValueKind::Factor:
            field<double>(o, option) = factor(name, v);
            return;
        case ValueKind::Whole:
            field<int>(o, option) = int_in(name, v, option.low, option.high);
            return;
    }
}

Options parse_args(const std::vector<std::string_view>& args) {
    Options o;
    std::vector<const OptionInfo*> given;
    std::vector<std::string_view> window_only;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::string_view value;
        bool has_value = false;
        // Splits at the first '=', so "--record=a=b" gives the value "a=b". Without the two dashes
        // nothing is split: "-h=x" is looked up whole and is unknown.
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            // The value is cut out first, since the next line shortens the view both come from.
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        const auto* option = find_option(name);
        if (!option) bad("unknown option '" + std::string(args[i]) + "'");
        // Given twice, one of the two would be dropped without a word.
        if (std::find(given.begin(), given.end(), option) != given.end())
            bad(std::string(option->name) + " is given more than once");
        given.push_back(option);
        const bool takes_value = option->kind != ValueKind::Switch;
        // `has_value` and not an empty `value` decides, so a switch followed by a bare "=" is
        // refused too.
        if (!takes_value && has_value) bad(std::string(name) + " takes no value");
        if (takes_value && !has_value) {
            if (i + 1 >= args.size()) bad(std::string(name) + " needs a value");
            // Moving `i` on keeps the loop from reading the value as an option. The next argument
            // is taken whatever it looks like, even with leading dashes.
            value = args[++i];
        }
        take(o, *option, value);
        if (option->host == OptionHost::Window) window_only.push_back(option->name);
    }
    // Waits until all arguments are read, because --headless may come after the window options it
    // conflicts with. All of them are named in one message.
    if (o.headless && !window_only.empty()) {
        const auto names = listed(window_only, "and");
        bad(names + (window_only.size() == 1 ? " needs" : " need") + " the window, not --headless");
    }
    return o;
}

}  // namespace

std::string_view option_value(const OptionInfo& option) {
    return kind_info(option.kind).placeholder;
}

std::string file_of(const Options& o, const OptionInfo& option) {
    // Other kinds hold no std::string member, and std::get would throw for them; they give an
    // empty name instead.
    if (option.kind != ValueKind::InputFile && option.kind != ValueKind::OutputFile) return {};
    return o.*std::get<std::string Options::*>(option.field);
}

std::string option_usage(const OptionInfo& option) {
    std::string usage(option.name);
    if (const auto value = option_value(option); !value.empty()) usage.append(" ").append(value);
    return usage;
}

std::string option_meaning(const OptionInfo& option) {
    return (option.host == OptionHost::Window ? "window: " : "") + std::string(option.meaning);
}

Options parse_options(int argc, const char* const* argv) {
    // Skips the program's name in argv[0], so `argc` must be at least 1.
    return parse_args(std::vector<std::string_view>(argv + 1, argv + argc));
}

Parsed<Options> try_parse_options(const std::vector<std::string>& args) {
    return catch_usage([&] { return parse_args({args.begin(), args.end()}); });
}

std::string help_text(const Description& info) {
    std::string h;
    h += std::string(info.name) + ": " + std::string(info.summary) + "\n\n";
    h += "Usage: " + std::string(info.name) + " [options]\n";
    h += "Without options the game starts in a window, as on the machine it was made for.\n\n";
    h += "Keys:\n" + keys_help(info) + "\n";
    h += "Options:\n";
    for (const auto& option : kOptions) {
        auto usage = option_usage(option);
        // Usages are padded to 20, and two more blanks follow: one of 12 characters has 10 blanks
        // before its meaning, one of 25 has 3.
        usage.resize(std::max<std::size_t>(usage.size() + 1, 20), ' ');
        h.append("  ").append(usage).append("  ").append(option_meaning(option)).append("\n");
    }
    h.append("\n").append(script_help());
    h += wrapped(std::string("  Key names: ").append(key_names_text()).append("."), "    ");
    h += "  Relative file names in shot and compare are relative to the current folder.\n\n";
    h += wrapped(std::string("Exit status: ").append(exit_status_help()), "");
    return h;
}

std::string exit_status_help() {
    // The list of checks comes from the `check` flag in kCommands, so a new checking command is
    // named here by itself. --max-time is no command but ends with the same status, hence it is
    // added by hand.
    std::vector<std::string_view> checks;
    for (const auto& c : kCommands)
        if (c.check) checks.push_back(c.name);
    checks.push_back("--max-time");
    return "the program's own; 0 when the script ends first; " + std::to_string(kStatusError) +
           " when an error stops the program; " + std::to_string(kStatusUsage) +
           " for a bad option, script or output file; " + std::to_string(kStatusCheck) +
           " for a failed " + listed(checks, "or") + "; " + std::to_string(kStatusDisplay) +
           " when the window's display goes away; " + std::to_string(kStatusSignalBase) +
           " + N when SIGINT or SIGTERM (signal N) ends the run, its outputs finished, headless or"
           " in the window.";
}

std::string keys_help(const Description& info) {
    // Terminal-wide: at most 80 columns, each line's rest indented under its start.
    constexpr std::size_t kWidth = 80;
    std::string h;
    for (const auto& line : key_lines(info)) h += wrapped("  " + line, "    ", kWidth);
    h += wrapped(
        "  Pause (or Ctrl+Num Lock) holds the game until the next key: the picture stays, the "
        "sound stops",
        "    ", kWidth);
    h += wrapped(
        "  window: F11 or Alt+Enter full screen, F12 saves the picture as seen (4:3, at the "
        "size shown) as a PNG in the current folder, Ctrl+- and Ctrl+= (or the volume keys) "
        "the volume",
        "    ", kWidth);
    h += "  moves in time and watching, in the window and the page:\n";
    // The 19 blanks are the 4 put before each line plus the 15 of the name column in
    // controls_help, so wrapped help text lines up under its start. Changing one of these widths
    // means changing the others.
    for (const auto& line : controls_help())
        h += wrapped("    " + line, std::string(19, ' '), kWidth);
    return h;
}

std::string version_text(const Description& info) {
    return std::string(info.name) + " " + ARCADE_VERSION + "\n";
}

// An empty result means there is nothing to say. Any one of a script, a watched run or a time
// limit is enough to silence the notice.
std::string start_notice(const Options& o) {
    // A watched run ends headless where the recording ends.
    if (o.headless && o.script.empty() && o.watch.empty() && !o.max_time)
        return "headless without --script or --max-time: runs until the program ends";
    return {};
}

}  // namespace host
