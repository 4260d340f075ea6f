// State shared by every service: the machine, the pen and current colour, and the check point.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "pc/machine.h"

namespace services {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// The 320x200 four-colour screen in the adapter's own layout (pc::graphics_line_offset), four
// pixels a byte, the leftmost pixel in the high bits.
inline constexpr int kScreenWidth = pc::kGraphicsWidth;
inline constexpr int kScreenHeight = pc::kGraphicsLines;

constexpr bool on_screen(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}
constexpr int pixel_shift(int x) {
    return 6 - 2 * (x & 3);
}

// The adapter memory behind an on-screen pixel, for services that charge their own rate per
// pixel. Inline, as the drawing loops store and read every pixel through them.
inline void store_pixel_at(pc::Adapter& adapter, std::uint32_t line, int x, int colour) {
    const std::uint32_t at = line + static_cast<std::uint32_t>(x >> 2);
    const int shift = pixel_shift(x);
    const auto old = adapter.read_memory(at);
    const auto now = static_cast<std::uint8_t>((old & ~(3 << shift)) | ((colour & 3) << shift));
    if (now != old) adapter.write_memory(at, now);
}
inline int load_pixel_at(const pc::Adapter& adapter, std::uint32_t line, int x) {
    return (adapter.read_memory(line + static_cast<std::uint32_t>(x >> 2)) >> pixel_shift(x)) & 3;
}
// The pixels of the byte at `at` that `mask` covers take their bits from `bits`: the same memory
// and generations as storing them one by one from left to right, since a pixel's store changes
// only its own two bits, and changes the byte just when they differ. True when any pixel changed.
inline bool store_masked(pc::Adapter& adapter, std::uint32_t at, std::uint8_t mask,
                         std::uint8_t bits) {
    const std::uint8_t old = adapter.read_memory(at);
    const auto differ = static_cast<unsigned>((old ^ bits) & mask);
    if (differ == 0) return false;
    // One change for each pixel whose two bits differ: the ones of (differ | differ >> 1) & 55h,
    // added up in pairs (no popcount instruction is assumed).
    unsigned changes = (differ | (differ >> 1)) & 0x55u;
    changes = (changes & 0x33u) + ((changes >> 2) & 0x33u);
    changes = (changes & 0x0Fu) + (changes >> 4);
    adapter.write_memory_changes(at, static_cast<std::uint8_t>((old & ~mask) | (bits & mask)),
                                 changes);
    return true;
}
// The mask of pixels first .. last (0-3, left to right) of a byte.
constexpr std::uint8_t pixel_mask(int first, int last) {
    return static_cast<std::uint8_t>((0xFF >> (2 * first)) & (0xFF << (6 - 2 * last)));
}
// Pixels x .. x+n-1 of a line (all on the screen) in one colour, a byte at a time, with the memory
// and generations of storing them one by one. True when any pixel changed.
inline bool store_run(pc::Adapter& adapter, std::uint32_t line, int x, int n, int colour) {
    const auto pattern = static_cast<std::uint8_t>((colour & 3) * 0x55);
    const int end = x + n;               // past the last pixel
    if ((x >> 2) == ((end - 1) >> 2)) {  // within one byte
        return store_masked(adapter, line + static_cast<std::uint32_t>(x >> 2),
                            pixel_mask(x & 3, (end - 1) & 3), pattern);
    }
    bool changed = store_masked(adapter, line + static_cast<std::uint32_t>(x >> 2),
                                pixel_mask(x & 3, 3), pattern);
    // The whole bytes between, often the colour already (a box drawn over itself).
    const std::uint32_t last_byte = line + static_cast<std::uint32_t>((end - 1) >> 2);
    for (std::uint32_t at = line + static_cast<std::uint32_t>(x >> 2) + 1; at < last_byte; ++at) {
        if (adapter.read_memory(at) != pattern) changed = store_masked(adapter, at, 0xFF, pattern);
    }
    return store_masked(adapter, last_byte, pixel_mask(0, (end - 1) & 3), pattern) || changed;
}
inline void store_pixel(pc::Adapter& adapter, int x, int y, int colour) {
    store_pixel_at(adapter, pc::graphics_line_offset(y), x, colour);
}
inline int load_pixel(const pc::Adapter& adapter, int x, int y) {
    return load_pixel_at(adapter, pc::graphics_line_offset(y), x);
}

struct Context {
    explicit Context(pc::Machine& m) : machine(m) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    pc::Machine& machine;
    Point pen{160, 100};  // last point drawn; may lie off screen
    int colour = 3;       // current drawing colour 0-3

    // Every service call begins here: it charges the call and is a check point at which pending
    // key-trap handlers run (set by Keys).
    void enter() {
        machine.charge(pc::kWorkCosts.service_call);
        if (check_point) check_point();
    }
    std::function<void()> check_point;

    // Pixels of the 320x200 four-colour screen in the adapter's own layout (two bits a pixel, even
    // lines from offset 0, odd lines from 2000h). Off-screen points are ignored and read as 0.
    void set_pixel(int x, int y, int c) {
        if (!on_screen(x, y)) return;
        store_pixel(machine.adapter, x, y, c);
        machine.charge(pc::kWorkCosts.pixel);
    }
    int get_pixel(int x, int y) const {
        return on_screen(x, y) ? load_pixel(machine.adapter, x, y) : 0;
    }
};

// The services' integers are 16-bit signed, as in the games' language: sums and products wrap.
constexpr int wrap16(int v) {
    return static_cast<std::int16_t>(v);
}
// The nearest point on the screen: where a line or shape move that leaves the screen is drawn to.
constexpr Point clamped(Point p) {
    return {std::clamp(p.x, 0, kScreenWidth - 1), std::clamp(p.y, 0, kScreenHeight - 1)};
}

}  // namespace services
