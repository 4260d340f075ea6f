// What every host does at every retrace: hand out the sound and the picture, play the script,
// bound virtual time; and the run's timeline, which lets it go back to any earlier moment, or
// watch a recorded run.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/outputs/picture_sink.h"
#include "host/script/script_player.h"
#include "host/script/timeline.h"
#include "host/sound/speaker_sink.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace host {

// Thrown from a retrace to start the program again on a fresh machine, which the session then
// brings to the moment asked for by replaying the kept inputs (host::run catches it). Like
// RunEnd, not a std::exception, so that no game code catches it by accident.
struct RunRestart {};

// A recorded run to watch: its inputs at their retraces and the moment it ends.
struct WatchedRun {
    std::vector<Input> inputs;
    std::uint64_t end = 0;
};

// The run's inputs of a recording (only wait, press, down, up, stick and button lines): throws
// RunEnd (status 2) naming the line of anything else.
WatchedRun watched_run(const Script& script);

// The retrace at or before virtual time `t`; the first retrace for any time before it.
std::uint64_t retrace_at_or_before(std::uint64_t t);

class Session final : public ScriptControl {
  public:
    Session(ScriptPlayer* player, SpeakerTap& tap, PictureTap& pictures,
            std::optional<std::uint64_t> max_time, Recorder* recorder = nullptr,
            std::optional<WatchedRun> watched = std::nullopt);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Throws RunEnd: status 0 once the script has run to its end (or, with no script, the watched
    // run), 3 past --max-time or on a failed check; RunRestart for a move back in time.
    void on_retrace(pc::Machine& m);
    SpeakerTap& tap() { return tap_; }
    PictureTap& pictures() { return pictures_; }
    const Timeline& timeline() const { return timeline_; }

    // The machine is being brought to a moment at headless speed (after a restart, or a seek
    // ahead): nothing is shown, heard or taken from the player meanwhile.
    bool replaying(const pc::Machine& m) const { return m.now() < replay_until_; }
    // A restart ended its replay at this retrace: the host shows and plays again from here.
    bool rejoined(const pc::Machine& m) const { return m.now() == rejoin_at_; }

    // The player's input while playing (not watching): applied and kept.
    void player_input(pc::Machine& m, const Input& in);
    // At the retrace a move back rejoins the run: the keys the kept inputs hold there go up, as
    // the player has let go of what was held before the move. Once a rejoin, in every host (a
    // live host calls it before it takes the player's keys of that retrace).
    void let_go_held_keys(pc::Machine& m);

    // Moves in time. Going back throws RunRestart unless the moment is the machine's own.
    void rewind_to(pc::Machine& m, std::uint64_t t);
    // Ahead in a watched run (at most to its end), back in any run.
    void seek(pc::Machine& m, std::uint64_t t);

    bool watching() const { return watched_.has_value(); }
    // The watched run's length, and whether the machine is at its end.
    std::uint64_t watch_end() const { return watched_ ? watched_->end : 0; }
    bool watch_ended(const pc::Machine& m) const { return watched_ && m.now() >= watched_->end; }
    // At the watched run's end a real-time host holds the picture; a script, when one plays,
    // goes on instead and ends the run.
    bool holds_at_watch_end(const pc::Machine& m) const { return watch_ended(m) && !player_; }
    // A real-time host holds the picture at the end of a watched run rather than ending the run.
    void hold_at_watch_end() { hold_at_end_ = true; }
    // Whether the live speaker sinks (the audio device) hear the run: not while a watched run
    // plays at another speed than x1.
    void set_live_sound(bool on) { live_sound_ = on; }
    std::optional<std::uint64_t> last_mark() const {
        return marks_.empty() ? std::nullopt : std::optional(marks_.back());
    }
    bool taken_over() const { return taken_over_; }
    // How far back the last move in time went, in clocks, for the host to say so; 0 when none
    // since the last call.
    std::uint64_t take_went_back() { return std::exchange(went_back_, 0); }

    // What each move back cost, for --stats: the play it replayed and the wall time that took.
    struct Replay {
        std::uint64_t clocks;
        double wall_ms;
    };
    const std::vector<Replay>& replays() const { return replays_; }

    // ScriptControl: the script's inputs (none while a run is watched) and moves.
    void input(pc::Machine& m, const Input& in) override;
    void rewind(pc::Machine& m, std::uint64_t clocks) override;
    void mark(pc::Machine& m) override;
    bool back(pc::Machine& m) override;
    void take_over(pc::Machine& m) override;

  private:
    void play_watched(pc::Machine& m);  // the watched run's inputs due by now

    ScriptPlayer* player_;
    SpeakerTap& tap_;
    PictureTap& pictures_;
    std::optional<std::uint64_t> max_time_;
    Timeline timeline_;
    std::optional<WatchedRun> watched_;
    std::size_t watched_next_ = 0;  // the next watched input to apply
    bool hold_at_end_ = false;
    bool live_sound_ = true;
    bool taken_over_ = false;
    std::vector<std::uint64_t> marks_;
    std::uint64_t replay_until_ = 0;  // a restart's replay runs up to this retrace
    std::uint64_t rejoin_at_ = UINT64_MAX;
    std::uint64_t let_go_at_ = UINT64_MAX;  // the rejoin whose held keys went up
    std::size_t replay_next_ = 0;           // the next kept input to replay
    std::uint64_t went_back_ = 0;
    std::optional<std::chrono::steady_clock::time_point> replay_started_;
    std::vector<Replay> replays_;
};

// A host that has something to close when the run is over.
class RunHost : public pc::Host {
  public:
    virtual void finish(pc::Machine&) {}
};

}  // namespace host
