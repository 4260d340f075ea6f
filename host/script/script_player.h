// Plays a script into a machine at its retraces: key and joystick events, waits and checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/outputs/output_file.h"
#include "host/outputs/picture_sink.h"
#include "host/script/screen_text.h"
#include "host/script/script.h"
#include "host/script/timeline.h"
#include "pc/picture.h"

namespace pc {
class Machine;
}

namespace host {

// The pictures `script` reads (compare's golden, without `update_golden`) and writes (shot;
// compare: the golden with `update_golden`, else the picture shown when it fails), each file once
// for each way it is used.
std::vector<RunFile> script_files(const Script& script, bool update_golden);

// A golden picture holds a native picture (at most 640x200): a file or a picture far larger is
// refused unread, and so are more pictures than a script could mean to compare.
inline constexpr std::size_t kMaxGoldenBytes = 8 * 1024 * 1024;
inline constexpr int kMaxGoldenSide = 1024;
inline constexpr std::size_t kMaxGoldenPixels = std::size_t{16} * 1024 * 1024;  // all together

// What a script's commands do beyond the machine: its inputs kept in the run's timeline, and its
// moves in time. The moves may throw (a rewind starts the run again from power-on).
class ScriptControl {
  public:
    virtual ~ScriptControl() = default;
    virtual void input(pc::Machine& m, const Input& in) = 0;
    virtual void rewind(pc::Machine& m, std::uint64_t clocks) = 0;
    virtual void mark(pc::Machine& m) = 0;
    // False when there is no mark to go back to (nothing moves).
    virtual bool back(pc::Machine& m) = 0;
    virtual void take_over(pc::Machine& m) = 0;
};

class ScriptPlayer {
  public:
    // Reads the pictures that compare commands need (each file once, however many lines name it)
    // and checks that shot files can be written; throws RunEnd (status 2) before anything runs if
    // not. With `update_golden`, compare writes.
    ScriptPlayer(Script script, bool update_golden);

    // At every retrace: applies what is due by now (each event at the first retrace at or after
    // its time) and runs the commands that can run; shot and compare take the picture now from
    // `pictures`. Throws RunEnd (status 3) when a check fails.
    void on_retrace(pc::Machine& m, PictureTap& pictures);
    // Every command has run, every key event of it has been applied and the time the last
    // commands moved the script to (a trailing wait, a press's release) has passed by `now`.
    bool done(std::uint64_t now) const {
        return next_ == script_.commands.size() && queue_.empty() && !monkey_ && !typing_ &&
               now >= due_;
    }
    // The program ended by itself with `status`: fails (status 3) when a check was still to come.
    void program_ended(int status) const;
    // "file:line" of the command the script is at by `now`, for messages: the one whose time
    // (a wait, a press, the text being typed, a monkey) still passes, else the one to run next.
    std::string where(std::uint64_t now) const;
    std::vector<RunFile> files() const { return script_files(script_, update_golden_); }
    // Where inputs go and moves in time are carried out; without one, inputs go to the machine
    // and the moves do nothing.
    void set_control(ScriptControl* control) { control_ = control; }
    // The run went back `clocks` in time onto a fresh machine: the script goes on from there, all
    // of its times as much earlier.
    void went_back(std::uint64_t clocks);

  private:
    struct KeyEvent {
        std::uint64_t time;
        bool down;
        pc::Scan scan;
    };
    // A monkey's presses and releases, made as the script plays: a long one costs no memory.
    struct Monkey {
        std::size_t command;  // whose keys it chooses from
        std::uint64_t state;  // of its random sequence
        std::uint64_t next;   // the time of its next press or release
        std::uint64_t end;    // when the keys still held are released
        std::vector<pc::Scan> held;
    };
    // A type command's presses, made as the script plays: a long text costs no memory.
    struct Typing {
        std::size_t command;  // whose text it types
        std::size_t next;     // the character to press next
        std::uint64_t time;   // when it goes down
    };
    void queue(std::uint64_t time, bool down, pc::Scan scan);
    void queue_typing(std::uint64_t now);  // the presses of the text due by `now`
    void start_monkey(const Command& c);
    void queue_monkey(std::uint64_t now);  // the monkey's events due by `now`
    // False: the command waits for a later retrace.
    bool run(const Command& c, pc::Machine& m, PictureTap& pictures);
    void give(pc::Machine& m, const Input& in);
    void travel(pc::Machine& m);  // the move in time travel_ asks for
    const std::vector<std::string>& screen_rows(const pc::Machine& m);
    [[noreturn]] void fail(const Command& c, const std::string& what) const;
    void compare(const Command& c, const pc::Picture& actual, std::size_t golden) const;

    Script script_;
    bool update_golden_;
    std::vector<pc::Picture> goldens_;      // one per golden file, in the order first compared
    std::vector<std::size_t> golden_of_;    // command index -> goldens_ index
    std::size_t next_ = 0;                  // the command to run next
    std::size_t passing_ = 0;               // the last command that moved due_ on
    std::uint64_t due_ = 0;                 // virtual time at which it may run
    std::optional<std::uint64_t> started_;  // when a waiting command began
    std::vector<KeyEvent> queue_;           // in time order
    std::optional<Monkey> monkey_;          // the monkey playing, if one is
    std::optional<Typing> typing_;          // the text being typed, if one is
    ScreenReader reader_;                   // the screen text, read again where it changed
    ScriptControl* control_ = nullptr;
    const Command* travel_ = nullptr;  // a move in time to make once its command has run
};

}  // namespace host
