// The SDL window host.
#include "host/window.h"

#include <SDL.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <thread>

#include "host/audio.h"
#include "host/errors.h"
#include "host/monitor_scaler.h"
#include "host/native_picture.h"
#include "host/png.h"
#include "pc/machine.h"
#include "pc/renderer.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using pc::Scan;

// A scan line is 2.4 dots of the 640-dot line high on a 4:3 monitor (pixels of 320x200 are 5:6),
// so with n pixels a line, the 720-dot picture with its border is 300 n pixels wide.
constexpr int kDisplayWidthPerLinePixel = pc::kDisplayWidth * 5 / 12;
// The renderer's cursor and blink phase changes the picture every 16 frames at the most.
constexpr std::uint64_t kBlinkFrames = 16;
// Further behind real time than this, the clock is set to real time again rather than run fast.
constexpr auto kMaxLag = std::chrono::milliseconds(100);
// While nothing shows, sounds or is pressed, the host waits this much past a retrace's time
// (woken at once by input), then runs the retraces in between at once: a game at a prompt wakes
// it about 12 times a second, not 60. A change after such a wait shows at most this late.
constexpr auto kIdleSlack = std::chrono::milliseconds(80);

// One deleter serves both SDL handle types. unique_ptr calls it just for non-null handles, and it
// has to run before SDL_Quit, which ~WindowHost sees to.
struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
};

