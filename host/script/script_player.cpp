// Running script commands at the machine's retraces.
#include "host/script/script_player.h"

#include <sys/stat.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <tuple>
#include <utility>

#include "host/base/duration.h"
#include "host/base/errors.h"
#include "host/base/key_names.h"
#include "host/outputs/output_file.h"
#include "host/outputs/png.h"
#include "host/script/screen_text.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

namespace {

// Plays a parsed script against the machine whenever on_retrace is called. Commands put timed key
// events in queue_, or leave a Monkey or Typing that adds events as their time comes, and
// on_retrace gives the machine those that are due before it runs the next command. due_ is the
// script's own clock, the time from which commands[next_] may run; went_back shifts it along with
// the other pending times when the machine goes back. The constructor reads golden pictures and
// checks output files, so that a bad file stops the run before it starts.
std::string actual_path(const std::string& golden) {
    return golden.substr(0, golden.size() - 4) + ".actual.png";
}

// A file as the system knows it, so that two names of one golden picture read it once.
using FileIdentity = std::tuple<dev_t, ino_t, std::string>;
// Paths such as a.png and ./a.png share a device and inode, so they give equal keys. When stat
// fails the path itself is the key, which keeps different missing files apart.
FileIdentity file_identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return {st.st_dev, st.st_ino, {}};
    return {0, 0, path};  // read_png says why it cannot be read
}

// Advances the caller's state and returns a mix of it; the unsigned arithmetic is meant to wrap. A
// seed fixes the whole sequence, so changing this, or the number or order of draws, changes what
// existing monkey scripts do.
std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The gap before a monkey's next press or release: 20 to 399 ms.
std::uint64_t monkey_gap(std::uint64_t& state) {
    return pc::clocks_from_ms(20 + splitmix(state) % 380);
}

// Works on a copy of each row. Blanks and dots at a row's end are cut, a period that was really
// there included, and a row of nothing else is left out: "SCORE 10.." shows as "SCORE 10".
std::string describe_rows(const std::vector<std::string>& rows) {
    std::string out;
    for (auto r : rows) {
        std::replace(r.begin(), r.end(), kUnreadable, '.');
        auto last = r.find_last_not_of(" .");
        if (last == std::string::npos) continue;
        out += "\n  | " + r.substr(0, last + 1);
    }
    return out.empty() ? "\n  (no text on the screen)" : "\n  screen text ('.' unreadable):" + out;
}

}  // namespace

ScriptPlayer::ScriptPlayer(Script script, bool update_golden)
    : script_(std::move(script)), update_golden_(update_golden) {
    golden_of_.resize(script_.commands.size(), 0);
    std::map<FileIdentity, std::size_t> read;  // golden file -> goldens_ index
    std::size_t pixels = 0;
    for (std::size_t i = 0; i < script_.commands.size(); ++i) {
        const auto& c = script_.commands[i];
        if (c.op == Op::Shot || (c.op == Op::Compare && update_golden_))
            check_writable(c.text, "picture");
        if (c.op != Op::Compare || update_golden_) continue;
        // The current size is the index a new picture will get, so push_back must follow for an
        // added entry before the next lookup. A repeated file only reuses the index.
        const auto [at, added] = read.try_emplace(file_identity(c.text), goldens_.size());
        golden_of_[i] = at->second;
        if (!added) continue;
        goldens_.push_back(read_png(c.text, kMaxGoldenBytes, kMaxGoldenSide));
        pixels += goldens_.back().pixels.size();
        if (pixels > kMaxGoldenPixels)
            fail_usage(script_.file + ":" + std::to_string(c.line) + ": compare: the golden " +
                       "pictures so far hold more than " + std::to_string(kMaxGoldenPixels) +
                       " pixels together; refused");
    }
}

void ScriptPlayer::queue(std::uint64_t time, bool down, pc::Scan scan) {
    // upper_bound puts an event behind those of equal time, so equal times keep the order of the
    // calls. queue_typing counts on this to get shift down before its key.
    auto at = std::upper_bound(queue_.begin(), queue_.end(), time,
                               [](std::uint64_t t, const KeyEvent& e) { return t < e.time; });
    queue_.insert(at, KeyEvent{time, down, scan});
}

void ScriptPlayer::start_monkey(const Command& c) {
    std::uint64_t state = c.seed;
    // Drawn before Monkey is built because the draw changes state, and the copy stored must be the
    // advanced one.
    const auto next = later(due_, monkey_gap(state));
    monkey_ = Monkey{next_, state, next, later(due_, c.duration), {}};
}

// Adds events no later than now. Each draw toggles a key: with A and B, draws of A, B, A give A
// down, B down, A up. A step at or past the end is not taken; once the end has come, the keys
// still held are released at that time.
void ScriptPlayer::queue_monkey(std::uint64_t now) {
    while (monkey_) {
        auto& k = *monkey_;
        if (k.next >= k.end) {
            if (k.end > now) return;
            for (auto key : k.held) queue(k.end, false, key);
            monkey_.reset();
            return;
        }
        if (k.next > now) return;
        const auto& keys = script_.commands[k.command].keys;
        const auto key = keys[splitmix(k.state) % keys.size()];
        auto it = std::find(k.held.begin(), k.held.end(), key);
        if (it != k.held.end()) {
            queue(k.next, false, key);
            k.held.erase(it);
        } else {
            queue(k.next, true, key);
            k.held.push_back(key);
        }
        k.next = later(k.next, monkey_gap(k.state));
    }
}

