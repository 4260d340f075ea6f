// The window host on SDL: the picture in a window shaped like a monitor, the sound on the audio
// device, keys and a joystick as input.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "host/base/errors.h"
#include "host/desktop/icon.h"
#include "host/headless/interrupt.h"
#include "host/keys/key_positions.h"
#include "host/live/monitor_scaler.h"
#include "host/live/real_time_host.h"
#include "host/outputs/png.h"
#include "host/session/host_factory.h"
#include "host/window/audio.h"
#include "host/window/stderr_capture.h"
#include "host/window/window_loader.h"
#include "host/window/window_settings.h"
#include "host/window/x11.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "pc/picture.h"

namespace host {

namespace {

using pc::Scan;

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
};

// The table of key positions names SDL's scancodes by their numbers, the USB usages SDL keeps.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_RETURN == 40 &&
              SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_INSERT == 73 &&
              SDL_SCANCODE_KP_MULTIPLY == 85 && SDL_SCANCODE_KP_1 == 89 &&
              SDL_SCANCODE_NONUSBACKSLASH == 100 && SDL_SCANCODE_LCTRL == 224 &&
              SDL_SCANCODE_RALT == 230);

inline constexpr int kUsualScale = 3;
inline constexpr int kUsualVolume = 70;

// The scale asked for (--scale), else the usual one, or on a high-DPI screen (twice the usual
// fits) the largest that fits: at most the largest at which the window, with a frame `frame_w`
// wide and `frame_h` high around it, fits the screen's usable part (without its panels), with a
// notice when that is less than asked.
int chosen_scale(std::optional<int> asked, int frame_w, int frame_h, std::string_view name) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return asked.value_or(kUsualScale);
    const int fits = std::max(1, std::min((usable.w - frame_w) / kDisplayWidthPerLinePixel,
                                          (usable.h - frame_h) / pc::kDisplayHeight));
    if (!asked) return fits >= 2 * kUsualScale ? fits : std::min(kUsualScale, fits);
    if (*asked <= fits) return *asked;
    std::cerr << name << ": the window at scale " << *asked
              << " is larger than the screen's work area (" << usable.w << "x" << usable.h
              << "); it opens at scale " << fits << '\n';
    return fits;
}

inline constexpr int kVolumeStep = 10;
inline constexpr auto kNoteTime = std::chrono::milliseconds(1500);

// A short note over the picture's top left corner in the machine's font, at a size that reads at
// the window's scale, white on black; the rectangle it covers. The window's own, never part of
// the picture F12 or --window-shot save.
SDL_Rect draw_note(SDL_Surface* surface, std::string_view text) {
    const int dot = std::max(2, surface->h / pc::kDisplayHeight);
    const int pad = 2 * dot;
    const SDL_Rect box{4 * dot, 4 * dot, static_cast<int>(text.size()) * 8 * dot + 2 * pad,
                       8 * dot + 2 * pad};
    SDL_FillRect(surface, &box, SDL_MapRGB(surface->format, 0, 0, 0));
    const Uint32 ink = SDL_MapRGB(surface->format, 255, 255, 255);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const pc::Glyph& g = pc::glyph(static_cast<std::uint8_t>(text[i]));
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                if ((g[static_cast<std::size_t>(row)] & (0x80 >> col)) == 0) continue;
                const SDL_Rect d{box.x + pad + (static_cast<int>(i) * 8 + col) * dot,
                                 box.y + pad + row * dot, dot, dot};
                SDL_FillRect(surface, &d, ink);
            }
    }
    return box;
}

