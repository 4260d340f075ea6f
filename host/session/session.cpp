// The per-retrace work every host shares, and moves in the run's time.
#include "host/session/session.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "host/base/duration.h"
#include "host/base/errors.h"
#include "host/script/script.h"
#include "pc/adapter.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

namespace {

// The retrace at which a script's event at time `t` is applied: the first at or after it.
std::uint64_t retrace_at_or_after(std::uint64_t t) {
    // The lookup gives the first retrace strictly after its argument, so asking from t - 1 lets a
    // retrace at t itself count. Zero is passed as it is, because 0 - 1 would wrap to the largest
    // unsigned value.
    return pc::Adapter::next_retrace_start(t == 0 ? 0 : t - 1);
}

}  // namespace

std::uint64_t retrace_at_or_before(std::uint64_t t) {
    const std::uint64_t first = pc::Adapter::next_retrace_start(0);
    // Times up to the first retrace all land on it, so a move to 0 still has a retrace to stop at.
    if (t <= first) return first;
    const std::uint64_t next = pc::Adapter::next_retrace_start(t);
    return next - t == pc::kClocksPerFrame ? t : next - 2 * pc::kClocksPerFrame;
}

// Walks the lines with a running time t and places each input on a retrace. The list must end up
// in ascending time: play_watched steps through it with a cursor and rewind_to does a binary
// search in it.
WatchedRun watched_run(const Script& script) {
    WatchedRun run;
    const auto hold = pc::clocks_from_ms(kPressHoldMs);
    std::uint64_t t = 0;
    const auto key = [&](pc::Scan s, bool down, std::uint64_t at) {
        run.inputs.push_back(key_input(s, down, retrace_at_or_after(at)));
    };
    for (const Command& c : script.commands) {
        switch (c.op) {
            case Op::Wait:
                t = later(t, c.duration);
                break;
            case Op::Press:
                // With a hold of h, a press at t goes down at t and up at t + h, and the next line
                // starts at t + 2h. The second h keeps two presses of one key apart.
                key(c.keys[0], true, t);
                key(c.keys[0], false, t + hold);
                t += 2 * hold;
                break;
            case Op::Down:
            case Op::Up:
                key(c.keys[0], c.op == Op::Down, t);
                break;
            case Op::Stick:
                run.inputs.push_back(stick_input(static_cast<std::uint8_t>(c.x),
                                                 static_cast<std::uint8_t>(c.y),
                                                 retrace_at_or_after(t)));
                break;
            case Op::Button:
                run.inputs.push_back(button_input(c.down, retrace_at_or_after(t)));
                break;
            default:
                fail_usage(script.file + ":" + std::to_string(c.line) + ": " +
                           std::string(command_info(c.op).name) +
                           " is not for watching: a watched run holds only wait, press, down, "
                           "up, stick and button lines (play it with --script)");
        }
    }
    // Inputs at one retrace keep the order of their lines.
    std::stable_sort(run.inputs.begin(), run.inputs.end(),
                     [](const Input& a, const Input& b) { return a.time < b.time; });
    // A closing wait adds no input but has moved t on, so it still lengthens the run.
    run.end = retrace_at_or_after(t);
    if (!run.inputs.empty()) run.end = std::max(run.end, run.inputs.back().time);
    return run;
}

Session::Session(ScriptPlayer* player, SpeakerTap& tap, PictureTap& pictures,
                 std::optional<std::uint64_t> max_time, Recorder* recorder,
                 std::optional<WatchedRun> watched)
    : player_(player),
      tap_(tap),
      pictures_(pictures),
      max_time_(max_time),
      timeline_(recorder),
      watched_(std::move(watched)) {
    if (player_) player_->set_control(this);
}

// The cursor moves past each input as it is applied, so a second call at the same retrace applies
// nothing twice.
void Session::play_watched(pc::Machine& m) {
    if (!watched_) return;
    const auto& in = watched_->inputs;
    while (watched_next_ < in.size() && in[watched_next_].time <= m.now())
        timeline_.apply(m, in[watched_next_++]);
}

