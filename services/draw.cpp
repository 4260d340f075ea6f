// Drawing services on the 320x200 screen: lines and boxes, circles and arcs, fills, image blocks.
#include "services/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "services/errors.h"

namespace services {

namespace {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
// Vertical radius = radius x 213/256 unless told otherwise: pixels are taller than wide.
constexpr int kDefaultAspect = 213;

int sign(int v) {
    return (v > 0) - (v < 0);
}

// Coordinates are 16-bit signed; anything else is an impossible argument.
void check_coordinates(Context& ctx, std::initializer_list<int> values) {
    for (int v : values) {
        if (v < -32768 || v > 32767) fail(ctx, kIllegalFunctionCall);
    }
}

int checked_colour(Context& ctx, int colour) {
    if (colour < 0 || colour > 3) fail(ctx, kIllegalFunctionCall);
    return colour;
}

std::uint16_t read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void write16(std::span<std::uint8_t> b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// A real rounded to the nearest whole number, halves away from zero.
int rounded(double v) {
    return static_cast<int>(std::round(v));
}

// How an aspect squeezes a circle: k/256 scales the vertical offsets, or the horizontal ones for
// an aspect of 1 or more.
struct Squeeze {
    int k = kDefaultAspect;
    bool vertical = true;
    int scaled(int n) const { return (n * k + 128) / 256; }  // n, k >= 0: floor
};

Squeeze squeeze_of(Context& ctx, std::optional<double> aspect) {
    Squeeze squeeze;
    if (aspect) {
        if (!std::isfinite(*aspect) || *aspect < 0) fail(ctx, kIllegalFunctionCall);
        if (*aspect < 1) {
            squeeze.k = rounded(256 * *aspect);
        } else {
            squeeze.k = rounded(256 / *aspect);
            squeeze.vertical = false;
        }
    }
    return squeeze;
}

// The part of a circle an arc covers, in the 8q positions round it (q: the radius x 1/sqrt 2).
struct Arc {
    int from = 0;
    int to = 0;
    bool covers(int p) const {
        // from after to: the arc is everything outside the two positions
        return from <= to ? p >= from && p <= to : p <= to || p >= from;
    }
};

Arc arc_of(Context& ctx, std::optional<double> start, std::optional<double> end, int q) {
    const auto position = [&](std::optional<double> angle, int missing) {
        if (!angle) return missing;
        if (!std::isfinite(*angle) || std::fabs(*angle) > 2 * std::numbers::pi) {
            fail(ctx, kIllegalFunctionCall);
        }
        return rounded(std::fabs(*angle) / (2 * std::numbers::pi) * 8 * q);
    };
    Arc arc;
    arc.from = position(start, 0);
    arc.to = position(end, 65535);
    return arc;
}

struct CirclePoint {
    int x, y, position;
};

// Walks the eight octants at once, calling visit(point) for the eight points of each step: the
// midpoint walk of a circle of twice the radius, whose even steps give the points.
template <class Visit>
void for_each_circle_point(int x, int y, int radius, int q, Squeeze squeeze, Visit&& visit) {
    int a = 0;
    int b = 2 * radius;
    int e = 0;
    for (;;) {
        if (a % 2 == 0) {
            const int t = a / 2;
            const int w = (b + 1) / 2;
            const int ht = squeeze.vertical ? t : squeeze.scaled(t);  // horizontal offsets
            const int hw = squeeze.vertical ? w : squeeze.scaled(w);
            const int s = squeeze.vertical ? squeeze.scaled(t) : t;  // vertical offsets
            const int v = squeeze.vertical ? squeeze.scaled(w) : w;
            const CirclePoint points[8] = {
                {x + hw, y - s, t},         {x - ht, y - v, 2 * q + t}, {x - hw, y + s, 4 * q + t},
                {x + ht, y + v, 6 * q + t}, {x + ht, y - v, 2 * q - t}, {x - hw, y - s, 4 * q - t},
                {x - ht, y + v, 6 * q - t}, {x + hw, y + s, 8 * q - t},
            };
            for (const CirclePoint& p : points) visit(p);
            if (a >= b) break;
        }
        ++a;
        e += 2 * a - 1;
        if (e >= 0) {
            e -= 2 * b - 1;
            --b;
        }
    }
}

}  // namespace

Draw::Draw(Context& ctx) : ctx_(ctx) {}

void Draw::set_pixel(int x, int y, int colour) {
    ctx_.enter();
    check_coordinates(ctx_, {x, y});
    ctx_.set_pixel(x, y, checked_colour(ctx_, colour));
}

int Draw::pixel(int x, int y) const {
    ctx_.enter();
    check_coordinates(ctx_, {x, y});
    return ctx_.get_pixel(x, y);
}

void Draw::plot_line(Point a, Point b, int colour) {
    Point p = clamped(a);
    const Point end = clamped(b);
    const int ax = std::abs(end.x - p.x);
    const int ay = std::abs(end.y - p.y);
    const int sx = sign(end.x - p.x);
    const int sy = sign(end.y - p.y);
    const bool x_major = ax > ay;  // a tie goes to y
    const int major = x_major ? ax : ay;
    const int minor = x_major ? ay : ax;
    int e = major / 2;
    // Between two clamped ends every point is on the screen, so every pixel is set and charged.
    pc::Adapter& screen = ctx_.machine.adapter;
    const auto set_and_step = [&](std::uint32_t) {
        store_pixel(screen, p.x, p.y, colour);
        e += minor;
        if (e >= major) {
            e -= major;
            if (x_major)
                p.y += sy;
            else
                p.x += sx;
        }
        if (x_major)
            p.x += sx;
        else
            p.y += sy;
    };
    ctx_.machine.charge_each(static_cast<std::uint32_t>(major) + 1, pc::kWorkCosts.pixel,
                             set_and_step);
}

void Draw::draw_line(int x1, int y1, int x2, int y2, std::optional<int> colour, LineKind kind) {
    ctx_.enter();
    check_coordinates(ctx_, {x1, y1, x2, y2});
    const int c = checked_colour(ctx_, colour.value_or(3));
    if (kind == LineKind::Line) {
        plot_line({x1, y1}, {x2, y2}, c);
    } else {
        const Point a = clamped({x1, y1});
        const Point b = clamped({x2, y2});
        const int left = std::min(a.x, b.x);
        const auto width = static_cast<std::uint32_t>(std::abs(a.x - b.x) + 1);
        pc::Adapter& screen = ctx_.machine.adapter;
        for (int y = std::min(a.y, b.y); y <= std::max(a.y, b.y); ++y) {
            const std::uint32_t line = pc::graphics_line_offset(y);
            ctx_.machine.charge_runs(
                width, pc::kWorkCosts.box_pixel, [&](std::uint32_t first, std::uint32_t n) {
                    store_run(screen, line, left + static_cast<int>(first), static_cast<int>(n), c);
                });
        }
    }
    ctx_.pen = {x2, y2};
    ctx_.colour = c;
}

void Draw::draw_circle(int x, int y, int radius, std::optional<int> colour,
                       std::optional<double> start, std::optional<double> end,
                       std::optional<double> aspect) {
    ctx_.enter();
    check_coordinates(ctx_, {x, y, radius});
    if (radius < 0) fail(ctx_, kIllegalFunctionCall);
    const int c = checked_colour(ctx_, colour.value_or(3));
    const Squeeze squeeze = squeeze_of(ctx_, aspect);
    const int q = rounded(radius * 0.70710677);
    const Arc arc = arc_of(ctx_, start, end, q);

    // A negative angle joins the centre to the arc point nearest its position.
    struct Spoke {
        bool wanted = false;
        int position = 0;
        int distance = 1 << 30;
        Point at{};
    };
    Spoke spokes[2];
    spokes[0] = {start && *start < 0, arc.from};
    spokes[1] = {end && *end < 0, arc.to};

    for_each_circle_point(x, y, radius, q, squeeze, [&](const CirclePoint& p) {
        if (arc.covers(p.position) && on_screen(p.x, p.y)) ctx_.set_pixel(p.x, p.y, c);
        for (Spoke& spoke : spokes) {
            const int d = std::abs(p.position - spoke.position);
            if (spoke.wanted && d < spoke.distance) {
                spoke.distance = d;
                spoke.at = {p.x, p.y};
            }
        }
    });
    for (const Spoke& spoke : spokes) {
        if (spoke.wanted) plot_line({x, y}, spoke.at, c);
    }
    ctx_.pen = {x, y};
    ctx_.colour = c;
}

void Draw::paint_region(int x, int y, int paint, int border, bool relative) {
    ctx_.enter();
    check_coordinates(ctx_, {x, y});
    checked_colour(ctx_, paint);
    checked_colour(ctx_, border);
    if (relative) {
        x = wrap16(ctx_.pen.x + x);
        y = wrap16(ctx_.pen.y + y);
    }
    ctx_.pen = {x, y};
    ctx_.colour = paint;
    pc::Adapter& screen = ctx_.machine.adapter;
    if (!on_screen(x, y) || load_pixel(screen, x, y) == border) return;

    // Seeds wait on an explicit stack; dir is the row step that found them (0 for the start).
    struct Seed {
        int x, y, dir;
    };
    std::vector<Seed> seeds{{x, y, 0}};
    while (!seeds.empty()) {
        const Seed seed = seeds.back();
        seeds.pop_back();
        // When paint equals border, a run already painted reads as border here and ends.
        if (load_pixel(screen, seed.x, seed.y) == border) continue;
        int left = seed.x;
        int right = seed.x;
        while (left > 0 && load_pixel(screen, left - 1, seed.y) != border) --left;
        while (right < kWidth - 1 && load_pixel(screen, right + 1, seed.y) != border) ++right;
        bool changed = false;
        const std::uint32_t line = pc::graphics_line_offset(seed.y);
        const auto paint_pixels = [&](std::uint32_t first, std::uint32_t n) {
            changed = store_run(screen, line, left + static_cast<int>(first), static_cast<int>(n),
                                paint) ||
                      changed;
        };
        ctx_.machine.charge_runs(static_cast<std::uint32_t>(right - left + 1),
                                 pc::kWorkCosts.fill_pixel, paint_pixels);
        // A run that changed nothing passes nothing on: whatever lies beyond it was reached
        // when it was painted, or is cut off by paint already there.
        if (!changed && seed.dir != 0) continue;
        for (int dir : {-1, 1}) {
            const int row = seed.y + dir;
            if (row < 0 || row >= kHeight) continue;
            for (int px = left; px <= right; ++px) {
                if (load_pixel(screen, px, row) == border) continue;
                seeds.push_back({px, row, dir});
                while (px < right && load_pixel(screen, px + 1, row) != border) ++px;
            }
        }
    }
}

void Draw::capture_block(int x1, int y1, int x2, int y2, std::span<std::uint8_t> block) {
    ctx_.enter();
    check_coordinates(ctx_, {x1, y1, x2, y2});
    if (!on_screen(x1, y1) || !on_screen(x2, y2)) fail(ctx_, kIllegalFunctionCall);
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int w = std::abs(x2 - x1) + 1;
    const int h = std::abs(y2 - y1) + 1;
    if (block_bytes(w, h) > block.size()) fail(ctx_, kIllegalFunctionCall);

    write16(block, 0, 2 * w);
    write16(block, 2, h);
    const std::size_t row_bytes = (2 * static_cast<std::size_t>(w) + 7) / 8;
    std::size_t at = 4;
    for (int row = 0; row < h; ++row) {
        for (std::size_t byte = 0; byte < row_bytes; ++byte, ++at) {
            int packed = 0;
            for (int i = 0; i < 4; ++i) {
                const int col = static_cast<int>(byte) * 4 + i;
                const int c = col < w ? load_pixel(ctx_.machine.adapter, left + col, top + row) : 0;
                packed |= c << (6 - 2 * i);
            }
            block[at] = static_cast<std::uint8_t>(packed);
            ctx_.machine.charge(pc::kWorkCosts.block_byte);
        }
    }
    ctx_.pen = {x2, y2};
}

void Draw::put_block(int x, int y, std::span<const std::uint8_t> block, BlockAction action) {
    ctx_.enter();
    check_coordinates(ctx_, {x, y});
    if (block.size() < 4) fail(ctx_, kIllegalFunctionCall);
    const int bits = read16(block, 0);
    const int w = bits / 2;
    const int h = read16(block, 2);
    const std::size_t row_bytes = (static_cast<std::size_t>(bits) + 7) / 8;
    // The block must hold all the rows its size promises, and they must fit on the screen.
    if (block.size() < 4 + row_bytes * static_cast<std::size_t>(h)) {
        fail(ctx_, kIllegalFunctionCall);
    }
    if (!on_screen(x, y) || x + w > kWidth || y + h > kHeight) fail(ctx_, kIllegalFunctionCall);

    pc::Adapter& screen = ctx_.machine.adapter;
    // The row's pixels as a stream of two bits each, from the block's bytes: screen byte k of the
    // row takes the stream's bits from pixel 4k - x on, which are those of block bytes k - 1 and
    // k (counted from the row's first screen byte) shifted right by twice x's place in its byte.
    const int shift = 2 * (x & 3);
    const int bytes = ((x + w - 1) >> 2) - (x >> 2) + 1;  // screen bytes a row covers
    const std::uint8_t first_mask = pixel_mask(x & 3, bytes == 1 ? (x + w - 1) & 3 : 3);
    const std::uint8_t last_mask = pixel_mask(0, (x + w - 1) & 3);
    std::size_t at = 4;
    for (int row = 0; row < h; ++row, at += row_bytes) {
        // A screen byte at a time: its pixels' colours, combined with the byte, are what combining
        // and storing them one by one leaves.
        const std::uint32_t line =
            pc::graphics_line_offset(y + row) + static_cast<std::uint32_t>(x >> 2);
        unsigned window = 0;
        for (int k = 0; k < bytes; ++k) {
            const auto from = static_cast<std::size_t>(k);
            window = (window << 8 | (from < row_bytes ? block[at + from] : 0u)) & 0xFFFF;
            const unsigned colours = window >> shift;
            const std::uint32_t screen_at = line + static_cast<std::uint32_t>(k);
            const unsigned old = screen.read_memory(screen_at);
            const unsigned now = action == BlockAction::Xor  ? old ^ colours
                                 : action == BlockAction::Or ? old | colours
                                                             : colours;
            const std::uint8_t mask = k == 0 ? first_mask : k == bytes - 1 ? last_mask : 0xFF;
            store_masked(screen, screen_at, mask, static_cast<std::uint8_t>(now));
        }
        ctx_.machine.charge(pc::kWorkCosts.block_byte * static_cast<std::uint32_t>(row_bytes));
    }
    ctx_.pen = {x, y};
}

}  // namespace services
