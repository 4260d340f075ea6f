// Drawing services on the 320x200 screen: lines, boxes, circles, fills and image blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "services/context.h"

namespace services {

enum class LineKind { Line, FilledBox };
enum class BlockAction { Xor, Pset, Or };

// Bytes an image block of w x h pixels takes: 4 bytes of size, then rows of ceil(2w / 8) bytes.
constexpr std::size_t block_bytes(int w, int h) {
    return 4 + static_cast<std::size_t>((2 * w + 7) / 8) * static_cast<std::size_t>(h);
}

class Draw {
  public:
    explicit Draw(Context& ctx);

    // Pixel access in the adapter's 320x200 layout (off-screen points ignored / read as 0).
    void set_pixel(int x, int y, int colour);
    int pixel(int x, int y) const;

    // Colour omitted: 3. Pen and current colour as the line rule says.
    void draw_line(int x1, int y1, int x2, int y2, std::optional<int> colour = {},
                   LineKind kind = LineKind::Line);
    // Angles in radians; aspect omitted: 213/256 vertical.
    void draw_circle(int x, int y, int radius, std::optional<int> colour = {},
                     std::optional<double> start = {}, std::optional<double> end = {},
                     std::optional<double> aspect = {});
    // At (x, y), or at the pen plus (x, y) when relative.
    void paint_region(int x, int y, int paint, int border, bool relative = false);

    // Captures the rectangle with corners (x1,y1), (x2,y2) into block; fails when it does not fit.
    void capture_block(int x1, int y1, int x2, int y2, std::span<std::uint8_t> block);
    void put_block(int x, int y, std::span<const std::uint8_t> block,
                   BlockAction action = BlockAction::Xor);

    // The pixels of the line rule from a to b (both clamped to the screen) in the given colour,
    // charged per pixel; no service entry, pen and current colour untouched (for shape moves).
    void plot_line(Point a, Point b, int colour);

  private:
    Context& ctx_;
};

}  // namespace services
