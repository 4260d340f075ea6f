// The frame of a real-time host: pacing, picture, input, session.
#include "host/live/real_time_host.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "host/outputs/picture_sink.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr std::uint64_t kSoundRestClocks =
    pc::clocks_from_ms(static_cast<std::uint64_t>(kSoundRest.count()));

// How many times as fast as it was played the picture runs backwards while the rewind key is held.
constexpr std::uint64_t kRewindSpeed = 4;
// A watched run's speeds, chosen by the slower and faster keys.
constexpr std::array<double, 5> kWatchSpeeds = {0.5, 1, 2, 4, 8};
constexpr std::uint64_t kSeekClocks = 10 * pc::kTimerHz;
// How long a note of a move back stays said.
constexpr std::uint64_t kNoteClocks = 3 * pc::kTimerHz;
// How often a held picture (paused, rewinding) looks for the keys: about a frame.
constexpr auto kHoldFrame = std::chrono::milliseconds(16);

// "1:05.3": minutes and seconds of virtual time.
std::string clock_text(std::uint64_t clocks) {
    const auto tenths = pc::ms_from_clocks(clocks) / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llu:%02llu.%llu",
                  static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60),
                  static_cast<unsigned long long>(tenths % 10));
    return buf;
}

std::string speed_text(double speed) {
    return speed < 1 ? "x1/2" : "x" + std::to_string(static_cast<int>(speed));
}

}  // namespace

std::uint32_t local_time_of_day() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

RealTimeHost::RealTimeHost(Session& session, const Description& info)
    : session_(session),
      pacer_(*this),
      input_(info.key_aliases,
             [&session](pc::Machine& m, const Input& in) { session.player_input(m, in); }),
      unseen_(info.name, std::cerr) {
    session_.pictures().add(history_);
    session_.hold_at_watch_end();
}

void RealTimeHost::on_retrace(pc::Machine& m) {
    // Brought to a moment of the run at headless speed: nothing to show, hear or take.
    if (session_.replaying(m)) return session_.on_retrace(m);
    if (session_.rejoined(m)) rejoin(m);
    if (m.speaker.sounding() || !m.speaker.timeline().empty()) last_sound_ = m.now();
    pacer_.follow(m.now(), quiet(m), input_came_);
    input_came_ = false;
    present(m);
    input_came_ = poll_events(m);
    if (!focused_) pause_until_focus(m);
    act(m);
    if (rewind_held_) rewind_held(m);
    if (session_.watching() && (paused_ || session_.holds_at_watch_end(m))) hold_watched(m);
    unseen_.check(m);
    update_status(m);
    read_devices(m);
    session_.on_retrace(m);
}

std::string RealTimeHost::history_stats() const {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "pictures kept for rewinding: at most %.2f MB (%zu pictures over %.1f s)",
                  static_cast<double>(history_.peak_bytes()) / (1 << 20), history_.peak_count(),
                  pc::seconds_from_clocks(history_.peak_span()));
    return buf;
}

void RealTimeHost::control(Control c, bool down) {
    if (c == Control::Rewind) {
        rewind_held_ = down;
        return;
    }
    if (down) pressed_.push_back(c);
}

void RealTimeHost::act(pc::Machine& m) {
    if (const auto t = std::exchange(seek_to_, std::nullopt); t && session_.watching())
        session_.seek(m, *t);
    const auto pressed = std::exchange(pressed_, {});
    for (const Control c : pressed) {
        switch (c) {
            case Control::Rewind:
                break;
            case Control::Mark:
                session_.mark(m);
                break;
            case Control::Back:
                // Throws RunRestart unless the mark is now.
                if (!session_.back(m)) {
                    went_back_note_ = "no mark yet: Alt+M marks the moment";
                    note_until_ = m.now() + kNoteClocks;
                }
                break;
            case Control::TakeOver:
                if (!session_.watching()) break;
                session_.take_over(m);
                input_.forget();  // keys held while watching never reached the game
                taken_at_ = m.now();
                paused_ = false;
                set_speed(1);
                break;
            case Control::Pause:
                paused_ = !paused_;
                break;
            case Control::Slower:
                set_speed(std::max(0, speed_step_ - 1));
                break;
            case Control::Faster:
                set_speed(std::min<int>(kWatchSpeeds.size() - 1, speed_step_ + 1));
                break;
            case Control::SeekBack:
                session_.seek(m, m.now() > kSeekClocks ? m.now() - kSeekClocks : 0);
                break;
            case Control::SeekAhead:
                session_.seek(m, m.now() + kSeekClocks);
                break;
        }
    }
}

void RealTimeHost::set_speed(int step) {
    speed_step_ = step;
    const double speed = kWatchSpeeds[static_cast<std::size_t>(step)];
    pacer_.set_speed(speed);
    session_.set_live_sound(speed == 1);
}

