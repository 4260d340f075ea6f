// Parser of the input script language.
#include "host/script/script.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "host/base/duration.h"
#include "host/base/errors.h"
#include "host/base/key_names.h"
#include "host/outputs/output_file.h"
#include "host/share/share_link.h"
#include "pc/clock.h"

namespace host {

namespace {

// Turns script text into a Script, and fetches that text from a file or a share link. parse_script
// cuts the text into lines and gives each to a LineParser, a cursor that drops from the front what
// it has read. The first word picks a row of kCommands, whose args tell read_arg, in written
// order, which field of the Command to fill; end() then refuses leftovers. The help text is built
// from the same table. script_length must keep step with how ScriptPlayer::run spends time.
class LineParser {
  public:
    LineParser(const std::string& file, int line, std::string_view rest)
        : file_(file), line_(line), rest_(rest) {}

    [[noreturn]] void error(const std::string& what) const {
        fail_usage(file_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Gives an empty view at the end of the line. The blank that ends the word stays in rest_, and
    // take_rest counts on finding it there.
    std::string_view word() {
        skip_blanks();
        auto end = rest_.find_first_of(" \t");
        auto w = rest_.substr(0, end);
        rest_.remove_prefix(w.size());
        return w;
    }
    std::string_view need_word(std::string_view what) {
        auto w = word();
        if (w.empty()) error("expected " + std::string(what));
        return w;
    }
    bool at_end() {
        skip_blanks();
        return rest_.empty();
    }
    void end() {
        if (!at_end()) error("unexpected '" + std::string(rest_) + "' at the end of the line");
    }

    pc::Scan key(std::string_view name) {
        auto k = key_from_name(name);
        if (!k)
            error("unknown key '" + std::string(name) + "'; expected one of " + key_names_text());
        return *k;
    }
    std::uint64_t duration(std::string_view text) {
        const auto d = parse_duration(text);
        if (d.too_long)
            error("duration '" + std::string(text) + "' is " + std::string(kDurationTooLong));
        if (!d.clocks)
            error("bad duration '" + std::string(text) +
                  "'; expected a number and ms or s, e.g. 500ms or 1.5s");
        return *d.clocks;
    }
    std::uint64_t number(std::string_view text, std::uint64_t lo, std::uint64_t hi,
                         std::string_view what) {
        std::uint64_t v = 0;
        const auto* end = text.data() + text.size();
        auto [stop, ec] = std::from_chars(text.data(), end, v);  // digits only, no sign
        // Both limits are allowed values. For X, 12a fails as parsing stops short of the end, 300
        // fails as it is above 255, and a number beyond 64 bits fails through ec.
        if (text.empty() || stop != end || ec != std::errc() || v < lo || v > hi)
            error("bad " + std::string(what) + " '" + std::string(text) + "'; expected " +
                  std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }
    // "TEXT" with \" and \\ inside.
    std::string quoted() {
        skip_blanks();
        if (rest_.empty() || rest_.front() != '"') error("expected \"TEXT\" in double quotes");
        std::string out;
        for (std::size_t i = 1; i < rest_.size(); ++i) {
            char c = rest_[i];
            // A backslash takes the next character as it stands, so \" gives a quote and \n gives
            // the letter n, unlike in unescape_typed.
            if (c == '\\' && i + 1 < rest_.size()) {
                out += rest_[++i];
            } else if (c == '"') {
                rest_.remove_prefix(i + 1);
                if (out.empty()) error("expected a text that is not empty");
                return out;
            } else {
                out += c;
            }
        }
        error("the closing \" is missing");
    }
    // The rest of the line after the one blank that ends the command's name.
    std::string_view take_rest() {
        auto r = rest_;
        // Drops one blank only: when two blanks stand between type and the letter a, the text
        // typed is a blank and then a.
        if (!r.empty()) r.remove_prefix(1);
        rest_ = {};
        return r;
    }

  private:
    void skip_blanks() {
        while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t'))
            rest_.remove_prefix(1);
    }
    const std::string& file_;
    int line_;
    std::string_view rest_;
};

// Reads \n as Enter and \t as a tab; any other character after a backslash stands for itself, and
// so does a backslash that ends the text. Each result must have a key, since
// ScriptPlayer::queue_typing uses the answer of key_for_char without testing it.
std::string unescape_typed(LineParser& p, std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            c = n == 'n' ? '\n' : n == 't' ? '\t' : n;
        }
        if (!key_for_char(c)) p.error(std::string("cannot type the character '") + c + "'");
        out += c;
    }
    if (out.empty()) p.error("expected the text to type");
    return out;
}

// command_info uses an Op as the index into kCommands, so a row out of place would give a command
// another's flags. This stops the build instead; insert an Op and its row at the same position.
static_assert([] {
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        if (kCommands[i].op != static_cast<Op>(i)) return false;
    return true;
}());

std::string_view arg_usage(Arg a) {
    switch (a) {
        case Arg::None:
            return "";
        case Arg::TimeOfDay:
            return "HH:MM:SS";
        case Arg::Duration:
            return "DURATION";
        case Arg::Timeout:
            return "[TIMEOUT]";
        case Arg::Key:
            return "KEY";
        case Arg::Keys:
            return "KEYS";
        case Arg::Typed:
            return "TEXT";
        case Arg::Quoted:
            return "\"TEXT\"";
        case Arg::Png:
            return "FILE.png";
        case Arg::X:
            return "X";
        case Arg::Y:
            return "Y";
        case Arg::DownUp:
            return "down|up";
        case Arg::Seed:
            return "SEED";
    }
    return "";
}

const CommandInfo* find_command(std::string_view name) {
    for (const auto& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

std::string command_names() {
    std::string names;
    for (const auto& c : kCommands) names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

// Some kinds share a field: Typed, Quoted and Png write text, Duration and Timeout write duration,
// Key and Keys append to keys. A command whose row names two kinds for text or duration would keep
// only the later one.
void read_arg(LineParser& p, Arg a, Command& c) {
    switch (a) {
        case Arg::None:
            return;
        case Arg::TimeOfDay: {
            auto t = p.need_word("HH:MM:SS");
            auto s = parse_time_of_day(t);
            if (!s) p.error("bad time '" + std::string(t) + "'; expected HH:MM:SS, e.g. 07:30:00");
            c.seconds = *s;
            return;
        }
        case Arg::Duration:
            c.duration = p.duration(p.need_word("a duration"));
            return;
        case Arg::Timeout:
            // Being optional, a timeout works only as the last argument: waitfor with nothing
            // after its text gets 60000 ms, and a word that does follow must be a valid duration.
            c.duration =
                p.at_end() ? pc::clocks_from_ms(kDefaultWaitTimeoutMs) : p.duration(p.word());
            return;
        case Arg::Key:
            c.keys.push_back(p.key(p.need_word("a key name")));
            return;
        case Arg::Keys:
            // For A,B the first round takes A and drops it with the comma; the second finds no
            // comma, takes B whole and empties the list. The list is one word, so a blank after a
            // comma ends it.
            for (auto list = p.need_word("keys separated by commas"); !list.empty();) {
                auto comma = list.find(',');
                c.keys.push_back(p.key(list.substr(0, comma)));
                list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
            }
            return;
        case Arg::Typed:
            c.text = unescape_typed(p, p.take_rest());
            return;
        case Arg::Quoted:
            c.text = p.quoted();
            return;
        case Arg::Png:
            c.text = std::string(p.need_word("a file name ending in .png"));
            // actual_path in the player cuts four characters off this name and relies on this
            // check. Case counts: .PNG is refused.
            if (!c.text.ends_with(".png"))
                p.error("expected a file name ending in .png, not '" + c.text + "'");
            return;
        case Arg::X:
            c.x = static_cast<int>(p.number(p.need_word("X (0 to 255)"), 0, 255, "X"));
            return;
        case Arg::Y:
            c.y = static_cast<int>(p.number(p.need_word("Y (0 to 255)"), 0, 255, "Y"));
            return;
        case Arg::DownUp: {
            auto w = p.need_word("down or up");
            if (w != "down" && w != "up")
                p.error("expected down or up, not '" + std::string(w) + "'");
            c.down = w == "down";
            return;
        }
        case Arg::Seed:
            c.seed = p.number(p.need_word("a seed (a whole number)"), 0, 999'999'999, "seed");
            return;
    }
}

}  // namespace

std::string command_usage(const CommandInfo& command) {
    std::string usage(command.name);
    for (Arg a : command.args)
        if (a != Arg::None) usage.append(" ").append(arg_usage(a));
    return usage;
}

std::string script_help() {
    std::string h = "Script commands (one a line, # starts a comment line):\n";
    for (const auto& c : kCommands) {
        auto usage = command_usage(c);
        // Pads to 22 columns so that the help texts line up: mark grows from 4 to 22. The 24
        // characters of waitfor's usage exceed that and become 25, so a gap remains.
        usage.resize(std::max<std::size_t>(usage.size() + 1, 22), ' ');
        h += "  " + usage + " " + std::string(c.help);
        for (Arg a : c.args)
            if (a == Arg::Timeout)
                h += " (default " + format_duration_ms(kDefaultWaitTimeoutMs) + ")";
        h += "\n";
    }
    return h;
}

Script parse_script(std::string_view text, const std::string& file) {
    Script script;
    script.file = file;
    // Editors that write UTF-8 may put a byte-order mark first; it is no part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool time_passed = false;
    int line_no = 0;
    while (!text.empty()) {
        ++line_no;
        auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        // A last line without a newline is taken whole, and a newline at the very end of the text
        // adds no further line.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        LineParser p(file, line_no, line);
        // Comes before the comment test, so a NUL byte is refused in a comment line too. Columns
        // count bytes from 1.
        if (const auto nul = line.find('\0'); nul != std::string_view::npos)
            p.error("a NUL byte at column " + std::to_string(nul + 1) +
                    "; a script is text, one command a line");
        auto name = p.word();
        // Skipped lines were counted already, so later messages keep the right line number.
        if (name.empty() || name.front() == '#') continue;

        const auto* info = find_command(name);
        if (!info)
            p.error("unknown command '" + std::string(name) + "'; expected one of " +
                    command_names());
        Command c;
        c.op = info->op;
        c.line = line_no;
        for (Arg a : info->args) read_arg(p, a, c);
        p.end();
        if (c.op == Op::Time) {
            // A time line may follow commands that pass no time, such as down, but neither a wait
            // nor another time line.
            if (time_passed || script.start_time)
                p.error("time must come once, before any command that passes time");
            script.start_time = c.seconds;
            continue;
        }
        time_passed = time_passed || info->passes_time;
        script.commands.push_back(std::move(c));
    }
    return script;
}

Parsed<Script> try_parse_script(std::string_view text, const std::string& file) {
    return catch_usage([&] { return parse_script(text, file); });
}

std::optional<std::uint64_t> script_length(const Script& script) {
    std::uint64_t length = 0;
    // Down for 50 ms and a gap of 50 ms, 100 ms in all. ScriptPlayer::run moves due_ by the same
    // amount, so typing abc counts as 300 ms in both places.
    const std::uint64_t press = 2 * pc::clocks_from_ms(kPressHoldMs);
    for (const auto& c : script.commands) {
        switch (c.op) {
            case Op::Wait:
            case Op::Monkey:
                length += c.duration;
                break;
            case Op::Press:
                length += press;
                break;
            case Op::Type:
                length += press * c.text.size();
                break;
            case Op::WaitFor:
            case Op::WaitExit:
            case Op::Rewind:
            case Op::Back:
                return std::nullopt;
            case Op::Time:
            case Op::Down:
            case Op::Up:
            case Op::Expect:
            case Op::Shot:
            case Op::Compare:
            case Op::Stick:
            case Op::Button:
            case Op::Mark:
            case Op::TakeOver:
                break;
        }
    }
    return length;
}

ScriptSource read_script_source(const std::string& source, std::string_view game) {
    std::error_code ec;
    const bool file = std::filesystem::exists(source, ec);
    ScriptSource s{file ? read_file(source, "script", kMaxScriptBytes) : source, source,
                   !file && is_share_link(source)};
    if (!file && !s.link) s.text = read_file(source, "script", kMaxScriptBytes);  // says why not
    auto word = std::string_view(s.text);
    // In text of blanks only the search gives npos, which min turns into the full size, leaving an
    // empty word; on the next line npos + 1 wraps to 0 and keeps it empty.
    word.remove_prefix(std::min(word.size(), word.find_first_not_of(" \t\r\n")));
    word = word.substr(0, word.find_last_not_of(" \t\r\n") + 1);
    if (!is_share_link(word)) return s;
    auto decoded = decode_share_link(word, game, kMaxScriptBytes);
    if (!decoded.value) fail_usage((s.link ? "the share link" : source) + ": " + decoded.error);
    if (s.link) s.file = "the share link";
    // word looks into s.text, so this assignment must come after its last use.
    s.text = std::move(*decoded.value);
    return s;
}

Script load_script(const std::string& source, std::string_view game) {
    auto s = read_script_source(source, game);
    return parse_script(s.text, s.file);
}

}  // namespace host
