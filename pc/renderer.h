// Turns the adapter's memory and registers into what a colour monitor shows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

class Machine;

// The 16 RGBI colours of the colour monitor as 0xRRGGBB; colour 6 is brown.
extern const std::array<std::uint32_t, 16> kRgbiColours;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows top down
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The native picture without border: 320x200 in 320x200 graphics and 40-column text, 640x200 in
// 80-column text (the half-block mode included: each half block is 4 dots wide, 2 lines high).
Picture render_native(const Machine& m);

// The whole monitor picture in dots of the 640-dot line: the border around the displayed area and
// the displayed area moved by the sync-position registers. Blank when no colour display is active.
inline constexpr int kDisplayWidth = 720;
inline constexpr int kDisplayHeight = 240;
Picture render_display(const Machine& m);

}  // namespace pc
