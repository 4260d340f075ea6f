// What every host that plays in real time does at a retrace, whatever shows the picture: follows
// real time (pacing.h), shows only what changed, hands the player's input to the machine
// (input_edges.h) and lets the game's time stand still while it has no focus.
#pragma once

#include <cstdint>
#include <optional>

#include "host/live/input_edges.h"
#include "host/live/pacing.h"
#include "host/session/session.h"
#include "pc/picture.h"

namespace host {

// The local time of day, the start of a real-time host's machine: every launch deals a fresh game.
std::uint32_t local_time_of_day();

class RealTimeHost : public RunHost, protected RealClock {
  public:
    RealTimeHost(Session& session, const Description& info);

    // Follows real time, shows the picture, takes the input, then the session's work.
    void on_retrace(pc::Machine& m) final;

  protected:
    // Shows the display picture. `changed` is the part rendered again since the last show (of
    // the display picture); with `whole`, all of the host's picture is to be drawn again. False
    // when it could not show now: the same part is offered again at the next retrace.
    virtual bool show(const pc::Picture& picture, pc::Rect changed, bool whole) = 0;
    // Hands every event that came since the last call to input() and set_focus(); true when any
    // came.
    virtual bool poll_events(pc::Machine& m) = 0;
    // Hands the state of polled devices (a joystick) to input(), while the host has the focus.
    virtual void read_devices(pc::Machine&) {}

    InputEdges& input() { return input_; }
    void set_focus(bool focused) { focused_ = focused; }
    // All of the host's picture is drawn again at the next retrace (a resize, an expose).
    void redraw() { redraw_ = true; }
    // The audio device started playing again at this retrace, at virtual time `now`.
    void sound_started(std::uint64_t now) { pacer_.follow_from(now); }
    // The picture being shown is one the program drew: the display changed since power-on, and
    // on (not the power-on screen, nor the blank of a mode being set up).
    bool shows_program() const { return shows_program_; }
    // The picture as last shown, from the session's one renderer.
    const pc::DisplayPicture& display() const { return session_.pictures().shown(); }

  private:
    bool quiet(const pc::Machine& m) const;
    void present(const pc::Machine& m);
    void pause_until_focus(pc::Machine& m);
    void rejoin(pc::Machine& m);  // after a move in time: the fresh machine is shown from here

    Session& session_;
    Pacer pacer_;
    InputEdges input_;
    std::uint64_t generation_ = 0;  // of the adapter, as last rendered
    std::uint64_t blink_ = 0;       // the blink phase, as last rendered
    bool blinks_ = true;            // the picture may look different in the other blink phase
    bool shown_once_ = false;
    bool shows_program_ = false;
    bool redraw_ = true;
    pc::Rect dirty_;           // of the display picture, still to be shown
    bool input_came_ = false;  // an event came at the last retrace
    bool focused_ = true;
    std::optional<std::uint64_t> last_sound_;  // the last retrace with sound, in virtual time
};

}  // namespace host
