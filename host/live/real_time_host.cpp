// The frame of a real-time host: pacing, picture, input, session.
#include "host/live/real_time_host.h"

#include <ctime>

#include "host/outputs/picture_sink.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr std::uint64_t kSoundRestClocks =
    pc::clocks_from_ms(static_cast<std::uint64_t>(kSoundRest.count()));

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
             [&session](pc::Machine& m, const Input& in) { session.player_input(m, in); }) {}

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
    read_devices(m);
    session_.on_retrace(m);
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
    for (int k = 1; k < 128; ++k)
        if (m.keyboard.is_down(static_cast<pc::Scan>(k)))
            session_.player_input(m, key_input(static_cast<pc::Scan>(k), false, m.now()));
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
