// The whole PC model: its components, memory and port map, and the one clock that moves time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/adapter.h"
#include "pc/bios_data.h"
#include "pc/clock.h"
#include "pc/work_costs.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/joystick.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "pc/video_bios.h"

namespace pc {

enum class StartMode { Colour80, Colour40, Monochrome };

struct MachineConfig {
    StartMode start_mode = StartMode::Colour80;  // what the equipment word and 0040:0063 report
    std::uint32_t start_seconds = 0;             // time of day at power-on, 0..86399
    double cost_scale = 1.0;                     // multiplies every WorkCosts charge
};

// Something that must act at a moment of virtual time (the music player of the services).
class TimedDevice {
  public:
    virtual ~TimedDevice() = default;
    virtual std::uint64_t next_due() const = 0;  // UINT64_MAX when idle
    virtual void fire(std::uint64_t now) = 0;    // called once time has reached next_due()
    // The machine was held (Pause) for `clocks`: what was due moves on by as much.
    virtual void postpone(std::uint64_t clocks) = 0;
};

class Machine {
  public:
    Machine(const MachineConfig& config, Host& host);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Memory by segment:offset: the BIOS data area (0040h), video memory (B800h, 16 KiB), the font
    // in ROM (F000:FA6E); elsewhere reads give FFh and writes are ignored.
    std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) const;
    void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t v);
    std::uint16_t peek16(std::uint16_t segment, std::uint16_t offset) const;
    void poke16(std::uint16_t segment, std::uint16_t offset, std::uint16_t v);

    // Ports: the adapter (3D4h-3DAh), the timer (42h, 43h) and port 61h. Each access costs
    // port_access; reading 3DAh again with no change since the last read moves time on to the
    // next change of the status bits, so a polling loop ends quickly and never spins the host.
    std::uint8_t in(std::uint16_t p);
    void out(std::uint16_t p, std::uint8_t v);

    // Time. Everything below moves the clock forward; on the way, BIOS ticks are counted into
    // 0040:006C, typematic repeats and timed devices fire, and the host is called at each retrace.
    std::uint64_t now() const { return clock.now(); }
    // Inline for the common case, a step that reaches no tick, repeat, device or retrace: then it
    // only sets the clock (asked at every read of the status port).
    void advance_to(std::uint64_t t) {
        if (advancing_ || t <= now()) return;
        if (next_retrace_ > now() && t < next_retrace_ && t < next_tick_ &&
            t < keyboard.next_repeat() && t < next_device_due()) {
            clock.set_now(t);
            return;
        }
        advance_across(t);
    }
    void advance(std::uint64_t clocks) { advance_to(now() + clocks); }
    // Work done: clocks x cost_scale (fractions carried over). Inline because the services charge
    // every pixel: most charges reach no boundary and only move the clock.
    void charge(std::uint32_t clocks) {
        if (clocks <= quiet_clocks()) {
            clock.set_now(now() + clocks);
            return;
        }
        charge_crossing(clocks);
    }
    // The most clocks that can be charged from now on, in one charge or several, before a BIOS
    // tick, typematic repeat, device time or retrace is reached: such charges only move the clock.
    // 0 inside advance_to (work is free there) and at a cost_scale other than 1, whose carried
    // fractions leave only the one-by-one charge exact.
    std::uint64_t quiet_clocks() const {
        if (advancing_ || config_.cost_scale != 1.0) return 0;
        const std::uint64_t boundary =
            std::min({next_tick_, next_retrace_, keyboard.next_repeat(), next_device_due()});
        return boundary > now() ? boundary - now() - 1 : 0;
    }
    // Does `count` pieces of work, each charged `clocks` after it is done, by calling
    // run(first, n) to do pieces first .. first+n-1: the same stores at the same virtual times as
    // charging piece by piece, but a run that reaches no boundary moves the clock once. Nothing
    // can look between its pieces: only a boundary runs other code (the host, devices, repeats).
    // run must not pass time, charge, or move a device's or the keyboard's due time.
    template <class Run>
    void charge_runs(std::uint32_t count, std::uint32_t clocks, Run&& run) {
        std::uint32_t i = 0;
        while (i < count) {
            const std::uint64_t quiet = clocks == 0 ? count : quiet_clocks() / clocks;
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count - i, quiet));
            if (n == 0) {  // this piece's charge reaches a boundary
                run(i++, std::uint32_t{1});
                charge_crossing(clocks);
                continue;
            }
            run(i, n);
            i += n;
            clock.set_now(now() + std::uint64_t{n} * clocks);
        }
    }
    // The same, one piece at a time: piece(i) for each i.
    template <class Piece>
    void charge_each(std::uint32_t count, std::uint32_t clocks, Piece&& piece) {
        charge_runs(count, clocks, [&piece](std::uint32_t first, std::uint32_t n) {
            for (std::uint32_t i = first; i < first + n; ++i) piece(i);
        });
    }
    void wait_retrace();  // to the start of the next vertical retrace
    void wait_blank();    // to the start of the next horizontal blank
    void idle();          // to the next retrace: for waits on input
    void wait_tick();     // to the next BIOS timer tick (0040:006C counts on)

    void add_device(TimedDevice& d);
    void remove_device(TimedDevice& d);

    const MachineConfig& config() const { return config_; }
    // The adapter's generation once the machine is on: a later one is the program's doing.
    std::uint64_t power_on_generation() const { return power_on_generation_; }
    // The cost table charge() is given its clocks from.
    const WorkCosts& costs() const { return kWorkCosts; }

    Clock clock;
    BiosData bios;
    Adapter adapter;
    Keyboard keyboard;
    Timer timer;
    Speaker speaker;
    Joystick joystick;
    VideoBios video;
    Dos dos;

  private:
    void on_tick();
    std::uint64_t scaled_clocks(std::uint32_t clocks);  // clocks x cost_scale, fractions carried
    double speaker_frequency() const;  // the timer's frequency when channel 2 makes a square wave
    void charge_crossing(std::uint32_t clocks);  // charge() when it may reach a boundary
    void advance_across(std::uint64_t t);        // advance_to when it may reach a boundary
    // While the keyboard is in its hold state; the clocks it was held.
    std::uint64_t hold_program();
    // The earliest next_due() of the devices; asked at every charge, as a device's due time may
    // have been moved from outside since the last one.
    std::uint64_t next_device_due() const {
        std::uint64_t due = UINT64_MAX;
        for (const TimedDevice* d : devices_) due = std::min(due, d->next_due());
        return due;
    }

    MachineConfig config_;
    Host& host_;
    std::uint64_t power_on_generation_ = 0;
    std::vector<TimedDevice*> devices_;
    std::vector<TimedDevice*> firing_;  // the devices walked at a step where one is due
    double charge_carry_ = 0;
    std::uint8_t last_status_ = 0xFF;
    bool status_read_last_ = false;
    std::uint64_t next_status_change_ = 0;  // of the bits 3DAh gave when it was last read
    std::uint64_t next_tick_ = 0;           // clock of the next BIOS timer tick
    std::uint64_t next_retrace_ = 0;        // clock of the next vertical retrace start
    bool advancing_ = false;                // inside advance_to: work charged meanwhile is free
};

}  // namespace pc