// The program's icon on the window: SDL's one size, then on X every size; a warning when it could
// not be drawn.
void set_icon(SDL_Window* window, const WindowIcon& icon, std::string_view name) {
    if (!icon.failure.empty()) std::cerr << name << ": no window icon: " << icon.failure << '\n';
    std::vector<std::uint32_t> all;  // as _NET_WM_ICON has them: width, height, ARGB pixels
    for (const pc::Picture& p : icon.pictures) {
        all.push_back(static_cast<std::uint32_t>(p.width));
        all.push_back(static_cast<std::uint32_t>(p.height));
        for (std::uint32_t c : p.pixels) all.push_back(0xFF000000u | c);
        if (p.width != kWindowIconSize) continue;
        std::vector<std::uint32_t> pixels = p.pixels;  // SDL's surface takes them writable
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.data(), p.width, p.height, 32, p.width * static_cast<int>(sizeof(std::uint32_t)),
            SDL_PIXELFORMAT_RGB888);
        if (!surface) continue;
        SDL_SetWindowIcon(window, surface);  // SDL keeps a copy
        SDL_FreeSurface(surface);
    }
    if (!all.empty()) set_window_icons(window, all);
}

// Start-up work SDL does by default that this host never uses, skipped so that the first picture
// comes sooner. Called before SDL starts any thread: the environment is changed with no other
// thread reading it.
void skip_unused_startup_work() {
    // Xlib reads the locale's whole compose table (about 10 ms) for the text input SDL starts;
    // the host takes keys, never composed text.
    ::setenv("XCOMPOSEFILE", "/dev/null", 1);
    // Kept away later, by open_devices: asking the desktop here waits for its answer.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without a session bus to join, libdbus would start one for SDL (30-70 ms, and a bus left
    // running after the game) only to ask it about input methods; the screen saver is kept away
    // through the X server then.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") &&
        !(runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

class WindowHost final : public RealTimeHost {
  public:
    WindowHost(const HostSetup& s, const WindowIcon& icon)
        : RealTimeHost(s.session, s.info),
          info_(s.info),
          tap_(s.session.tap()),
          window_shot_(s.options.window_shot),
          stats_(s.options.stats),
          started_(s.started),
          settings_path_(
              settings_path(s.info.name, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))),
          saved_(settings_path_ ? read_settings(*settings_path_) : WindowSettings{}),
          volume_(s.options.volume >= 0 ? s.options.volume : saved_.volume.value_or(kUsualVolume)),
          asked_scale_(s.options.scale > 0 ? std::optional(s.options.scale) : saved_.scale),
          title_(s.info.title) {
        const Options& o = s.options;
        const Description& info = s.info;
        skip_unused_startup_work();
        // SIGINT and SIGTERM end the run as headless, through interrupts_, not as a closed window.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        open_video();
        scale_ = chosen_scale(asked_scale_, 0, 0, info.name);
        const int scale = scale_;
        // The window's own pixels, not a 3-D renderer: a change in one cell costs one cell.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window_.reset(SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, kDisplayWidthPerLinePixel * scale,
                                       pc::kDisplayHeight * scale,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
        if (!window_) no_display(SDL_GetError());
        watch_display(window_.get(), display_state_);
        // Shown only with its icon, so that the desktop never lists it without.
        set_icon(window_.get(), icon, info.name);
        SDL_ShowWindow(window_.get());
        // Once the window's first events are in: its size is then known and kept.
        start_fullscreen_ = o.fullscreen || saved_.fullscreen.value_or(false);
        repeat_delay_ms_ = key_repeat_delay_ms(window_.get());
    }

    ~WindowHost() override {
        joystick_.reset();
        audio_.reset();
        // Taking a window down waits for the display's answer, which a lost display never gives:
        // then the process ends with the window still up.
        if (display_state_ != DisplayState::kUp) {
            (void)window_.release();
            return;
        }
        window_.reset();
        SDL_Quit();
    }

    void finish(pc::Machine&) override {
        remember_settings();
        if (!window_shot_.empty() && !scaled_.frame().pixels.empty())
            write_png(window_shot_, scaled_.frame());
        // Also on the system's monotonic clock, so that whoever started the program can tell how
        // long it took from there.
        const auto say = [this](const char* what, const std::optional<Time>& at) {
            if (stats_ && at)
                std::fprintf(
                    stderr,
                    "%s shown %.3f ms after the start (at %.3f ms of the monotonic clock)\n", what,
                    std::chrono::duration<double, std::milli>(*at - started_).count(),
                    std::chrono::duration<double, std::milli>(at->time_since_epoch()).count());
        };
        say("first picture", first_shown_);
        // The first with what the program drew: a game may first show the power-on screen.
        say("first picture of the program's own", first_own_);
        if (stats_) std::fprintf(stderr, "%s\n", history_stats().c_str());
    }

  private:
    // SDL's video on the display the environment names. Xlib prints why a display refused the
    // connection, and SDL tries a Wayland display after X11, whose library complains of its
    // own: the player is told once, in the host's words, with Xlib's as the reason.
    void open_video() {
        if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        StderrCapture said;
        const bool up = SDL_Init(SDL_INIT_VIDEO) == 0;
        const std::string reason = said.take();
        if (!up) no_display(reason.empty() ? SDL_GetError() : reason);
        // Without a display SDL falls back to drivers that show nothing; only asked for, they do.
        const std::string_view driver = SDL_GetCurrentVideoDriver();
        if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
            no_display({});
    }

    [[noreturn]] void no_display(std::string_view reason) const {
        const char* display = SDL_getenv("DISPLAY");
        std::string message = display && *display
                                  ? std::string("the display ") + display + " cannot be opened"
                                  : "no display to open a window on (DISPLAY is "
                                    "not set)";
        if (!reason.empty() && display && *display) message += " (" + std::string(reason) + ")";
        message +=
            "; without a window run: " + std::string(info_.name) + " --headless --script FILE";
        SDL_Quit();
        fail_usage(std::move(message));
    }

    // The audio device and the joysticks once the first picture is shown, which does not wait
    // for them: this comes before the session hands out the first retrace's sound, so none of it
    // is lost.
    void open_devices() {
        devices_open_ = true;
        audio_ = AudioOut::open(volume_, info_.name);
        if (audio_) {
            tap_.add(*audio_);
            audio_->on_start([this](std::uint64_t now) { sound_started(now); });
        }
        // The joysticks present come as events, among the first retrace's.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
            std::cerr << info_.name << ": no joysticks (" << SDL_GetError() << ")\n";
        // SDL keeps the screen saver away from a game, here without holding up the picture.
        SDL_DisableScreenSaver();
    }

    [[noreturn]] void display_lost() const {
        const char* name = SDL_getenv("DISPLAY");
        const std::string display = std::string("the display ") + (name ? name : "");
        throw RunEnd{kStatusDisplay, (display_state_ == DisplayState::kWindowDestroyed
                                          ? "the window was destroyed from outside on " + display
                                          : "lost the connection to " + display +
                                                " (the X server ended, or the window was killed)") +
                                         "; the game ended there"};
    }

    // Closing the device takes 20-30 ms: before a wait for input it delays nothing shown or heard.
    void rest() override {
        if (audio_) audio_->rest();
    }

    // Sleeps until `until`, or until the first event, which stays queued for poll_events.
    void wait_for_input(Time until) override {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now()).count();
            if (left <= 0 || SDL_WaitEventTimeout(nullptr, static_cast<int>(left)) != 0) return;
        }
    }

    bool show(const pc::Picture& picture, Rect changed, bool whole) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
        if (!surface) return false;
        const Rect drawn = scaled_.update(picture, changed, whole, surface->w, surface->h);
        if (drawn.empty()) return true;
        const pc::Picture& frame = scaled_.frame();
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const auto offset =
            static_cast<std::size_t>(drawn.y) * static_cast<std::size_t>(surface->pitch) +
            static_cast<std::size_t>(drawn.x * surface->format->BytesPerPixel);
        SDL_ConvertPixels(drawn.w, drawn.h, SDL_PIXELFORMAT_RGB888,
                          &frame.pixels[static_cast<std::size_t>(drawn.y * frame.width + drawn.x)],
                          frame.width * static_cast<int>(sizeof(std::uint32_t)),
                          surface->format->format,
                          static_cast<std::uint8_t*>(surface->pixels) + offset, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        const std::array<SDL_Rect, 2> r{SDL_Rect{drawn.x, drawn.y, drawn.w, drawn.h},
                                        note_ ? draw_note(surface, *note_) : SDL_Rect{}};
        SDL_UpdateWindowSurfaceRects(window_.get(), r.data(), note_ ? 2 : 1);
        if (!first_shown_) first_shown_ = std::chrono::steady_clock::now();
        if (!first_own_ && shows_program()) first_own_ = std::chrono::steady_clock::now();
        return true;
    }

    // The host's own keys; true when the key was one of them.
    bool host_key(const SDL_KeyboardEvent& k) {
        const auto s = k.keysym.scancode;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if (const int step = volume_step(k)) {
            if (k.type == SDL_KEYDOWN) change_volume(step);  // held, it goes on
            return true;
        }
        const bool fullscreen = s == SDL_SCANCODE_F11 ||
                                (alt && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER));
        if (fullscreen || s == SDL_SCANCODE_F12) {
            if (k.type == SDL_KEYDOWN && k.repeat == 0) {
                if (fullscreen)
                    toggle_fullscreen();
                else
                    save_screenshot();
            }
            return true;
        }
        return false;
    }

    // The desktop's volume keys, and Ctrl with - or = (or the keypad's - and +): Ctrl alone
    // does nothing in any game. 0 for any other key.
    static int volume_step(const SDL_KeyboardEvent& k) {
        const auto s = k.keysym.scancode;
        const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0;
        if (s == SDL_SCANCODE_VOLUMEUP ||
            (ctrl && (s == SDL_SCANCODE_EQUALS || s == SDL_SCANCODE_KP_PLUS)))
            return kVolumeStep;
        if (s == SDL_SCANCODE_VOLUMEDOWN ||
            (ctrl && (s == SDL_SCANCODE_MINUS || s == SDL_SCANCODE_KP_MINUS)))
            return -kVolumeStep;
        return 0;
    }

    void change_volume(int step) {
        volume_ = std::clamp(volume_ + step, 0, 100);
        if (audio_) audio_->set_volume(volume_);
        show_note("Volume " + std::to_string(volume_));
        remember_settings();
    }

    // A note over the picture for a moment (kNoteTime).
    void show_note(std::string text) {
        note_ = std::move(text);
        note_until_ = std::chrono::steady_clock::now() + kNoteTime;
        redraw();
    }
    void expire_note() {
        if (note_ && std::chrono::steady_clock::now() >= note_until_) {
            note_.reset();
            redraw();
        }
    }

    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

    // Full screen is the window manager's to carry out; without one, the window covers the
    // screen itself, and goes back to where it was, at its size, after.
    void set_fullscreen(bool on) {
        SDL_Window* w = window_.get();
        if (on) {
            self_placed_ = !has_window_manager(w);
            if (self_placed_) {
                SDL_GetWindowPosition(w, &windowed_.x, &windowed_.y);
                SDL_GetWindowSize(w, &windowed_.w, &windowed_.h);
                SDL_Rect screen;
                if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &screen) != 0)
                    return;
                SDL_SetWindowPosition(w, screen.x, screen.y);
                SDL_SetWindowSize(w, screen.w, screen.h);
            } else {
                SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
        } else if (self_placed_) {
            SDL_SetWindowSize(w, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(w, windowed_.x, windowed_.y);
        } else {
            SDL_SetWindowFullscreen(w, 0);
        }
        fullscreen_ = on;
        remember_settings();
        redraw();  // the window's surface changes with its size
    }

    // What the player sees: the monitor picture in its 4:3 shape at the size shown, without
    // the bars around it.
    pc::Picture seen_picture() const {
        const Rect place = place_display(scaled_.frame().width, scaled_.frame().height);
        pc::Picture p{place.w, place.h, {}};
        p.pixels.reserve(static_cast<std::size_t>(place.w) * static_cast<std::size_t>(place.h));
        for (int y = place.y; y < place.y + place.h; ++y)
            for (int x = place.x; x < place.x + place.w; ++x)
                p.pixels.push_back(scaled_.frame().at(x, y));
        return p;
    }

    void save_screenshot() {
        if (scaled_.frame().pixels.empty()) return;
        for (int i = 1;; ++i) {
            auto name = std::string(info_.name) + "-" + std::to_string(i) + ".png";
            if (std::filesystem::exists(name)) continue;
            try {
                write_png(name, seen_picture());
                std::cerr << info_.name << ": saved " << name << '\n';
            } catch (const RunEnd& e) {
                std::cerr << info_.name << ": " << e.message << '\n';  // the game goes on
            }
            return;
        }
    }

    // The model's key the event's key types (`text`, else its symbol), or is at the place of.
    static std::optional<ModelKey> model_key_of(const SDL_KeyboardEvent& k,
                                                std::optional<char32_t> text) {
        const auto sym = k.keysym.sym;
        const KeyPosition* at = key_at_sdl(k.keysym.scancode);
        auto typed = text ? text
                     : (sym & SDLK_SCANCODE_MASK) != 0 || sym <= 0
                         ? std::nullopt
                         : std::optional<char32_t>(static_cast<char32_t>(sym));
        // SDL names a keypad key, not what it types: its digit with Num Lock on, as on a page.
        if (at && at->keypad)
            typed = (k.keysym.mod & KMOD_NUM) != 0 && at->num_lock != 0
                        ? std::optional<char32_t>(static_cast<char32_t>(at->num_lock))
                        : std::nullopt;
        return player_key(at, typed, (k.keysym.mod & KMOD_SHIFT) != 0);
    }

    // A key of moves in time or of watching goes to the frame, never to the game; true when the
    // key was one.
    bool control_event(const SDL_KeyboardEvent& k) {
        const int id = k.keysym.scancode;
        if (k.type == SDL_KEYUP) {
            if (id != control_id_) return false;
            control_id_ = -1;
            control(held_control_, false);
            return true;
        }
        const auto s = model_key_of(k, std::nullopt);
        const auto c = s ? control_key(s->scan, (k.keysym.mod & KMOD_ALT) != 0) : std::nullopt;
        if (!c) return false;
        if (k.repeat == 0 || id != control_id_) {
            control_id_ = id;
            held_control_ = *c;
            control(*c, true);
        }
        return true;
    }

    // A key's press waits for the text SDL sends right after it from the same event of the
    // display: the character the layout types with the modifiers held ('3' for Shift and the
    // French '"' key), where the key's own symbol is what it types without them.
    void key_pressed(pc::Machine& m, const SDL_KeyboardEvent& k) {
        key_typed(m, nullptr);
        pressed_ = k;
    }
    // The waiting press, with the text that came after it (none: the key's symbol).
    void key_typed(pc::Machine& m, const char* text) {
        if (!pressed_) return;
        const SDL_KeyboardEvent k = *pressed_;
        pressed_.reset();
        std::optional<char32_t> typed;
        if (text && text[0] != '\0') {
            // One character of ASCII; any other goes by position, as does what the model lacks.
            const auto first = static_cast<unsigned char>(text[0]);
            typed = first < 0x80 && text[1] == '\0' ? char32_t{first} : U'\uFFFD';
        }
        key(m, k, typed);
    }

    void key(pc::Machine& m, const SDL_KeyboardEvent& k, std::optional<char32_t> text) {
        if (control_event(k) || host_key(k)) return;
        const int id = k.keysym.scancode;
        auto& press = presses_[static_cast<std::size_t>(id) % presses_.size()];
        if (k.type == SDL_KEYUP) {
            press.repeating = false;
            return input().key_up(m, id);
        }
        // On X11 SDL hides a release that the next press of the key follows within 2 ms, and
        // calls that press a repeat. Sooner after the key's press than the keyboard could repeat
        // (half its delay: SDL's times are those of its reading the events), it is a press of its
        // own, and the key goes up first. Once the key repeats, it is held.
        if (k.repeat == 0) {
            press = {k.timestamp, false};
        } else if (!press.repeating && k.timestamp - press.at < repeat_delay_ms_ / 2) {
            input().key_up(m, id);
            press = {k.timestamp, false};
        } else {
            press.repeating = true;
        }
        if (auto s = model_key_of(k, text)) input().key_down(m, id, s->scan, s->shift_up);
    }

    void handle(pc::Machine& m, const SDL_Event& e) {
        if (e.type == SDL_TEXTINPUT) return key_typed(m, e.text.text);
        key_typed(m, nullptr);  // a press that no text followed
        switch (e.type) {
            case SDL_QUIT:
                throw RunEnd{0, {}};
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw RunEnd{0, {}};
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) set_focus(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) set_focus(true);
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw();
                break;
            case SDL_KEYDOWN:
                SDL_ShowCursor(SDL_DISABLE);  // over the picture while keys are played
                key_pressed(m, e.key);
                break;
            case SDL_MOUSEMOTION:
                SDL_ShowCursor(SDL_ENABLE);
                break;
            case SDL_KEYUP:
                key(m, e.key, std::nullopt);
                break;
            case SDL_JOYDEVICEADDED:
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

    bool poll_events(pc::Machine& m) override {
        interrupts_.check();
        if (!devices_open_) open_devices();
        bool any = false;
        SDL_Event e;
        // SDL ends a round of polling at a marker it queues when it reads the display; the wait
        // for input leaves one in front of the key that woke it, which would hide the key until
        // the next retrace. Without it the round takes every event queued now. (Older SDL has no
        // such marker.)
#if SDL_VERSION_ATLEAST(2, 0, 18)
        SDL_FlushEvent(SDL_POLLSENTINEL);
#endif
        while (SDL_PollEvent(&e)) {
            any = true;
            handle(m, e);
        }
        key_typed(m, nullptr);
        fit_work_area();
        expire_note();
        if (start_fullscreen_) {
            start_fullscreen_ = false;
            set_fullscreen(true);
        }
        if (display_state_ != DisplayState::kUp) display_lost();
        show_hold(m.keyboard.holding());
        return any;
    }

    // The window with its frame inside the work area. The frame is known once the window
    // manager has taken the window, in one of the first rounds of events (or never, without
    // one): then the scale is chosen again, the frame counted.
    void fit_work_area() {
        if (frame_checks_left_ == 0) return;
        --frame_checks_left_;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0) return;
        if (top + left + bottom + right == 0) return;  // not framed yet
        frame_checks_left_ = 0;
        if (fullscreen_ || start_fullscreen_) return;
        const int scale = chosen_scale(asked_scale_, left + right, top + bottom, info_.name);
        if (scale >= scale_) return;
        scale_ = scale;
        SDL_SetWindowSize(window_.get(), kDisplayWidthPerLinePixel * scale,
                          pc::kDisplayHeight * scale);
        SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    // The settings as they are now, on file when they changed; a warning the first time they
    // cannot be written (the game goes on).
    void remember_settings() {
        if (!settings_path_) return;
        WindowSettings now{scale_, fullscreen_, volume_};
        int w = 0, h = 0;
        if (!fullscreen_ && window_) SDL_GetWindowSize(window_.get(), &w, &h);
        if (h > 0) now.scale = std::clamp(h / pc::kDisplayHeight, 1, 16);
        if (now == saved_) return;
        if (auto failure = write_settings(*settings_path_, now)) {
            if (!settings_warned_)
                std::cerr << info_.name << ": cannot keep the window's settings in "
                          << settings_path_->string() << " (" << *failure << ")\n";
            settings_warned_ = true;
            return;
        }
        saved_ = now;
    }

    // The title says that Pause holds the game, whose picture alone would not tell.
    void show_hold(bool holding) {
        if (holding == hold_shown_) return;
        hold_shown_ = holding;
        update_title();
    }

    // And time running backwards, a watched run, a take-over.
    void show_status(const std::string& text) override {
        status_ = text;
        update_title();
    }

    void update_title() {
        std::string title = title_;
        if (hold_shown_) title += " - paused: any key goes on";
        if (!status_.empty()) title += " - " + status_;
        SDL_SetWindowTitle(window_.get(), title.c_str());
    }

    void read_devices(pc::Machine& m) override {
        if (!joystick_) return;
        auto axis = [&](int i) {
            return static_cast<std::uint8_t>((SDL_JoystickGetAxis(joystick_.get(), i) + 32768) >>
                                             8);
        };
        input().stick(m, axis(0), axis(1));
        input().button(m, SDL_JoystickGetButton(joystick_.get(), 0) != 0);
    }

    InterruptWatch interrupts_;
    const Description& info_;
    SpeakerTap& tap_;  // the audio device joins it once open
    std::string window_shot_;
    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Joystick, SdlDeleter> joystick_;
    std::unique_ptr<AudioOut> audio_;
    ScaledFrame scaled_;  // what the window shows, window-sized
    bool stats_;
    std::chrono::steady_clock::time_point started_;  // the program's start
    std::optional<std::chrono::steady_clock::time_point> first_shown_;
    std::optional<std::chrono::steady_clock::time_point> first_own_;
    DisplayState display_state_ = DisplayState::kUp;
    bool fullscreen_ = false;
    bool start_fullscreen_ = false;  // --fullscreen, at the first events
    bool self_placed_ = false;       // full screen without a window manager
    SDL_Rect windowed_{};            // where the window was before it covered the screen itself
    unsigned repeat_delay_ms_ = 0;
    std::optional<std::filesystem::path> settings_path_;  // none: no home to keep them in
    WindowSettings saved_;                                // as on file
    bool settings_warned_ = false;
    int volume_;
    std::optional<int> asked_scale_;  // --scale
    int scale_ = kUsualScale;         // what the window opened at
    int frame_checks_left_ = 60;      // rounds of events to wait for the window's frame
    std::string title_;               // the game's own
    std::string status_;              // what the frame says of moves in time and watching
    int control_id_ = -1;             // the control key held, by its scancode
    Control held_control_ = Control::Rewind;
    bool hold_shown_ = false;    // the title says the game is paused
    bool devices_open_ = false;  // audio and joysticks, after the first picture
    struct Press {
        std::uint32_t at = 0;    // SDL's time of the key's last press
        bool repeating = false;  // the keyboard repeats it: held since
    };
    std::array<Press, SDL_NUM_SCANCODES> presses_{};
    std::optional<SDL_KeyboardEvent> pressed_;  // waiting for the text it types
    std::optional<std::string> note_;           // over the picture until note_until_
    std::chrono::steady_clock::time_point note_until_;
};

}  // namespace

}  // namespace host

// What the module gives the program that loads it (host/window_loader.cpp): the window's maker.
extern "C" {
extern __attribute__((visibility("default"))) const host::WindowModule arcade_window_module;
const host::WindowModule arcade_window_module{
    .make = [](const host::HostSetup& s,
               const host::WindowIcon& icon) -> std::unique_ptr<host::RunHost> {
        return std::make_unique<host::WindowHost>(s, icon);
    },
};
}
