// The browser host on Emscripten: at each retrace the game gives control back to the page
// (Asyncify) until the retrace's real time; the page (host/browser/web/page.js) shows the picture,
// plays the sound and collects the input, which reaches the game at the next retrace.
#include <emscripten.h>

#include <string>
#include <vector>

#include "host/base/key_names.h"
#include "host/keys/key_positions.h"
#include "host/live/real_time_host.h"
#include "host/script/screen_text.h"
#include "host/session/host_factory.h"
#include "host/sound/square_wave.h"
#include "pc/machine.h"

// The page's side, in host/browser/web/page.js.
EM_JS(double, page_now_ms, (), { return performance.now(); });
EM_JS(int, page_active, (), { return Arcade.active() ? 1 : 0; });
EM_JS(int, page_sample_rate, (), { return Arcade.sampleRate(); });
EM_JS(void, page_present,
      (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h),
      { Arcade.present(rgba, width, height, x, y, w, h); });
EM_JS(void, page_sound, (const float* samples, int count), { Arcade.sound(samples, count); });
// x | y << 8 | button << 16 of the first gamepad, -1 without one.
EM_JS(int, page_gamepad, (), { return Arcade.gamepad(); });
// The status line: time running backwards, a watched run, a take-over.
EM_JS(void, page_status, (const char* text), { Arcade.status(UTF8ToString(text)); });
// Resolves after `ms`, or at the next input or change of focus when `wake_on_input`.
EM_ASYNC_JS(void, page_wait, (double ms, int wake_on_input),
            { await Arcade.wait(ms, wake_on_input != 0); });

namespace host {

namespace {

using pc::Scan;
using Ms = std::chrono::duration<double, std::milli>;

// The speaker's wave before the page's volume control: as loud as the window's at full volume.
constexpr double kAmplitude = 0.35;
// The ids of touch buttons, apart from the ids of the keyboard's keys.
constexpr int kButtonIds = 1 << 16;
// While Pause holds the game, as the window's title says it.
constexpr std::string_view kHoldNote = "paused: any key goes on";

// The speaker through the page's Web Audio: the samples up to each retrace.
class PageSound final : public SpeakerSink {
  public:
    explicit PageSound(int rate) : wave_(rate, kAmplitude) {}
    void play(std::span<const pc::SpeakerEvent> events, std::uint64_t now) override {
        for (const auto& e : events) wave_.add(e);
        samples_.clear();
        wave_.render(now, samples_);
        bool audible = false;
        for (float s : samples_) audible = audible || s != 0;
        // Silence after silence is not sent: the page's queue running out is silence too.
        if (audible || last_ != 0) page_sound(samples_.data(), static_cast<int>(samples_.size()));
        if (!samples_.empty()) last_ = samples_.back();
    }
    void finish(std::uint64_t) override {}
    bool live() const override { return true; }

  private:
    SquareWave wave_;
    std::vector<float> samples_;
    float last_ = 0;
};

class BrowserHost;
BrowserHost* g_current = nullptr;  // the page's calls reach the one running host through this

class BrowserHost final : public RealTimeHost {
  public:
    BrowserHost(const HostSetup& s) : RealTimeHost(s.session, s.info), recorder_(s.recorder) {
        if (const int rate = page_sample_rate(); rate > 0) {
            sound_.emplace(rate);
            s.session.tap().add(*sound_);
        }
        g_current = this;
    }
    ~BrowserHost() override { g_current = nullptr; }

    void finish(pc::Machine&) override { machine_ = nullptr; }

    // From the page, between retraces: `key` is the character the key types, 0 for none.
    void key(std::string_view code, char32_t typed, bool down, bool alt) {
        const KeyPosition* at = key_at_code(code);
        const int id = id_of(code);
        if (code == "ShiftLeft") shift_left_ = down;
        if (code == "ShiftRight") shift_right_ = down;
        if (!down) {
            // A key of moves in time or of watching goes up to the frame, never to the game.
            if (id == control_id_) {
                control_id_ = -1;
                control(held_control_, false);
                return;
            }
            edges_.push_back({id, Scan::None, false});
            return;
        }
        auto s = player_key(at, typed ? std::optional(typed) : std::nullopt,
                            shift_left_ || shift_right_);
        if (const auto c = s ? control_key(s->scan, alt) : std::nullopt) {
            control_id_ = id;
            held_control_ = *c;
            control(*c, true);
            return;
        }
        if (s) edges_.push_back({id, s->scan, true, s->shift_up});
    }
    // A touch button of moves in time or of watching (Control's number).
    void control_button(int c, bool down) {
        if (c >= 0 && c <= static_cast<int>(Control::SeekAhead))
            control(static_cast<Control>(c), down);
    }
    void seek(double ms) {
        seek_to(pc::clocks_from_ms(static_cast<std::uint64_t>(std::max(0.0, ms))));
    }
    double watch_length_ms() const { return pc::seconds_from_clocks(watch_length()) * 1000; }
    void button(std::string_view name, bool down) {
        if (auto s = key_from_name(name))
            edges_.push_back({kButtonIds + static_cast<int>(*s), *s, down});
    }
    const char* screen_text() {
        text_.clear();
        if (machine_)
            for (const auto& row : reader_.rows(*machine_)) text_ += row + '\n';
        return text_.c_str();
    }
    // The recording brought up to the retrace the game waits at, for a share link of this moment.
    void recording_to_now() {
        if (recorder_ && machine_) recorder_->end_at(machine_->now());
    }
    double virtual_ms() const {
        return machine_ ? pc::seconds_from_clocks(machine_->now()) * 1000 : 0;
    }