// Queues characters as they fall due rather than the whole text at once. For ab, a goes down at 0
// ms and up at 50, b down at 100 and up at 150, and the text ends at 200, where run has set due_.
void ScriptPlayer::queue_typing(std::uint64_t now) {
    const auto hold = pc::clocks_from_ms(kPressHoldMs);
    while (typing_ && typing_->time <= now) {
        auto& t = *typing_;
        const auto& text = script_.commands[t.command].text;
        auto k = key_for_char(text[t.next]);  // the parser let through only typable characters
        if (k->shift) queue(t.time, true, pc::Scan::LShift);
        queue(t.time, true, k->scan);
        queue(t.time + hold, false, k->scan);
        if (k->shift) queue(t.time + hold, false, pc::Scan::LShift);
        t.time += 2 * hold;
        if (++t.next == text.size()) typing_.reset();
    }
}

void ScriptPlayer::fail(const Command& c, const std::string& what) const {
    fail_check(script_.file + ":" + std::to_string(c.line) + ": " + what);
}

const std::vector<std::string>& ScriptPlayer::screen_rows(const pc::Machine& m) {
    return reader_.rows(m);
}

void ScriptPlayer::compare(const Command& c, const pc::Picture& actual, std::size_t golden) const {
    const auto& want = goldens_[golden];
    std::string what;
    if (want.width != actual.width || want.height != actual.height) {
        what = "the picture is " + std::to_string(actual.width) + "x" +
               std::to_string(actual.height) + ", " + c.text + " is " + std::to_string(want.width) +
               "x" + std::to_string(want.height);
    } else {
        std::size_t count = 0;
        int x0 = actual.width, y0 = actual.height, x1 = -1, y1 = -1;
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x)
                if (actual.at(x, y) != want.at(x, y)) {
                    ++count;
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (count == 0) return;
        what = std::to_string(count) + " pixels differ from " + c.text + ", within x " +
               std::to_string(x0) + ".." + std::to_string(x1) + ", y " + std::to_string(y0) + ".." +
               std::to_string(y1);
    }
    const auto actual_file = actual_path(c.text);
    try {
        write_png(actual_file, actual);
    } catch (const RunEnd& e) {  // the comparison failed all the same: that is the news
        fail(c, "compare: " + what + "; the picture shown could not be kept: " + e.message);
    }
    fail(c, "compare: " + what + "; the picture shown is in " + actual_file);
}

// Returns false while a command must be tried again at a later retrace, in which case next_ does
// not move. Waits and key times are reckoned from due_, not from m.now(), so the lateness of a
// retrace does not add up from command to command.
bool ScriptPlayer::run(const Command& c, pc::Machine& m, PictureTap& pictures) {
    const auto hold = pc::clocks_from_ms(kPressHoldMs);
    switch (c.op) {
        case Op::Time:  // the parser keeps it as the script's start time
            return true;
        case Op::Wait:
            due_ = later(due_, c.duration);
            return true;
        case Op::Press:
            queue(due_, true, c.keys[0]);
            queue(due_ + hold, false, c.keys[0]);
            due_ += 2 * hold;
            return true;
        case Op::Down:
        case Op::Up:
            queue(due_, c.op == Op::Down, c.keys[0]);
            return true;
        case Op::Type:
            typing_ = Typing{next_, 0, due_};
            due_ = later(due_, 2 * hold * c.text.size());
            return true;
        case Op::WaitFor: {
            if (!started_) started_ = due_;
            const auto& rows = screen_rows(m);
            if (rows_contain(rows, c.text)) {
                // The length of the wait was unknown, so the script's clock jumps to the moment of
                // the match, and the commands that follow count from it.
                due_ = m.now();
                started_.reset();
                return true;
            }
            if (m.now() >= later(*started_, c.duration))
                fail(c, "waitfor \"" + c.text + "\": not on the screen within " +
                            format_duration(c.duration) + describe_rows(rows));
            return false;
        }
        case Op::Expect: {
            const auto& rows = screen_rows(m);
            if (!rows_contain(rows, c.text))
                fail(c, "expect \"" + c.text + "\": not on the screen" + describe_rows(rows));
            return true;
        }
        case Op::Shot:
            write_png(c.text, pictures.native_now(m));
            return true;
        case Op::Compare:
            if (update_golden_)
                write_png(c.text, pictures.native_now(m));
            else
                compare(c, pictures.native_now(m), golden_of_[next_]);
            return true;
        case Op::Stick:
            give(m, stick_input(static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y),
                                m.now()));
            return true;
        case Op::Button:
            give(m, button_input(c.down, m.now()));
            return true;
        case Op::Monkey:
            start_monkey(c);
            due_ = later(due_, c.duration);
            return true;
        case Op::WaitExit:
            if (!started_) started_ = due_;
            if (m.now() >= later(*started_, c.duration))
                fail(c, "waitexit: the program did not end in time");
            // Does not finish by itself: it is tried until the program ends, which program_ended
            // accepts, or until the timeout fails it.
            return false;
        case Op::Rewind:
        case Op::Mark:
        case Op::Back:
        case Op::TakeOver:
            // Only noted here; on_retrace calls travel once next_ is past this command, so going
            // back does not run it again. The pointer is into script_.commands, which must not
            // change in between.
            travel_ = &c;
            return true;
    }
    return true;
}

