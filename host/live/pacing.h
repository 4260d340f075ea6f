// Real-time pacing: virtual time follows the real clock by sleeping, never by spinning.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

// The host's real clock and its ways of waiting. The defaults are the system's steady clock and
// a sleep of the thread; a host overrides what it does its own way, a test the whole clock.
class RealClock {
  public:
    using Time = std::chrono::steady_clock::time_point;
    virtual ~RealClock() = default;
    virtual Time now() { return std::chrono::steady_clock::now(); }
    virtual void sleep_until(Time t);
    // Until `until`, or until the first input comes (which stays queued for the host to read).
    virtual void wait_for_input(Time until) { sleep_until(until); }
    // A wait for input of up to kIdleSlack is next: nothing shown or heard is delayed by work now.
    virtual void rest() {}
};

// Further behind real time than this, the clock is set to real time again rather than run fast.
inline constexpr auto kMaxLag = std::chrono::milliseconds(100);
// While nothing shows, sounds or is pressed, the host waits this much past a retrace's time
// (woken at once by input), then runs the retraces in between at once: a game at a prompt wakes
// it about 12 times a second, not 60. A change after such a wait shows at most this late.
inline constexpr auto kIdleSlack = std::chrono::milliseconds(80);

// A silence shorter than this may be a rest between the notes of a tune: the host keeps the pace of
// the retraces through it (no idle wait), so that the next note comes on time. The audio device
// may rest after such a silence too: a tune never pays for its reopening.
inline constexpr auto kSoundRest = std::chrono::milliseconds(750);

// After input the host may run this far ahead of real time, so that the game's answer to a key
// shows at once instead of at the next retrace's real time.
inline constexpr auto kAnswerLead = std::chrono::milliseconds(34);

class Pacer {
  public:
    explicit Pacer(RealClock& clock) : clock_(clock) {}

    // At the retrace at virtual time `now`: waits until its real time, or until input comes
    // first (its retrace then comes at once). When `quiet` (nothing new to show, nothing
    // sounding, no input at the last retrace), waits up to kIdleSlack past that time instead.
    // When `answering` (input came at the last retrace), does not wait while no more than
    // kAnswerLead ahead, so the frame in which the game answered the input shows now; further
    // ahead it sleeps to the retrace's time, which no input cuts short. The first
    // retrace, and the first after restart(), sets the real time that virtual time follows from.
    void follow(std::uint64_t now, bool quiet, bool answering = false);
    // Virtual time stood still (no focus): real time is followed again from the next retrace.
    void restart() { anchored_ = false, early_ = {}; }
    // Virtual time runs `speed` times as fast as real time from the next retrace (a watched run
    // at x2); 1 is real time.
    void set_speed(double speed) {
        speed_ = speed;
        restart();
    }
    // A sound starts at the retrace at virtual time `now` (after a silence): the retraces that
    // follow come at their pace from this moment, so that their samples reach the audio device
    // as it plays them, ahead or behind as this retrace was. Ahead, the shift is bounded by
    // kAnswerLead and given back at the next quiet retrace, so that sounds cannot run time away.
    void follow_from(std::uint64_t now);

  private:
    RealClock::Time target(std::uint64_t now) const;

    RealClock& clock_;
    bool anchored_ = false;
    RealClock::Time anchor_real_;
    std::uint64_t anchor_virtual_ = 0;
    RealClock::Time::duration early_{};  // how much sooner retraces come since follow_from
    double speed_ = 1;
};

}  // namespace host
