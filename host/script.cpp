// Parser of the input script language.
#include "host/script.h"

#include "host/duration.h"
#include "host/errors.h"
#include "host/key_names.h"
#include "host/output_file.h"
#include "pc/clock.h"

namespace host {

// Turns the text of an input script into a Script: a list of commands with their line numbers, and
// an optional start time. Parsing checks everything a command states before anything runs, and the
// first mistake ends it with a message that names file and line. parse_script cuts the text into
// lines and gives each its own LineParser, which is consumed from the left as the branch for the
// command takes its arguments. What a branch leaves over is refused, except after type, which
// takes the rest of the line as it stands.
const std::string_view kScriptHelp =
    "Script commands (one a line, # starts a comment line):\n"
    "  time HH:MM:SS          time of day at start (only before anything that passes time)\n"
    "  wait DURATION          e.g. 500ms, 1.5s\n"
    "  press KEY              down, up 50 ms later; the next command follows 50 ms after that\n"
    "  down KEY | up KEY      a key goes down or up\n"
    "  type TEXT              the rest of the line, a press per character (\\n Enter, \\\\ "
    "backslash)\n"
    "  waitfor \"TEXT\" [TIMEOUT] until TEXT is on the screen (default 60s)\n"
    "  expect \"TEXT\"          fails unless TEXT is on the screen now\n"
    "  shot FILE.png          saves the native picture\n"
    "  compare FILE.png       fails unless the native picture equals FILE.png\n"
    "  stick X Y              joystick A position, 0..255 each\n"
    "  button down|up         joystick A button\n"
    "  monkey KEYS DURATION SEED  random presses of KEYS (A,B,...) for DURATION from SEED\n"
    "  waitexit [TIMEOUT]     until the program ends by itself (default 60s)\n";

namespace {

// A cursor over one line. The reading methods take what they need off the front of rest_, so the
// order of calls is the order of arguments on the line.
class LineParser {
  public:
    LineParser(const std::string& file, int line, std::string_view rest)
        : file_(file), line_(line), rest_(rest) {}

    // Does not return, so callers go on to use a value such as *k with no further check.
    [[noreturn]] void error(const std::string& what) const {
        fail_usage(file_ + ":" + std::to_string(line_) + ": " + what);
    }

