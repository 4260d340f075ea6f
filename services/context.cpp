// Pixels of the 320x200 four-colour screen, kept in the adapter's memory in its own layout.
#include "services/context.h"

#include "services/draw.h"

namespace services {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

bool on_screen(int x, int y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

// Even lines from offset 0, odd lines from 2000h, 80 bytes a line, four pixels a byte.
std::uint32_t byte_of(int x, int y) {
    return static_cast<std::uint32_t>((y & 1) * 0x2000 + (y / 2) * 80 + x / 4);
}

// The leftmost pixel of a byte is in its high bits.
int shift_of(int x) {
    return 6 - 2 * (x & 3);
}

}  // namespace

void store_pixel(pc::Adapter& adapter, int x, int y, int colour) {
    const std::uint32_t at = byte_of(x, y);
    const int shift = shift_of(x);
    const auto old = adapter.read_memory(at);
    const auto now = static_cast<std::uint8_t>((old & ~(3 << shift)) | ((colour & 3) << shift));
    if (now != old) adapter.write_memory(at, now);
}

int load_pixel(const pc::Adapter& adapter, int x, int y) {
    return (adapter.read_memory(byte_of(x, y)) >> shift_of(x)) & 3;
}

void Context::set_pixel(int x, int y, int c) {
    if (!on_screen(x, y)) return;
    store_pixel(machine.adapter, x, y, c);
    machine.charge(pc::kWorkCosts.pixel);
}

int Context::get_pixel(int x, int y) const {
    return on_screen(x, y) ? load_pixel(machine.adapter, x, y) : 0;
}

}  // namespace services
