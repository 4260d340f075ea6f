// The machine: power-on state, the memory and port maps, and the clock that moves all of time.
#include "pc/machine.h"

#include <algorithm>
#include <cmath>

#include "pc/flag_scope.h"
#include "pc/font.h"

namespace pc {

namespace {

constexpr std::uint32_t kBiosDataStart = 0x00400;
constexpr std::uint32_t kBiosDataEnd = 0x00500;
constexpr std::uint32_t kVideoStart = 0xB8000;
constexpr std::uint32_t kVideoEnd = 0xC0000;  // the 16 KiB appear twice in the 32 KiB window
constexpr std::uint32_t kFontStart = std::uint32_t{kFontSegment} * 16 + kFontOffset;
constexpr std::uint32_t kFontEnd = kFontStart + 128 * 8;
constexpr std::uint32_t kAddressMask = 0xFFFFF;  // 20 address lines

constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return (std::uint32_t{segment} * 16 + offset) & kAddressMask;
}

struct StartState {
    // The equipment word: one diskette drive (bit 0), the initial video (bits 4-5).
    std::uint16_t equipment;
    std::uint16_t crt_port;  // 0040:0063: the active display's CRT controller
    int video_mode;          // the mode the BIOS sets at power-on
};

// index = StartMode: Colour80, Colour40, Monochrome
constexpr StartState kStartStates[] = {
    {0x0021, 0x3D4, 3},
    {0x0011, 0x3D4, 1},
    {0x0031, 0x3B4, 7},
};

constexpr bool is_adapter_port(std::uint16_t p) {
    return p == port::kCrtcIndex || p == port::kCrtcData || p == port::kModeControl ||
           p == port::kColorSelect || p == port::kStatus;
}

}  // namespace

Machine::Machine(const MachineConfig& config, Host& host)
    : clock(config.start_seconds),
      keyboard(bios),
      video(adapter, bios),
      dos(*this),
      config_(config),
      host_(host) {
    const StartState& start_state = kStartStates[static_cast<std::size_t>(config.start_mode)];
    bios.write16(bda::kEquipment, start_state.equipment);
    bios.write16(bda::kCrtPort, start_state.crt_port);
    bios.write16(bda::kKbdHead, bda::kKbdBuffer);
    bios.write16(bda::kKbdTail, bda::kKbdBuffer);
    bios.write32(bda::kTickCount, clock.ticks_since_midnight());
    // The power-on time is rarely on a tick boundary.
    const std::uint64_t start = std::uint64_t{config.start_seconds % 86'400} * kTimerHz;
    next_tick_ = kClocksPerTick - start % kClocksPerTick;
    video.set_mode(start_state.video_mode);
    power_on_generation_ = adapter.generation();
    video.set_call_hook([this] { charge(costs().bios_call); });
}

std::uint8_t Machine::peek(std::uint16_t segment, std::uint16_t offset) const {
    const std::uint32_t a = linear(segment, offset);
    if (a >= kBiosDataStart && a < kBiosDataEnd) {
        return bios.read8(static_cast<std::uint16_t>(a - kBiosDataStart));
    }
    if (a >= kVideoStart && a < kVideoEnd) return adapter.read_memory(a - kVideoStart);
    if (a >= kFontStart && a < kFontEnd) {
        const std::uint32_t i = a - kFontStart;
        return glyph(static_cast<std::uint8_t>(i / 8))[i % 8];
    }
    return 0xFF;
}

void Machine::poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t v) {
    const std::uint32_t a = linear(segment, offset);
    if (a >= kBiosDataStart && a < kBiosDataEnd) {
        bios.write8(static_cast<std::uint16_t>(a - kBiosDataStart), v);
    } else if (a >= kVideoStart && a < kVideoEnd) {
        adapter.write_memory(a - kVideoStart, v);
    }
}