// Works from the key's place on the keyboard, not the character it types, so the user's layout
// makes no difference. A key without a counterpart gives nullopt, and handle() drops it.
std::optional<Scan> scan_of(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        // Letters go through a table, so nothing here depends on the order of Scan's letter
        // values. The digits and function keys below do need their Scan values to be consecutive.
        static constexpr std::array<Scan, 26> kLetters{
            Scan::A, Scan::B, Scan::C, Scan::D, Scan::E, Scan::F, Scan::G, Scan::H, Scan::I,
            Scan::J, Scan::K, Scan::L, Scan::M, Scan::N, Scan::O, Scan::P, Scan::Q, Scan::R,
            Scan::S, Scan::T, Scan::U, Scan::V, Scan::W, Scan::X, Scan::Y, Scan::Z};
        return kLetters[static_cast<std::size_t>(s - SDL_SCANCODE_A)];
    }
    // SDL numbers 0 straight after 9, so this range is not empty: 3 gives K1 + 2 and 0 gives K1 +
    // 9.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0)  // 1..9, 0 in a row, as on the machine
        return static_cast<Scan>(static_cast<int>(Scan::K1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
        return static_cast<Scan>(static_cast<int>(Scan::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_ESCAPE:
            return Scan::Esc;
        // Keys that share a Scan also share one entry in held_: with both Enter keys down, the
        // second press changes nothing and the first release lets the machine's key go.
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Scan::Enter;
        case SDL_SCANCODE_SPACE:
            return Scan::Space;
        case SDL_SCANCODE_BACKSPACE:
            return Scan::Backspace;
        case SDL_SCANCODE_TAB:
            return Scan::Tab;
        case SDL_SCANCODE_LSHIFT:
            return Scan::LShift;
        case SDL_SCANCODE_RSHIFT:
            return Scan::RShift;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return Scan::Ctrl;
        case SDL_SCANCODE_CAPSLOCK:
            return Scan::CapsLock;
        case SDL_SCANCODE_UP:
            return Scan::Up;
        case SDL_SCANCODE_DOWN:
            return Scan::Down;
        case SDL_SCANCODE_LEFT:
            return Scan::Left;
        case SDL_SCANCODE_RIGHT:
            return Scan::Right;
        case SDL_SCANCODE_INSERT:
            return Scan::Ins;
        case SDL_SCANCODE_DELETE:
            return Scan::Del;
        case SDL_SCANCODE_HOME:
            return Scan::Home;
        case SDL_SCANCODE_END:
            return Scan::End;
        case SDL_SCANCODE_PAGEUP:
            return Scan::PgUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Scan::PgDn;
        case SDL_SCANCODE_MINUS:
            return Scan::Minus;
        case SDL_SCANCODE_EQUALS:
            return Scan::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Scan::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Scan::RightBracket;
        case SDL_SCANCODE_SEMICOLON:
            return Scan::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Scan::Quote;
        case SDL_SCANCODE_GRAVE:
            return Scan::Backquote;
        case SDL_SCANCODE_BACKSLASH:
            return Scan::Backslash;
        case SDL_SCANCODE_COMMA:
            return Scan::Comma;
        case SDL_SCANCODE_PERIOD:
            return Scan::Period;
        case SDL_SCANCODE_SLASH:
            return Scan::Slash;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return Scan::NumLock;
        case SDL_SCANCODE_SCROLLLOCK:
            return Scan::ScrollLock;
        case SDL_SCANCODE_KP_MINUS:
            return Scan::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS:
            return Scan::KeypadPlus;
        // Of the keypad's digits just this one is mapped; the others fall to nullopt.
        case SDL_SCANCODE_KP_5:
            return Scan::Keypad5;
        default:
            return std::nullopt;
    }
}

// Runs the machine against an SDL window. Its work is done once a retrace in on_retrace: pacing,
// picture, events and joystick, in that order, on the caller's thread. State left by one retrace
// (input_, generation_, blink_) decides how long the next one may sleep.
class WindowHost final : public RunHost {
  public:
    // Without a display or window the run ends here; without audio it goes on, with audio_ null.
    WindowHost(const Options& o, const ProgramInfo& info, Session& session, Recorder* recorder)
        : info_(info), session_(session), recorder_(recorder), window_shot_(o.window_shot) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) no_display();
        // Without a display SDL falls back to drivers that show nothing; only asked for, they do.
        const std::string_view driver = SDL_GetCurrentVideoDriver();
        if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
            // Sets the text that no_display reads back through SDL_GetError, since SDL itself
            // reported no error.
            SDL_SetError("no display is set");
            no_display();
        }
        const int scale = o.scale;
        // The window's own pixels, not a 3-D renderer: a frame that changed in one cell costs one
        // cell.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // At scale 3 the window opens 900 pixels wide. This is just a starting size: present()
        // reads the real one from the surface, as the user or fullscreen may change it.
        window_.reset(SDL_CreateWindow(
            std::string(info.name).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            kDisplayWidthPerLinePixel * scale, pc::kDisplayHeight * scale,
            SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
        if (!window_) no_display();
        audio_ = AudioOut::open(o.volume, info.name);
        if (audio_) session_.tap().add(*audio_);
    }

    // The handles are let go by hand because members are destroyed after this body, which would be
    // after SDL_Quit.
    ~WindowHost() override {
        joystick_.reset();
        audio_.reset();
        window_.reset();
        SDL_Quit();
    }

    // The order matters. The wait comes first so that the picture appears at its due time, and it
    // judges idleness by what the previous retrace presented and received. Input is taken after
    // the wait, so it is fresh when the machine goes on, and the session's turn comes with that
    // input already applied.
    void on_retrace(pc::Machine& m) override {
        follow_real_time(m);
        present(m);
        handle_events(m);
        read_joystick(m);
        session_.on_retrace(m);
    }

    // frame_ is the scaled picture with its borders, as the window shows it. It is still empty if
    // no window surface was ever obtained, and then no file is written.
    void finish(pc::Machine&) override {
        if (!window_shot_.empty() && !frame_.pixels.empty()) write_png(window_shot_, frame_);
    }

  private:
    // Called from the constructor, where a failure means ~WindowHost will not run, so SDL is shut
    // down here. The message is built first, because SDL_GetError's text belongs to SDL.
    [[noreturn]] void no_display() const {
        std::string message = std::string("no display to open a window on (") + SDL_GetError() +
                              "); without a window run: " + std::string(info_.name) +
                              " --headless --script FILE";
        SDL_Quit();
        fail_usage(std::move(message));
    }

    // Turns machine time into real time from a pair of anchors. Counting from the anchor, not from
    // the last frame, keeps oversleeping from adding up. With the anchor at real time 10 s and the
    // machine 2 s on, the target is 12 s: at 11.99 s it sleeps 10 ms, at 12.05 s it runs on to
    // catch up, and at 12.15 s it is over kMaxLag and anchors anew.
    void follow_real_time(const pc::Machine& m) {
        const auto real = Clock::now();
        if (!anchored_) {
            anchor_real_ = real, anchor_virtual_ = m.now(), anchored_ = true;
            return;
        }
        const auto since =
            std::chrono::duration<double>(pc::seconds_from_clocks(m.now() - anchor_virtual_));
        const auto target = anchor_real_ + std::chrono::duration_cast<Clock::duration>(since);
        if (real < target) {
            if (idle(m)) {
                // Closing the device takes 20-30 ms: here it delays nothing shown or heard.
                if (audio_) audio_->rest();
                // The retraces after this wait find their targets already past and run without
                // sleeping. At about 16.7 ms a frame, an 80 ms wait leaves the next four some 63,
                // 47, 30 and 13 ms late, and the fifth waits again. kIdleSlack must stay below
                // kMaxLag, or the lag made here would reset the clock and the machine would lose
                // time.
                wait_for_input(target + kIdleSlack);
            } else {
                std::this_thread::sleep_until(target);
            }
        } else if (real - target > kMaxLag) {
            anchor_real_ = real, anchor_virtual_ = m.now();
        }
        // Cleared after idle() has read it; handle_events sets it again later in the same retrace
        // if an event comes.
        input_ = false;
    }

    // Nothing to show (the picture and blink phase as presented), nothing sounding and no input
    // at the last retrace: waiting longer delays nothing a player would see or hear.
    bool idle(const pc::Machine& m) const {
        // generation_ and blink_ date from the last present(), so anything the machine has drawn
        // since ends the idling. Frames 32 to 47 all have blink 2; frame 48 has 3 and must be
        // shown on time.
        return !input_ && !m.speaker.sounding() && generation_ == m.adapter.generation() &&
               blink_ == m.now() / pc::kClocksPerFrame / kBlinkFrames && !redraw_;
    }

    // Sleeps until `until`, or until the first event, which stays queued for handle_events.
    void wait_for_input(Clock::time_point until) {
        for (;;) {
            // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as done. After a
            // timeout the loop looks at the clock again.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0 || SDL_WaitEventTimeout(nullptr, static_cast<int>(left)) != 0) return;
        }
    }

    // The picture passes through three stages: display_ renders it, frame_ holds it scaled to the
    // window, and the surface gets it in its own pixel format. Each stage handles just the changed
    // rectangle unless redraw_ or a new size asks for the whole.
    void present(const pc::Machine& m) {
        const auto blink = m.now() / pc::kClocksPerFrame / kBlinkFrames;
        // shown_once_ forces the first rendering, since the zeros that generation_ and blink_
        // start with could match the machine's.
        if (generation_ != m.adapter.generation() || blink != blink_ || !shown_once_) {
            generation_ = m.adapter.generation();
            blink_ = blink;
            shown_once_ = true;
            // Only what changed is rendered again: a blinking cursor is one cell.
            if (auto changed = display_.update(m); !changed.empty())
                dirty_ = dirty_.empty() ? changed : unite(dirty_, changed);
        }
        const pc::Picture& picture = display_.picture();
        if (!redraw_ && dirty_.empty()) return;
        // Fetched anew each time, because SDL invalidates the old surface when the window's size
        // changes.
        SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
        // redraw_ and dirty_ stay set, so the next retrace tries again with nothing lost.
        if (!surface) return;
        const Rect place = place_display(surface->w, surface->h);
        Rect drawn;
        if (redraw_ || frame_.width != surface->w || frame_.height != surface->h) {
            frame_.width = surface->w, frame_.height = surface->h;
            // Clearing to 0 blackens the bars around the picture, and drawn covers the whole
            // window so that they are copied too.
            frame_.pixels.assign(
                static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h), 0);
            scale_into(picture, {0, 0, picture.width, picture.height}, place, frame_);
            drawn = {0, 0, surface->w, surface->h};
        } else {
            drawn = scale_into(picture, dirty_, place, frame_);
        }
        redraw_ = false;
        dirty_ = {};
        if (drawn.empty()) return;
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        // A byte offset: rows step by pitch, which may be more than the width needs. At x 10, y 2
        // with a pitch of 2560 and 4 bytes a pixel it is 5160.
        const auto offset =
            static_cast<std::size_t>(drawn.y) * static_cast<std::size_t>(surface->pitch) +
            static_cast<std::size_t>(drawn.x * surface->format->BytesPerPixel);
        SDL_ConvertPixels(
            drawn.w, drawn.h, SDL_PIXELFORMAT_RGB888,
            &frame_.pixels[static_cast<std::size_t>(drawn.y * frame_.width + drawn.x)],
            frame_.width * static_cast<int>(sizeof(std::uint32_t)), surface->format->format,
            static_cast<std::uint8_t*>(surface->pixels) + offset, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        const SDL_Rect r{drawn.x, drawn.y, drawn.w, drawn.h};
        SDL_UpdateWindowSurfaceRects(window_.get(), &r, 1);
    }

    // The smallest rectangle around both: {10, 10, 5, 5} and {20, 8, 4, 4} give {10, 8, 14, 7}.
    // Neither may be empty, as a {0, 0, 0, 0} would stretch the result to the origin; present()
    // checks that first.
    static Rect unite(Rect a, Rect b) {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Passes on changes of state only, so the machine and the recorder see the same presses and
    // releases at the same machine time. A release with no press before it is dropped, such as a
    // key-up arriving after release_all. The value of s must be below held_'s 128 entries.
    void key(pc::Machine& m, Scan s, bool down) {
        auto& held = held_[static_cast<std::size_t>(s)];
        if (held == down) return;
        held = down;
        if (down)
            m.keyboard.press(s, m.now());
        else
            m.keyboard.release(s, m.now());
        if (recorder_) recorder_->key(s, down, m.now());
    }

    // Goes through key() so that the recorder gets these releases as well.
    void release_all(pc::Machine& m) {
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (held_[i]) key(m, static_cast<Scan>(i), false);
    }

    // The host's own keys; true when the key was one of them.
    bool host_key(const SDL_KeyboardEvent& k, const pc::Machine& m) {
        const auto s = k.keysym.scancode;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        // Alt by itself is kept from the machine, as it serves the host's shortcuts.
        if (s == SDL_SCANCODE_LALT || s == SDL_SCANCODE_RALT) return true;
        const bool fullscreen = s == SDL_SCANCODE_F11 ||
                                (alt && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER));
        if (fullscreen || s == SDL_SCANCODE_F12) {
            // Repeats and key-ups do nothing but still count as the host's, so holding F11 toggles
            // once and the machine sees none of it.
            if (k.type == SDL_KEYDOWN && k.repeat == 0) {
                if (fullscreen)
                    toggle_fullscreen();
                else
                    save_screenshot(m);
            }
            return true;
        }
        return false;
    }

    void toggle_fullscreen() {
        // Read from the window, so a run started in fullscreen leaves it at the first press.
        const bool is = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_.get(), is ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw_ = true;  // the window's surface changes with its size
    }

    // Takes the first free number in the current directory, so existing files are kept: with -1
    // and -2 present it writes -3. The picture is rendered from the machine, not taken from
    // frame_, so the window's size does not affect it.
    void save_screenshot(const pc::Machine& m) {
        for (int i = 1;; ++i) {
            auto name = std::string(info_.name) + "-" + std::to_string(i) + ".png";
            if (std::filesystem::exists(name)) continue;
            try {
                write_png(name, pc::render_native(m));
                std::cerr << info_.name << ": saved " << name << '\n';
            } catch (const RunEnd& e) {
                std::cerr << info_.name << ": " << e.message << '\n';  // the game goes on
            }
            return;
        }
    }

    // Holds the machine still by not returning from on_retrace. Keys are released first, since
    // their key-ups may go to another window. Closing the window still works here, as handle()
    // throws out of the loop.
    void pause_until_focus(pc::Machine& m) {
        release_all(m);
        SDL_Event e;
        while (!focused_) {
            if (SDL_WaitEventTimeout(&e, 250)) handle(m, e);
        }
        anchored_ = false;  // time stood still; real time starts again from here
        redraw_ = true;
    }

    void handle(pc::Machine& m, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                // Ends the run with status 0 by unwinding through on_retrace.
                throw RunEnd{0, {}};
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw RunEnd{0, {}};
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (host_key(e.key, m) || e.key.repeat != 0)
                    break;  // the machine repeats keys itself
                auto s = scan_of(e.key.keysym.scancode);
                if (!s) break;
                // For such programs the Right and Left keys stand in for Ins and CapsLock, and
                // share their entries in held_. The machine then gets no Right or Left from the
                // keyboard.
                if (info_.arrows_as_ins_and_caps && *s == Scan::Right) s = Scan::Ins;
                if (info_.arrows_as_ins_and_caps && *s == Scan::Left) s = Scan::CapsLock;
                key(m, *s, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_JOYDEVICEADDED:
                // SDL also sends this event for sticks plugged in at the start, so none need be
                // looked for elsewhere. The first one opened is kept. Here which is a device
                // index; in the removal event it is an instance id.
                if (!joystick_) joystick_.reset(SDL_JoystickOpen(e.jdevice.which));
                break;
            case SDL_JOYDEVICEREMOVED:
                if (joystick_ && SDL_JoystickInstanceID(joystick_.get()) == e.jdevice.which)
                    joystick_.reset();
                break;
            default:
                break;
        }
    }

    void handle_events(pc::Machine& m) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            input_ = true;
            handle(m, e);
        }
        // Looked at after the queue is empty, so focus lost and regained within one batch causes
        // no pause.
        if (!focused_) pause_until_focus(m);
    }

    // Reads the state that SDL_PollEvent has just refreshed, and passes on and records only what
    // differs from the last reading.
    void read_joystick(pc::Machine& m) {
        if (!joystick_) return;
        auto axis = [&](int i) {
            // Maps -32768..32767 to 0..255; a centred 0 becomes 128, the value stick_x_ and
            // stick_y_ start with.
            return static_cast<std::uint8_t>((SDL_JoystickGetAxis(joystick_.get(), i) + 32768) >>
                                             8);
        };
        const std::uint8_t x = axis(0), y = axis(1);
        const bool button = SDL_JoystickGetButton(joystick_.get(), 0) != 0;
        if (x != stick_x_ || y != stick_y_) {
            stick_x_ = x, stick_y_ = y;
            m.joystick.x = x, m.joystick.y = y;
            if (recorder_) recorder_->stick(x, y, m.now());
        }
        if (button != button_) {
            button_ = button;
            m.joystick.button1 = button;
            if (recorder_) recorder_->button(button, m.now());
        }
    }

    // The host keeps references to info and session, so both must outlive it. recorder_ may be
    // null, when nothing is recorded.
    const ProgramInfo& info_;
    Session& session_;
    Recorder* recorder_;
    std::string window_shot_;
    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Joystick, SdlDeleter> joystick_;
    std::unique_ptr<AudioOut> audio_;

    bool anchored_ = false;
    Clock::time_point anchor_real_;
    std::uint64_t anchor_virtual_ = 0;

    // The adapter's generation and the blink count as last rendered, compared by both idle() and
    // present().
    std::uint64_t generation_ = 0;
    std::uint64_t blink_ = 0;
    bool shown_once_ = false;
    // Starts true so that the first present() paints the whole window.
    bool redraw_ = true;
    bool input_ = false;  // an event came at the last retrace
    DisplayPicture display_;
    pc::Picture frame_;  // what the window shows, window-sized
    Rect dirty_;         // of the display picture, still to be drawn into frame_

    bool focused_ = true;
    std::array<bool, 128> held_{};
    std::uint8_t stick_x_ = 128, stick_y_ = 128;
    bool button_ = false;
};

}  // namespace

std::unique_ptr<RunHost> make_window_host(const Options& o, const ProgramInfo& info,
                                          Session& session, Recorder* recorder) {
    return std::make_unique<WindowHost>(o, info, session, recorder);
}

}  // namespace host