void ScriptPlayer::give(pc::Machine& m, const Input& in) {
    if (control_)
        control_->input(m, in);
    else
        apply_input(m, in);
}

void ScriptPlayer::travel(pc::Machine& m) {
    const Command& c = *std::exchange(travel_, nullptr);
    if (!control_) return;
    switch (c.op) {
        case Op::Rewind:
            control_->rewind(m, c.duration);
            return;
        case Op::Mark:
            control_->mark(m);
            return;
        case Op::Back:
            if (!control_->back(m))
                std::cerr << script_.file << ":" << c.line
                          << ": back: no mark to go back to; the run goes on\n";
            return;
        case Op::TakeOver:
            control_->take_over(m);
            return;
        default:
            return;
    }
}

void ScriptPlayer::went_back(std::uint64_t clocks) {
    // A time earlier than the step stops at 0, as unsigned subtraction would wrap to a huge value:
    // 300 less 500 gives 0. The equal shift keeps queue_ sorted.
    const auto back = [clocks](std::uint64_t& t) { t = t > clocks ? t - clocks : 0; };
    back(due_);
    if (started_) back(*started_);
    for (auto& e : queue_) back(e.time);
    if (monkey_) back(monkey_->next), back(monkey_->end);
    if (typing_) back(typing_->time);
    reader_ = ScreenReader{};  // a fresh machine: its screen is read anew
}

void ScriptPlayer::on_retrace(pc::Machine& m, PictureTap& pictures) {
    const auto now = m.now();
    // One command a round. Going round again applies the keys it queued before the next command
    // looks at the screen, or before the return when none is due.
    for (;;) {
        queue_monkey(now);
        queue_typing(now);
        std::size_t applied = 0;
        while (applied < queue_.size() && queue_[applied].time <= now) {
            const auto& e = queue_[applied++];
            give(m, key_input(e.scan, e.down, now));
        }
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(applied));
        if (next_ == script_.commands.size() || due_ > now) return;
        const auto before = due_;
        if (!run(script_.commands[next_], m, pictures)) return;
        // Remembered for where(), since next_ moves past the command while its time still runs.
        if (due_ > before) passing_ = next_;
        ++next_;
        if (travel_) travel(m);
    }
}

void ScriptPlayer::program_ended(int status) const {
    for (std::size_t i = next_; i < script_.commands.size(); ++i) {
        const auto& c = script_.commands[i];
        // The end is what waitexit waits for, so it is fulfilled when it is next. Further on in
        // the script it is a check that was not reached, and fails like the others.
        if (c.op == Op::WaitExit && i == next_) return;
        if (command_info(c.op).check)
            fail(c, "the program ended (status " + std::to_string(status) + ") before this line");
    }
}

// Lists a path at most once for reading and once for writing, with the role of the first line that
// names it. Without update_golden a compare adds two files: its golden picture and the one a
// failure would write.
std::vector<RunFile> script_files(const Script& script, bool update_golden) {
    std::vector<RunFile> files;
    const auto add = [&](std::string path, std::string role, bool read) {
        // A script may write one picture file again and again (each time whole), or compare with
        // one golden picture again and again.
        if (std::none_of(files.begin(), files.end(),
                         [&](const RunFile& f) { return f.path == path && f.read == read; }))
            files.push_back({std::move(path), std::move(role), read});
    };
    for (const auto& c : script.commands) {
        const auto line = " on line " + std::to_string(c.line);
        if (c.op == Op::Shot || (c.op == Op::Compare && update_golden))
            add(c.text, std::string(command_info(c.op).name) + line, false);
        if (c.op == Op::Compare && !update_golden) {
            add(c.text, "compare" + line + " (its golden picture)", true);
            // A compare that fails writes the picture it saw beside the golden one.
            add(actual_path(c.text), "compare" + line + " (its picture shown)", false);
        }
    }
    return files;
}

std::string ScriptPlayer::where(std::uint64_t now) const {
    const auto& cs = script_.commands;
    // While a wait of 500 ms runs, next_ already names the line after it, but the script is still
    // at the wait, so that line is given.
    if (now < due_ && passing_ < cs.size())
        return script_.file + ":" + std::to_string(cs[passing_].line);
    if (next_ < cs.size()) return script_.file + ":" + std::to_string(cs[next_].line);
    return script_.file + " (its end)";
}

}  // namespace host