std::uint16_t Machine::peek16(std::uint16_t segment, std::uint16_t offset) const {
    return static_cast<std::uint16_t>(peek(segment, offset) |
                                      peek(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void Machine::poke16(std::uint16_t segment, std::uint16_t offset, std::uint16_t v) {
    poke(segment, offset, static_cast<std::uint8_t>(v & 0xFF));
    poke(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(v >> 8));
}

double Machine::speaker_frequency() const {
    return timer.channel2_mode() == 3 ? timer.channel2_frequency() : 0.0;
}

std::uint8_t Machine::in(std::uint16_t p) {
    if (p == port::kStatus) {
        // A second read in the same state of the beam would see the same bits: go straight to
        // their next change instead of spinning. The port's cost and the skip are one step.
        // The bits stay as they are from the last read to its next change, so a t before that
        // change has the same next change.
        std::uint64_t t = now() + scaled_clocks(costs().port_access);
        if (status_read_last_ && !advancing_ && next_status_change_ > t) t = next_status_change_;
        advance_to(t);
        const Adapter::StatusSpan span = Adapter::status_span(now());
        last_status_ = span.status;
        next_status_change_ = span.next_change;
        status_read_last_ = true;
        return last_status_;
    }
    charge(costs().port_access);
    if (is_adapter_port(p)) return adapter.read_port(p, now());
    switch (p) {
        case port::kTimerChannel2:
        case port::kTimerControl:
            return timer.read_port(p);
        case port::kSystemControl:
            return speaker.port61();
        default:
            return 0xFF;
    }
}

void Machine::out(std::uint16_t p, std::uint8_t v) {
    charge(costs().port_access);
    if (is_adapter_port(p)) {
        adapter.write_port(p, v);
        return;
    }
    switch (p) {
        case port::kTimerControl:
            timer.write_port(p, v);
            speaker.timer_changed(now(), speaker_frequency(), false);
            break;
        case port::kTimerChannel2:
            if (timer.write_port(p, v)) speaker.timer_changed(now(), speaker_frequency(), true);
            break;
        case port::kSystemControl:
            speaker.write_port61(v, now(), speaker_frequency());
            break;
        default:
            break;
    }
}

void Machine::on_tick() {
    std::uint32_t ticks = bios.read32(bda::kTickCount) + 1;
    if (ticks >= kTicksPerDay) {
        ticks = 0;
        bios.write8(bda::kMidnight, 1);
    }
    bios.write32(bda::kTickCount, ticks);
}

// Work done by a device or the host while time passes is free: advance_to does nothing inside.
void Machine::advance_across(std::uint64_t t) {
    FlagScope advancing(advancing_);
    while (now() < t) {
        if (next_retrace_ <= now()) next_retrace_ = Adapter::next_retrace_start(now());
        const std::uint64_t retrace = next_retrace_;
        const std::uint64_t step =
            std::min({t, next_tick_, keyboard.next_repeat(), retrace, next_device_due()});
        clock.set_now(step);

        if (step == next_tick_) {
            on_tick();
            next_tick_ += kClocksPerTick;
        }
        if (keyboard.next_repeat() <= step) keyboard.repeat_due(step);
        // A device may add or remove devices when it fires: walk a copy. Until one fires nothing
        // changes, so with none due the walk would do nothing and is skipped.
        if (next_device_due() <= step) {
            firing_ = devices_;  // a member, so its storage is reused from step to step
            for (TimedDevice* d : firing_) {
                if (d->next_due() <= step &&
                    std::find(devices_.begin(), devices_.end(), d) != devices_.end()) {
                    d->fire(step);
                }
            }
        }
        if (step == retrace) host_.on_retrace(*this);
        if (keyboard.holding()) t += hold_program();  // the wait goes on after the hold
    }
}

// The program waits in the keyboard handler: only the host runs, at each retrace, until the key
// that ends the hold. For the program time stands still: the speaker is quiet, and the BIOS ticks
// and the devices' times move on by the time held.
std::uint64_t Machine::hold_program() {
    const std::uint64_t from = now();
    const std::uint8_t port61 = speaker.port61();
    speaker.write_port61(port61 & ~kSpeakerGateAndData & 0xFF, from, speaker_frequency());
    while (keyboard.holding()) {
        clock.set_now(Adapter::next_retrace_start(now()));
        host_.on_retrace(*this);
    }
    const std::uint64_t held = now() - from;
    next_tick_ += held;
    for (TimedDevice* d : devices_) d->postpone(held);
    speaker.write_port61(port61, now(), speaker_frequency());
    return held;
}

std::uint64_t Machine::scaled_clocks(std::uint32_t clocks) {
    if (advancing_) return 0;
    // At the usual scale of 1 the carry stays 0 and the product is exact: skip the arithmetic.
    if (config_.cost_scale == 1.0) return clocks;
    const double scaled = static_cast<double>(clocks) * config_.cost_scale + charge_carry_;
    const double whole = std::floor(scaled);
    charge_carry_ = scaled - whole;
    return static_cast<std::uint64_t>(whole);
}

void Machine::charge_crossing(std::uint32_t clocks) {
    const std::uint64_t whole = scaled_clocks(clocks);
    if (whole > 0) advance(whole);
}

void Machine::wait_retrace() {
    advance_to(Adapter::next_retrace_start(now()));
}

void Machine::wait_blank() {
    advance_to(Adapter::next_blank_start(now()));
}

void Machine::idle() {
    wait_retrace();
}

void Machine::wait_tick() {
    advance_to(next_tick_);
}

void Machine::add_device(TimedDevice& d) {
    if (std::find(devices_.begin(), devices_.end(), &d) == devices_.end()) devices_.push_back(&d);
}

void Machine::remove_device(TimedDevice& d) {
    std::erase(devices_, &d);
}

}  // namespace pc
