// What every host that plays in real time does at a retrace, whatever shows the picture: follows
// real time (pacing.h), shows only what changed, hands the player's input to the machine
// (input_edges.h) and lets the game's time stand still while it has no focus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/live/input_edges.h"
#include "host/live/pacing.h"
#include "host/live/picture_history.h"
#include "host/session/controls.h"
#include "host/session/session.h"
#include "host/session/unseen_display.h"
#include "pc/picture.h"

namespace host {

// The local time of day, the start of a real-time host's machine: every launch deals a fresh game.
std::uint32_t local_time_of_day();

class RealTimeHost : public RunHost, protected RealClock {
  public:
    RealTimeHost(Session& session, const Description& info);

    // Follows real time, shows the picture, takes the input, then the session's work.
    void on_retrace(pc::Machine& m) final;
    // What the pictures kept for rewinding took at most, for --stats.
    std::string history_stats() const;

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
    // Says what the player may not see from the picture: time running backwards, a run watched
    // (its speed, time and length), a take-over; empty when there is nothing to say.
    virtual void show_status(const std::string&) {}

    // A key of moves in time or of watching went down or up (controls.h); acted on at once when
    // it only notes, else at the retrace.
    void control(Control c, bool down);
    // The watched run is sought to virtual time `t` at the retrace (the page's seek bar).
    void seek_to(std::uint64_t t) { seek_to_ = t; }
    // The watched run's length; 0 when none is watched.
    std::uint64_t watch_length() const { return session_.watching() ? session_.watch_end() : 0; }
    // Whether the key at the place of the model's `key` (with Alt or not) is a control now.
    std::optional<Control> control_key(pc::Scan key, bool alt) const {
        return control_of(key, alt, session_.watching());
    }
    InputEdges& input() { return input_; }
    void set_focus(bool focused) { focused_ = focused; }
    // All of the host's picture is drawn again at the next retrace (a resize, an expose).
    void redraw() { redraw_ = true; }
    // The audio device started playing again at this retrace, at virtual time `now` (the live
    // sinks' time, which runs on across moves back).
    void sound_started(std::uint64_t now) {
        pacer_.follow_from(now - session_.tap().live_offset());
    }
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
    void act(pc::Machine& m);     // the controls pressed since the last retrace
    void rewind_held(pc::Machine& m);
    void hold_watched(pc::Machine& m);  // paused, or at the watched run's end
    void set_speed(int step);
    void update_status(const pc::Machine& m);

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
    PictureHistory history_;                   // the pictures of the last minute, for rewinding
    std::vector<Control> pressed_;             // controls pressed, to act on at the retrace
    std::optional<std::uint64_t> seek_to_;     // a seek asked for, to make at the retrace
    bool rewind_held_ = false;
    bool paused_ = false;
    int speed_step_ = 1;          // of the watched run's speeds: x1/2, x1, x2, x4, x8
    std::string status_;          // as last said
    std::string went_back_note_;  // how far the last move back went
    std::uint64_t note_until_ = 0;
    std::optional<std::uint64_t> taken_at_;  // when the watched run was taken over
    UnseenDisplayWatch unseen_;              // the status also says a screen is not shown
};

}  // namespace host