// While replaying, it returns before the pictures, the script and the time limit are reached. The
// retrace equal to replay_until_ is the first to take the full path, where inputs are applied
// before the picture is updated and the script plays.
void Session::on_retrace(pc::Machine& m) {
    if (replaying(m)) {
        // A restart's replay gives the kept inputs; a seek ahead the watched run's.
        timeline_.replay(m, replay_next_);
        play_watched(m);
        tap_.pump(m, false);
        return;
    }
    if (rejoined(m)) let_go_held_keys(m);
    // Only rewind_to starts this clock, so a seek ahead adds no entry. A restart replays from the
    // beginning, which is why now() is the amount replayed.
    if (replay_started_ && m.now() == rejoin_at_) {
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - *replay_started_;
        replays_.push_back({m.now(), took.count()});
        replay_started_.reset();
    }
    tap_.pump(m, live_sound_);
    play_watched(m);
    if (!pictures_.empty()) pictures_.update(m);
    if (watch_ended(m) && !hold_at_end_ && !player_) throw RunEnd{0, {}};
    if (player_) {
        player_->on_retrace(m, pictures_);
        if (player_->done(m.now())) throw RunEnd{0, {}};
    }
    // Checked after the script, so a script that finishes at this retrace ends with status 0 even
    // when the limit has just been passed.
    if (max_time_ && m.now() > *max_time_) {
        fail_check("virtual time passed --max-time " + format_duration(*max_time_) +
                   (player_ ? " at " + player_->where(m.now()) : std::string()));
    }
}

// The releases go through player_input, so they are kept in the timeline like the player's own
// keys, and are dropped while a run is watched.
void Session::let_go_held_keys(pc::Machine& m) {
    if (let_go_at_ == m.now()) return;
    let_go_at_ = m.now();
    for (int k = 1; k < 128; ++k)
        if (m.keyboard.is_down(static_cast<pc::Scan>(k)))
            player_input(m, key_input(static_cast<pc::Scan>(k), false, m.now()));
}

void Session::player_input(pc::Machine& m, const Input& in) {
    if (!watched_) timeline_.apply(m, in);
}

void Session::input(pc::Machine& m, const Input& in) {
    if (!watched_) timeline_.apply(m, in);
}

// Returns normally if the target is not before now; otherwise it leaves by RunRestart. The session
// outlives the machine, so all its state must be set for the replay before the throw.
void Session::rewind_to(pc::Machine& m, std::uint64_t t) {
    const std::uint64_t to = retrace_at_or_before(t);
    if (to >= m.now()) return;
    const std::uint64_t back = m.now() - to;
    timeline_.cut(to);
    while (!marks_.empty() && marks_.back() > to) marks_.pop_back();
    if (watched_) {
        const auto& in = watched_->inputs;
        // Finds the first watched input at or after the target. With inputs at 100, 200, 200 and
        // 300 and a target of 200 it gives index 1, so both inputs at 200 are applied at the
        // rejoin.
        watched_next_ = static_cast<std::size_t>(
            std::lower_bound(in.begin(), in.end(), to,
                             [](const Input& i, std::uint64_t x) { return i.time < x; }) -
            in.begin());
    }
    tap_.restart();
    pictures_.went_back(to);
    if (player_) player_->went_back(back);
    replay_until_ = rejoin_at_ = to;
    // Forgets the last release; otherwise a second move back to the same retrace would leave its
    // keys held.
    let_go_at_ = UINT64_MAX;
    replay_next_ = 0;
    replay_started_ = std::chrono::steady_clock::now();
    went_back_ = back;
    throw RunRestart{};
}

void Session::seek(pc::Machine& m, std::uint64_t t) {
    if (watched_) t = std::min(t, watched_->end);
    // Control comes back from here only when the target retrace is not before now.
    if (t < m.now()) rewind_to(m, t);
    // Ahead: the watched run's inputs are applied as it is brought there at headless speed; the
    // kept ones are all applied already.
    replay_until_ = rejoin_at_ = retrace_at_or_before(t);
    let_go_at_ = UINT64_MAX;
    replay_next_ = timeline_.inputs().size();
}

void Session::rewind(pc::Machine& m, std::uint64_t clocks) {
    // Going back further than the run has lasted is held at 0 instead of wrapping: 800 clocks back
    // from 500 gives 0.
    rewind_to(m, m.now() > clocks ? m.now() - clocks : 0);
}

void Session::mark(pc::Machine& m) {
    marks_.push_back(m.now());
}

bool Session::back(pc::Machine& m) {
    // Without a mark nothing moves: a stray key must not throw the game away.
    if (marks_.empty()) return false;
    // A mark equal to the target survives rewind_to, so it can be returned to repeatedly. True is
    // returned only when the machine has not moved past the mark's retrace; otherwise the restart
    // is thrown.
    rewind_to(m, marks_.back());
    return true;
}

void Session::take_over(pc::Machine& m) {
    if (!watched_) return;
    // The watched inputs of this retrace are the run's up to the moment taken over.
    play_watched(m);
    // Dropping the run discards its later inputs and lets player_input and input through again.
    // Those already applied stay in the timeline, so a later move back can still replay them.
    watched_.reset();
    taken_over_ = true;
}

}  // namespace host
