// The drawing services charge runs of pixels that reach no boundary at once; a retrace, tick or
// device time must still fall after the same pixel as when every pixel is charged by itself.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "services/draw.h"
#include "services/screen.h"
#include "tests/support/periodic_device.h"

namespace {

using services::LineKind;

// What the host could see at each retrace.
struct Sight {
    std::uint64_t now = 0;
    std::uint32_t ticks = 0;
    std::uint64_t generation = 0;
    std::array<std::uint8_t, pc::kVideoMemorySize> memory{};
    std::array<std::uint64_t, pc::kVideoBlocks> blocks{};
    bool operator==(const Sight&) const = default;
};

Sight sight(const pc::Machine& m) {
    Sight s;
    s.now = m.now();
    s.ticks = m.bios.read32(pc::bda::kTickCount);
    s.generation = m.adapter.generation();
    s.memory = m.adapter.memory();
    for (std::size_t b = 0; b < pc::kVideoBlocks; ++b) s.blocks[b] = m.adapter.block_generation(b);
    return s;
}

class Watcher : public pc::Host {
  public:
    void on_retrace(pc::Machine& m) override { seen.push_back(sight(m)); }
    std::vector<Sight> seen;
};

// Always due a clock from now: every charge reaches a boundary, so nothing is charged in runs.
class EveryClock : public pc::TimedDevice {
  public:
    explicit EveryClock(const pc::Machine& m) : m_(m) {}
    std::uint64_t next_due() const override { return m_.now() + 1; }
    void fire(std::uint64_t) override {}
    void postpone(std::uint64_t) override {}

  private:
    const pc::Machine& m_;
};

struct Drawing {
    explicit Drawing(bool one_by_one) {
        machine.add_device(ticker);
        if (one_by_one) machine.add_device(every_clock);
        screen.set_graphics_mode(services::ScreenMode::Graphics);
        // Varied bytes, so that the pixels stored change some bytes and leave others.
        for (std::uint32_t i = 0; i < pc::kVideoMemorySize; ++i) {
            machine.adapter.write_memory(i, static_cast<std::uint8_t>((i * 37) ^ (i >> 5)));
        }
    }
    void play() {
        for (int i = 0; i < 6; ++i) {
            draw.draw_line(3 + i, 1 + i, 316 - 2 * i, 198 - i, i % 4, LineKind::FilledBox);
            draw.draw_line(i * 50, 0, 319 - i * 40, 199, (i + 1) % 4);
            draw.draw_line(0, i * 30, 319, 199 - i * 20, 3);
        }
        for (int i = 0; i < 40; ++i) {
            draw.draw_line(i * 7 + 1, 10, i * 7 + 3, 190, i % 4, LineKind::FilledBox);
        }
        for (int row = 0; row < 8; ++row) screen.print_text({"Boxes and lines, pixel by pixel."});
        draw.draw_line(0, 0, 319, 199, 0, LineKind::FilledBox);
        draw.draw_line(10, 10, 300, 180, 1);
        draw.draw_line(300, 10, 10, 180, 1);
        draw.draw_circle(160, 100, 80, 1);
        draw.paint_region(160, 30, 2, 1);
    }

    Watcher watcher;
    pc::Machine machine{pc::MachineConfig{}, watcher};
    services::Context ctx{machine};
    services::Draw draw{ctx};
    services::Screen screen{ctx};
    // Due at odd times, so that device boundaries fall inside runs of pixels.
    test_support::PeriodicDevice ticker{1009};
    EveryClock every_clock{machine};
};

TEST(ChargedRuns, MeetEveryBoundaryAfterTheSamePixelAsOneByOne) {
    Drawing runs(false);
    Drawing one_by_one(true);
    runs.play();
    one_by_one.play();
    ASSERT_GT(runs.watcher.seen.size(), 5u) << "the drawing should span retraces";
    ASSERT_EQ(runs.watcher.seen.size(), one_by_one.watcher.seen.size());
    for (std::size_t i = 0; i < runs.watcher.seen.size(); ++i) {
        EXPECT_TRUE(runs.watcher.seen[i] == one_by_one.watcher.seen[i]) << "retrace " << i;
    }
    EXPECT_TRUE(sight(runs.machine) == sight(one_by_one.machine)) << "at the end";
    EXPECT_EQ(runs.ticker.fired, one_by_one.ticker.fired);
}

// Pixels stored a byte at a time must leave the memory and generations that storing them one by
// one does: a host looks again only at the blocks whose generation moved.
TEST(ByteStores, LeaveTheMemoryAndGenerationsOfPixelByPixel) {
    Drawing bytes(false);
    Drawing pixels(false);
    pc::Adapter& reference = pixels.machine.adapter;
    bytes.draw.draw_line(5, 3, 250, 120, 2, LineKind::FilledBox);
    for (int y = 3; y <= 120; ++y) {
        for (int x = 5; x <= 250; ++x) services::store_pixel(reference, x, y, 2);
    }
    std::vector<std::uint8_t> block(services::block_bytes(34, 22));
    bytes.draw.capture_block(7, 130, 40, 151, block);
    const services::BlockAction actions[] = {services::BlockAction::Xor, services::BlockAction::Or,
                                             services::BlockAction::Pset};
    // Each action once at every position of the first pixel in its screen byte.
    for (int i = 0; i < 4; ++i) {
        const int x = 13 + 5 * i;
        const int y = 20 + 25 * i;
        bytes.draw.put_block(x, y, block, actions[i % 3]);
        for (int row = 0; row < 22; ++row) {
            for (int col = 0; col < 34; ++col) {
                const std::size_t byte = 4 + static_cast<std::size_t>(row * 9 + col / 4);
                const int c = (block[byte] >> (6 - 2 * (col % 4))) & 3;
                const int old = services::load_pixel(reference, x + col, y + row);
                const int now = i % 3 == 0 ? old ^ c : i % 3 == 1 ? old | c : c;
                services::store_pixel(reference, x + col, y + row, now);
            }
        }
    }
    const Sight a = sight(bytes.machine);
    const Sight b = sight(pixels.machine);
    EXPECT_TRUE(a.memory == b.memory);
    EXPECT_EQ(a.blocks, b.blocks);
}

}  // namespace
