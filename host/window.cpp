// The SDL window host.
#include "host/window.h"

#include <SDL.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "host/audio.h"
#include "host/errors.h"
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

struct SdlDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_Joystick* j) const { SDL_JoystickClose(j); }
};

std::optional<Scan> scan_of(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        static constexpr std::array<Scan, 26> kLetters{
            Scan::A, Scan::B, Scan::C, Scan::D, Scan::E, Scan::F, Scan::G, Scan::H, Scan::I,
            Scan::J, Scan::K, Scan::L, Scan::M, Scan::N, Scan::O, Scan::P, Scan::Q, Scan::R,
            Scan::S, Scan::T, Scan::U, Scan::V, Scan::W, Scan::X, Scan::Y, Scan::Z};
        return kLetters[static_cast<std::size_t>(s - SDL_SCANCODE_A)];
    }
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0)  // 1..9, 0 in a row, as on the machine
        return static_cast<Scan>(static_cast<int>(Scan::K1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
        return static_cast<Scan>(static_cast<int>(Scan::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_ESCAPE:
            return Scan::Esc;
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
        case SDL_SCANCODE_KP_5:
            return Scan::Keypad5;
        default:
            return std::nullopt;
    }
}

class WindowHost final : public RunHost {
  public:
    WindowHost(const Options& o, const ProgramInfo& info, Session& session, Recorder* recorder)
        : info_(info), session_(session), recorder_(recorder), window_shot_(o.window_shot) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) no_display();
        const int scale = o.scale;
        window_.reset(SDL_CreateWindow(
            std::string(info.name).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            kDisplayWidthPerLinePixel * scale, pc::kDisplayHeight * scale,
            SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
        if (!window_) no_display();
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
        if (!renderer_)
            renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer_) no_display();
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_STREAMING, pc::kDisplayWidth,
                                         pc::kDisplayHeight));
        if (!texture_) no_display();
        audio_ = AudioOut::open(o.volume, info.name);
        if (audio_) session_.tap().add(*audio_);
    }

    ~WindowHost() override {
        joystick_.reset();
        audio_.reset();
        texture_.reset();
        renderer_.reset();
        window_.reset();
        SDL_Quit();
    }

    void on_retrace(pc::Machine& m) override {
        follow_real_time(m);
        present(m);
        handle_events(m);
        read_joystick(m);
        session_.on_retrace(m);
    }

    void finish(pc::Machine&) override {
        if (!window_shot_.empty() && !shown_.pixels.empty()) write_png(window_shot_, shown_);
    }

  private:
    [[noreturn]] void no_display() const {
        fail_usage(std::string("no display to open a window on (") + SDL_GetError() +
                   "); without a window run: " + std::string(info_.name) +
                   " --headless --script FILE");
    }

    void follow_real_time(const pc::Machine& m) {
        const auto real = Clock::now();
        if (!anchored_) {
            anchor_real_ = real, anchor_virtual_ = m.now(), anchored_ = true;
            return;
        }
        const auto since =
            std::chrono::duration<double>(pc::seconds_from_clocks(m.now() - anchor_virtual_));
        const auto target = anchor_real_ + std::chrono::duration_cast<Clock::duration>(since);
        if (real < target)
            std::this_thread::sleep_until(target);
        else if (real - target > kMaxLag)
            anchor_real_ = real, anchor_virtual_ = m.now();
    }

    void present(const pc::Machine& m) {
        const auto blink = m.now() / pc::kClocksPerFrame / kBlinkFrames;
        if (generation_ != m.adapter.generation() || blink != blink_ || !drawn_) {
            generation_ = m.adapter.generation();
            blink_ = blink;
            auto picture = pc::render_display(m);
            if (picture.pixels != picture_.pixels || !drawn_) {
                picture_ = std::move(picture);
                SDL_UpdateTexture(texture_.get(), nullptr, picture_.pixels.data(),
                                  picture_.width * static_cast<int>(sizeof(std::uint32_t)));
                redraw_ = true;
            }
        }
        if (!redraw_) return;
        redraw_ = false;
        drawn_ = true;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
        // Whole pixels a scan line when the window allows, the monitor's shape always.
        SDL_Rect dst{};
        const int n = std::min(h / pc::kDisplayHeight, w / kDisplayWidthPerLinePixel);
        if (n >= 1) {
            dst.w = kDisplayWidthPerLinePixel * n, dst.h = pc::kDisplayHeight * n;
        } else {
            dst.w = std::min(w, h * kDisplayWidthPerLinePixel / pc::kDisplayHeight);
            dst.h = dst.w * pc::kDisplayHeight / kDisplayWidthPerLinePixel;
        }
        dst.x = (w - dst.w) / 2, dst.y = (h - dst.h) / 2;
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
        if (!window_shot_.empty()) read_back(w, h);
        SDL_RenderPresent(renderer_.get());
    }

    void read_back(int w, int h) {
        shown_.width = w, shown_.height = h;
        shown_.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGB888, shown_.pixels.data(),
                             w * static_cast<int>(sizeof(std::uint32_t)));
        for (auto& p : shown_.pixels) p &= 0xFFFFFF;
    }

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

    void release_all(pc::Machine& m) {
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (held_[i]) key(m, static_cast<Scan>(i), false);
    }

    // The host's own keys; true when the key was one of them.
    bool host_key(const SDL_KeyboardEvent& k, const pc::Machine& m) {
        const auto s = k.keysym.scancode;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if (s == SDL_SCANCODE_LALT || s == SDL_SCANCODE_RALT) return true;
        const bool fullscreen = s == SDL_SCANCODE_F11 ||
                                (alt && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER));
        if (fullscreen || s == SDL_SCANCODE_F12) {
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
        const bool is = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_.get(), is ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw_ = true;
    }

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
                if (info_.arrows_as_ins_and_caps && *s == Scan::Right) s = Scan::Ins;
                if (info_.arrows_as_ins_and_caps && *s == Scan::Left) s = Scan::CapsLock;
                key(m, *s, e.type == SDL_KEYDOWN);
                break;
            }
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

    void handle_events(pc::Machine& m) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(m, e);
        if (!focused_) pause_until_focus(m);
    }

    void read_joystick(pc::Machine& m) {
        if (!joystick_) return;
        auto axis = [&](int i) {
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

    const ProgramInfo& info_;
    Session& session_;
    Recorder* recorder_;
    std::string window_shot_;
    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
    std::unique_ptr<SDL_Texture, SdlDeleter> texture_;
    std::unique_ptr<SDL_Joystick, SdlDeleter> joystick_;
    std::unique_ptr<AudioOut> audio_;

    bool anchored_ = false;
    Clock::time_point anchor_real_;
    std::uint64_t anchor_virtual_ = 0;

    std::uint64_t generation_ = 0;
    std::uint64_t blink_ = 0;
    bool drawn_ = false;
    bool redraw_ = true;
    pc::Picture picture_;
    pc::Picture shown_;  // what the window showed last, for --window-shot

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