    // Leaves the blank that ended the word in place, which type relies on to tell its separator
    // from its text. At the end of the line the result is empty. The view points into the script's
    // text and copies nothing.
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
            error("unknown key '" + std::string(name) + "'; expected one of " +
                  std::string(kKeyNamesHelp));
        return *k;
    }
    std::uint64_t duration(std::string_view text) {
        auto d = parse_duration(text);
        if (!d)
            error("bad duration '" + std::string(text) +
                  "'; expected a number and ms or s, e.g. 500ms or 1.5s");
        return *d;
    }
    // Takes digits alone: "-1" and "+5" are refused, while "007" reads as 7. Both bounds are
    // inclusive.
    int number(std::string_view text, int lo, int hi, std::string_view what) {
        int v = 0;
        bool ok = !text.empty() && text.size() < 10;
        for (char c : text) {
            ok = ok && c >= '0' && c <= '9';
            v = v * 10 + (c - '0');
        }
        if (!ok || v < lo || v > hi)
            error("bad " + std::string(what) + " '" + std::string(text) + "'; expected " +
                  std::to_string(lo) + " to " + std::to_string(hi));
        return v;
    }
    // "TEXT" with \" and \\ inside.
    std::string quoted() {
        // A backslash makes the next character literal, whatever it is, so \n here is the letter
        // n, unlike in type. What follows the closing quote stays in rest_: after waitfor "OK" 5s
        // has its text, " 5s" is left for the timeout.
        skip_blanks();
        if (rest_.empty() || rest_.front() != '"') error("expected \"TEXT\" in double quotes");
        std::string out;
        for (std::size_t i = 1; i < rest_.size(); ++i) {
            char c = rest_[i];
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
    std::string_view rest() const { return rest_; }

  private:
    void skip_blanks() {
        while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t'))
            rest_.remove_prefix(1);
    }
    // A reference: the file name must outlive the parser.
    const std::string& file_;
    int line_;
    std::string_view rest_;
};

// Decodes first and checks after, so a character no key can type is refused while parsing and not
// in the middle of a run. A backslash before a character other than n or t gives that character,
// and one that ends the line stands for itself: a\nb becomes three characters, with Enter in the
// middle.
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

// Kept by hand beside the branches of parse_script and kScriptHelp: a new command belongs in all
// three.
constexpr std::string_view kCommandNames =
    "time, wait, press, down, up, type, waitfor, expect, shot, compare, stick, button, monkey, "
    "waitexit";

}  // namespace

Script parse_script(std::string_view text, const std::string& file) {
    Script script;
    script.file = file;
    bool time_passed = false;
    int line_no = 0;
    while (!text.empty()) {
        ++line_no;
        auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        // A last line without a newline needs its own case: npos + 1 wraps to 0, so nothing would
        // be removed and the loop would not end.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        LineParser p(file, line_no, line);
        auto name = p.word();
        // Skipped lines have been counted already, so messages keep the file's own numbering. A #
        // counts only at the start of the first word; later in a line it is an ordinary character.
        if (name.empty() || name.front() == '#') continue;

        Command c;
        c.line = line_no;
        if (name == "time") {
            auto t = p.need_word("HH:MM:SS");
            auto s = parse_time_of_day(t);
            if (!s) p.error("bad time '" + std::string(t) + "'; expected HH:MM:SS, e.g. 07:30:00");
            // A time after down or stick is still accepted, since those pass no time; a second
            // time is not.
            if (time_passed || script.start_time)
                p.error("time must come once, before any command that passes time");
            p.end();
            script.start_time = *s;
            // The start time belongs to the script as a whole, so no command is stored for it.
            continue;
        } else if (name == "wait") {
            c.op = Op::Wait;
            c.duration = p.duration(p.need_word("a duration"));
        } else if (name == "press" || name == "down" || name == "up") {
            c.op = name == "press" ? Op::Press : name == "down" ? Op::Down : Op::Up;
            c.keys.push_back(p.key(p.need_word("a key name")));
        } else if (name == "type") {
            c.op = Op::Type;
            auto r = p.rest();
            // Only one blank goes, so further ones are typed: two blanks before A type a space and
            // then A.
            if (!r.empty()) r.remove_prefix(1);  // the one blank after the command
            c.text = unescape_typed(p, r);
            // Stored here because rest() consumes nothing, and p.end() below would refuse the text
            // as left over. For the same reason time_passed has to be set here too.
            script.commands.push_back(std::move(c));
            time_passed = true;
            continue;
        } else if (name == "waitfor" || name == "expect") {
            c.op = name == "waitfor" ? Op::WaitFor : Op::Expect;
            c.text = p.quoted();
            c.duration = pc::clocks_from_ms(kDefaultWaitTimeoutMs);
            // Only waitfor reads a timeout; one written after expect is left over and refused by
            // p.end().
            if (c.op == Op::WaitFor && !p.at_end()) c.duration = p.duration(p.word());
        } else if (name == "shot" || name == "compare") {
            c.op = name == "shot" ? Op::Shot : Op::Compare;
            c.text = std::string(p.need_word("a file name ending in .png"));
            if (!c.text.ends_with(".png"))
                p.error("expected a file name ending in .png, not '" + c.text + "'");
        } else if (name == "stick") {
            c.op = Op::Stick;
            c.x = p.number(p.need_word("X (0 to 255)"), 0, 255, "X");
            c.y = p.number(p.need_word("Y (0 to 255)"), 0, 255, "Y");
        } else if (name == "button") {
            c.op = Op::Button;
            auto w = p.need_word("down or up");
            if (w != "down" && w != "up")
                p.error("expected down or up, not '" + std::string(w) + "'");
            c.down = w == "down";
        } else if (name == "monkey") {
            c.op = Op::Monkey;
            auto list = p.need_word("keys separated by commas");
            // The list is a single word, so it cannot hold blanks. Repeated keys are kept: A,A,B
            // gives three entries.
            while (!list.empty()) {
                auto comma = list.find(',');
                c.keys.push_back(p.key(list.substr(0, comma)));
                list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
            }
            c.duration = p.duration(p.need_word("a duration"));
            auto seed = p.need_word("a seed (a whole number)");
            c.seed = static_cast<std::uint64_t>(p.number(seed, 0, 999'999'999, "seed"));
        } else if (name == "waitexit") {
            c.op = Op::WaitExit;
            c.duration = pc::clocks_from_ms(kDefaultWaitTimeoutMs);
            if (!p.at_end()) c.duration = p.duration(p.word());
        } else {
            p.error("unknown command '" + std::string(name) + "'; expected one of " +
                    std::string(kCommandNames));
        }
        p.end();
        // The commands named here act at the current moment. A new one that takes no time must be
        // added, or a time line after it is refused.
        if (c.op != Op::Down && c.op != Op::Up && c.op != Op::Stick && c.op != Op::Button &&
            c.op != Op::Shot && c.op != Op::Compare && c.op != Op::Expect)
            time_passed = true;
        script.commands.push_back(std::move(c));
    }
    return script;
}

// The path serves twice: to open the file and as the name in error messages.
Script load_script(const std::string& path) {
    return parse_script(read_file(path, "script", kMaxScriptBytes), path);
}

}  // namespace host