  protected:
    void show_status(const std::string& text) override {
        status_ = text;
        update_status();
    }
    Time now() override {
        return Time(std::chrono::duration_cast<Time::duration>(Ms(page_now_ms())));
    }
    void sleep_until(Time t) override { page_wait(Ms(t - now()).count(), 0); }
    void wait_for_input(Time until) override { page_wait(Ms(until - now()).count(), 1); }

    bool show(const pc::Picture& p, pc::Rect changed, bool whole) override {
        // The picture itself, which the page scales. One of pixels two dots wide goes to a canvas
        // of half the width: the browser copies and composites all of the canvas at every
        // picture, however little changed.
        const int step = display().dots_per_pixel();
        if (step != step_) whole = true, step_ = step;
        if (whole) changed = {0, 0, p.width, p.height};
        if (changed.empty()) return true;
        const int width = p.width / step;
        const int x0 = changed.x / step;
        const int x1 = (changed.x + changed.w + step - 1) / step;
        rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(p.height) * 4);
        for (int y = changed.y; y < changed.y + changed.h; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x);
                const std::uint32_t c = p.at(x * step, y);
                rgba_[i * 4] = static_cast<std::uint8_t>(c >> 16);
                rgba_[i * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
                rgba_[i * 4 + 2] = static_cast<std::uint8_t>(c);
                rgba_[i * 4 + 3] = 0xFF;
            }
        }
        page_present(rgba_.data(), width, p.height, x0, changed.y, x1 - x0, changed.h);
        return true;
    }

    bool poll_events(pc::Machine& m) override {
        machine_ = &m;
        set_focus(page_active() != 0);
        const bool came = !edges_.empty();
        for (const Edge& e : edges_) {
            if (e.down)
                input().key_down(m, e.id, e.key, e.shift_up);
            else
                input().key_up(m, e.id);
        }
        edges_.clear();
        // Pause holds the game with its picture as it was: only the status line can tell.
        if (m.keyboard.holding() != hold_shown_) {
            hold_shown_ = !hold_shown_;
            update_status();
        }
        return came;
    }

    void read_devices(pc::Machine& m) override {
        const int pad = page_gamepad();
        if (pad < 0) return;
        input().stick(m, static_cast<std::uint8_t>(pad & 0xFF),
                      static_cast<std::uint8_t>((pad >> 8) & 0xFF));
        input().button(m, (pad >> 16) != 0);
    }

  private:
    struct Edge {
        int id;  // the physical key or touch button
        Scan key;
        bool down;
        bool shift_up = false;  // the model's Shift let go for the press
    };

    // The host's status first: the page's buttons for watching follow its start.
    void update_status() {
        std::string text = status_;
        if (hold_shown_) text += (text.empty() ? "" : " - ") + std::string(kHoldNote);
        page_status(text.c_str());
    }

    int id_of(std::string_view code) {
        for (std::size_t i = 0; i < codes_.size(); ++i)
            if (codes_[i] == code) return static_cast<int>(i);
        codes_.emplace_back(code);
        return static_cast<int>(codes_.size() - 1);
    }

    std::optional<PageSound> sound_;
    Recorder* recorder_;
    pc::Machine* machine_ = nullptr;
    int step_ = 1;                    // dots of the picture a pixel of the canvas
    std::vector<std::uint8_t> rgba_;  // what the canvas shows, as it takes it
    ScreenReader reader_;
    std::string text_;
    std::vector<Edge> edges_;                        // from the page since the last retrace
    bool shift_left_ = false, shift_right_ = false;  // held: what the page's keys type is shifted
    int control_id_ = -1;                            // the key of moves in time or watching held
    Control held_control_ = Control::Rewind;
    std::vector<std::string> codes_;  // the KeyboardEvent.code of each key id
    std::string status_;              // what the host says of moves in time and watching
    bool hold_shown_ = false;         // the status line says Pause holds the game
};

}  // namespace

extern const HostFactory kBrowserHost;
const HostFactory kBrowserHost{
    .name = "browser",
    .chosen = [](const Options& o) { return !o.headless; },
    .start_time = local_time_of_day,
    .make = [](const HostSetup& s) -> std::unique_ptr<RunHost> {
        return std::make_unique<BrowserHost>(s);
    },
};

}  // namespace host

// Called by the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE void arcade_key(const char* code, int typed, int down, int alt) {
    if (host::g_current)
        host::g_current->key(code, static_cast<char32_t>(typed), down != 0, alt != 0);
}
EMSCRIPTEN_KEEPALIVE void arcade_control(int control, int down) {
    if (host::g_current) host::g_current->control_button(control, down != 0);
}
EMSCRIPTEN_KEEPALIVE void arcade_seek(double ms) {
    if (host::g_current) host::g_current->seek(ms);
}
EMSCRIPTEN_KEEPALIVE double arcade_watch_length_ms() {
    return host::g_current ? host::g_current->watch_length_ms() : 0;
}
EMSCRIPTEN_KEEPALIVE void arcade_button(const char* name, int down) {
    if (host::g_current) host::g_current->button(name, down != 0);
}
EMSCRIPTEN_KEEPALIVE const char* arcade_screen_text() {
    return host::g_current ? host::g_current->screen_text() : "";
}
EMSCRIPTEN_KEEPALIVE void arcade_recording_to_now() {
    if (host::g_current) host::g_current->recording_to_now();
}
EMSCRIPTEN_KEEPALIVE double arcade_virtual_ms() {
    return host::g_current ? host::g_current->virtual_ms() : 0;
}
}
