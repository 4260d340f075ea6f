// A machine with the screen and keyboard services, scripted keys, and readers of the text screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "services/keys.h"
#include "services/screen.h"

namespace services::test {

// Presses and releases keys at given moments of virtual time, while a service waits.
class KeyScript final : public pc::TimedDevice {
  public:
    explicit KeyScript(pc::Machine& m) : m_(m) { m_.add_device(*this); }
    ~KeyScript() override { m_.remove_device(*this); }
    KeyScript(const KeyScript&) = delete;
    KeyScript& operator=(const KeyScript&) = delete;

    // Each key goes down and up again, one every 50 ms from now.
    void type(const std::vector<pc::Scan>& keys) {
        std::uint64_t t = m_.now();
        for (pc::Scan s : keys) {
            t += pc::clocks_from_ms(50);
            events_.push_back({t, s, true});
            events_.push_back({t + pc::clocks_from_ms(20), s, false});
        }
    }
    std::uint64_t next_due() const override {
        return next_ < events_.size() ? events_[next_].at : UINT64_MAX;
    }
    void fire(std::uint64_t now) override {
        while (next_ < events_.size() && events_[next_].at <= now) {
            const Event& e = events_[next_++];
            if (e.down) {
                m_.keyboard.press(e.scan, now);
            } else {
                m_.keyboard.release(e.scan, now);
            }
        }
    }
    void postpone(std::uint64_t clocks) override {
        for (std::size_t i = next_; i < events_.size(); ++i) events_[i].at += clocks;
    }

  private:
    struct Event {
        std::uint64_t at;
        pc::Scan scan;
        bool down;
    };
    pc::Machine& m_;
    std::vector<Event> events_;
    std::size_t next_ = 0;
};

class TextFixture : public ::testing::Test {
  protected:
    pc::NullHost host;
    pc::Machine machine{pc::MachineConfig{}, host};
    services::Context ctx{machine};
    services::Screen screen{ctx};
    services::Keys keys{ctx, screen};

    // The characters of a text row as the adapter's memory holds them.
    std::string row_text(int row) {
        std::string s;
        for (int c = 0; c < screen.columns(); ++c)
            s += static_cast<char>(machine.peek(0xB800, cell_offset(row, c + 1)));
        return s;
    }
    std::uint8_t attribute_at(int row, int column) {
        return machine.peek(0xB800, static_cast<std::uint16_t>(cell_offset(row, column) + 1));
    }
    std::uint16_t cell_offset(int row, int column) const {
        return static_cast<std::uint16_t>(((row - 1) * screen.columns() + column - 1) * 2);
    }
    // The row's text up to its last non-blank character.
    std::string row_trimmed(int row) {
        std::string s = row_text(row);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    void press(pc::Scan s) {
        machine.keyboard.press(s, machine.now());
        machine.keyboard.release(s, machine.now());
    }
};

// The exit status a call ends the program with, or -1 when it returns.
template <typename F>
int exit_status(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const pc::ProgramExit& e) {
        return e.status;
    }
    return -1;
}

}  // namespace services::test
