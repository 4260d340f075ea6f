// Scaling the monitor picture into the window's frame.
#include "host/live/monitor_scaler.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

// Red and blue side by side, green alone: each channel's sum stays below 1 << 16, so the
// channels never reach into each other and the result is the one of three channels apart.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t f) {  // f in 0..256
    const std::uint32_t rb = ((a & 0xFF00FF) * (256 - f) + (b & 0xFF00FF) * f) >> 8;
    const std::uint32_t g = ((a & 0xFF00) * (256 - f) + (b & 0xFF00) * f) >> 8;
    return (rb & 0xFF00FF) | (g & 0xFF00);
}
}  // namespace

Rect place_display(int width, int height) {
    constexpr int full_w = kDisplayWidthPerLinePixel;
    Rect r;
    r.h = std::max(1, std::min(height, width * pc::kDisplayHeight / full_w));
    r.w = std::max(1, r.h * full_w / pc::kDisplayHeight);
    r.x = (width - r.w) / 2, r.y = (height - r.h) / 2;
    return r;
}

namespace {

// Where a pixel's centre falls among `source` lines or dots shown over `shown` pixels: between
// line i and i + 1 at f (0..255), clamped to the picture.
struct Tap {
    int first, second;
    std::uint32_t f;
};
Tap tap_at(int pixel, int shown, int source) {
    const long long u = (2LL * pixel + 1) * source * 256 / (2LL * shown) - 128;
    const int i = static_cast<int>(std::max(0LL, u) >> 8);
    return {std::min(i, source - 1), std::min(i + 1, source - 1),
            static_cast<std::uint32_t>(u < 0 ? 0 : u & 255)};
}

}  // namespace

Rect scale_into(const pc::Picture& picture, Rect area, Rect place, pc::Picture& frame) {
    const int sw = picture.width, sh = picture.height;
    // At whole pixels a scan line its lines repeat and stay sharp; between, neighbouring lines
    // are blended as the dots are.
    const bool sharp = place.h % sh == 0;
    // The frame's columns and rows that show `area`, with those each side that blend a dot or
    // line of it: half a dot's (line's) width and one more.
    const int edge_x = place.w / (2 * sw) + 1;
    const int edge_y = sharp ? 0 : place.h / (2 * sh) + 1;
    int x0 = place.x + area.x * place.w / sw - edge_x;
    int x1 = place.x + ((area.x + area.w) * place.w + sw - 1) / sw + edge_x;
    int y0 = place.y + area.y * place.h / sh - edge_y;
    int y1 = place.y + ((area.y + area.h) * place.h + sh - 1) / sh + edge_y;
    x0 = std::max({x0, place.x, 0}), y0 = std::max({y0, place.y, 0});
    x1 = std::min({x1, place.x + place.w, frame.width}),
    y1 = std::min({y1, place.y + place.h, frame.height});
    if (x1 <= x0 || y1 <= y0) return {};
    // Each column's two dots and their blend, the same on every line.
    std::vector<Tap> taps(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x)
        taps[static_cast<std::size_t>(x - x0)] = tap_at(x - place.x, place.w, sw);
    const auto dots = [&](const std::uint32_t* src, const Tap& t) {
        return blend(src[t.first], src[t.second], t.f);
    };
    const std::uint32_t* line_drawn = nullptr;  // the last line drawn, and its scan line
    int line_sy = -1;
    for (int y = y0; y < y1; ++y) {
        auto* dst = &frame.pixels[static_cast<std::size_t>(y * frame.width)];
        if (!sharp) {
            const Tap ty = tap_at(y - place.y, place.h, sh);
            const auto* upper = &picture.pixels[static_cast<std::size_t>(ty.first * sw)];
            const auto* lower = &picture.pixels[static_cast<std::size_t>(ty.second * sw)];
            for (int x = x0; x < x1; ++x) {
                const Tap& t = taps[static_cast<std::size_t>(x - x0)];
                dst[x] = blend(dots(upper, t), dots(lower, t), ty.f);
            }
            continue;
        }
        const int sy = std::min(sh - 1, (y - place.y) * sh / place.h);
        if (sy == line_sy) {  // a scan line n pixels high: its lines are alike
            std::copy(line_drawn + x0, line_drawn + x1, dst + x0);
            continue;
        }
        const auto* src = &picture.pixels[static_cast<std::size_t>(sy * sw)];
        for (int x = x0; x < x1; ++x) dst[x] = dots(src, taps[static_cast<std::size_t>(x - x0)]);
        line_drawn = dst, line_sy = sy;
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect ScaledFrame::update(const pc::Picture& picture, Rect changed, bool whole, int width,
                         int height) {
    const Rect place = place_display(width, height);
    if (whole || frame_.width != width || frame_.height != height) {
        frame_.width = width, frame_.height = height;
        frame_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        scale_into(picture, {0, 0, picture.width, picture.height}, place, frame_);
        return {0, 0, width, height};
    }
    return scale_into(picture, changed, place, frame_);
}

}  // namespace host