void RealTimeHost::rewind_held(pc::Machine& m) {
    // The kept pictures run backwards, silent, while the key is held; where it is let go the run
    // goes on, from a fresh machine brought there.
    std::uint64_t at = m.now();
    const std::uint64_t oldest = history_.empty() ? at : std::min(at, history_.oldest());
    auto last = now();
    while (rewind_held_ && focused_) {
        const auto real = now();
        const auto played = std::chrono::duration<double>(real - last).count();
        last = real;
        const auto back = static_cast<std::uint64_t>(played * pc::kTimerHz) * kRewindSpeed;
        at -= std::min(back, at - oldest);
        if (!history_.empty()) {
            history_.walk_to(at);
            show(history_.picture(), {}, true);
        }
        show_status(status_ = "<< time runs backwards: -" + clock_text(m.now() - at) +
                              (at == oldest ? " (nothing older kept)" : ""));
        wait_for_input(now() + kHoldFrame);
        poll_events(m);
    }
    rewind_held_ = false;
    redraw_ = true;
    pacer_.restart();
    session_.rewind_to(m, at);  // throws RunRestart unless `at` is now
    history_.walk_to(UINT64_MAX);
}

void RealTimeHost::hold_watched(pc::Machine& m) {
    // The picture stands; the watch keys still act (a seek restarts or runs ahead from here).
    while (session_.watching() && (paused_ || session_.holds_at_watch_end(m)) &&
           !session_.replaying(m)) {
        update_status(m);
        wait_for_input(now() + std::chrono::milliseconds(250));
        poll_events(m);
        act(m);
        if (rewind_held_) rewind_held(m);
    }
    pacer_.restart();
    redraw_ = true;
}

void RealTimeHost::update_status(const pc::Machine& m) {
    std::string text;
    if (session_.watching()) {
        text = "watching " + speed_text(kWatchSpeeds[static_cast<std::size_t>(speed_step_)]) +
               " at " + clock_text(std::min(m.now(), session_.watch_end())) + " of " +
               clock_text(session_.watch_end());
        if (session_.watch_ended(m))
            text += ", at its end: Left goes back, Enter takes over";
        else if (paused_)
            text += ", paused";
    } else if (taken_at_) {
        text = "taken over at " + clock_text(*taken_at_);
    }
    if (const auto back = session_.take_went_back(); back > 0) {
        went_back_note_ = "went back " + clock_text(back);
        note_until_ = m.now() + kNoteClocks;
    }
    if (m.now() > note_until_) went_back_note_.clear();
    if (!went_back_note_.empty()) text += (text.empty() ? "" : "; ") + went_back_note_;
    // Last: the page tells a watched run by the status's start.
    if (unseen_.unseen()) text += (text.empty() ? "" : "; ") + std::string(kUnseenDisplayStatus);
    if (text == status_) return;
    status_ = text;
    show_status(text);
}

// Nothing to show (the picture as presented, and a blink phase as presented or one that shows
// nothing differently), no sound for longer than a tune's rest and no input at the last retrace:
// waiting longer delays nothing a player would see or hear. A sound that ended within the frame
// is not handed out yet, and its end waits for no one.
bool RealTimeHost::quiet(const pc::Machine& m) const {
    const bool silent = !last_sound_ || m.now() - *last_sound_ >= kSoundRestClocks;
    return !input_came_ && silent && generation_ == m.adapter.generation() &&
           (blink_ == blink_phase(m) || !blinks_) && !redraw_;
}

void RealTimeHost::present(const pc::Machine& m) {
    const auto blink = blink_phase(m);
    const bool changed = generation_ != m.adapter.generation() || !shown_once_;
    // Only what changed is rendered again: a blinking cursor is one cell.
    const pc::Rect rendered = session_.pictures().update(m);
    dirty_ = pc::united(dirty_, rendered);
    if (changed || blink != blink_) {
        generation_ = m.adapter.generation();
        blink_ = blink;
        shows_program_ = generation_ != m.power_on_generation() &&
                         m.video.colour_display_active() &&
                         (m.adapter.mode_control() & pc::mode_bit::kVideoOn) != 0;
        shown_once_ = true;
        // A picture without a cursor or blinking text (any graphics picture) shows each phase
        // alike: its phase changes need not be shown on time until the picture changes.
        blinks_ = changed || !rendered.empty();
    }
    if (!redraw_ && dirty_.empty()) return;
    if (!show(display().picture(), dirty_, redraw_)) return;
    redraw_ = false;
    dirty_ = {};
}

void RealTimeHost::rejoin(pc::Machine& m) {
    // The player lets go of what was held before the move: the keys the kept inputs hold go up.
    input_.forget();
    session_.let_go_held_keys(m);
    generation_ = blink_ = 0;
    shown_once_ = false;
    redraw_ = true;
    dirty_ = {};
    last_sound_.reset();
    pacer_.restart();
}

void RealTimeHost::pause_until_focus(pc::Machine& m) {
    input_.release_all(m);
    while (!focused_) {
        wait_for_input(now() + std::chrono::milliseconds(250));
        poll_events(m);
    }
    pacer_.restart();  // time stood still; real time starts again from here
    redraw_ = true;
}

}  // namespace host
